/*
 * Edits an album title and performer in two single-line fields above an OK/Cancel box; the caller
 * reads title() and artist() after the dialog closes. The labels and window title come from the
 * language texts and are refreshed whenever the language changes.
 */
#include "ui/cd_text_info_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"

namespace ui {

namespace {

constexpr const char* kSection = "CD_TEXT_INFO_DLG";

QLineEdit* textField(const std::string& text, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // The limit is set before the text, so a longer starting value is also cut to kMaxCharacters
    // characters.
    field->setMaxLength(CdTextInfoDialog::kMaxCharacters);
    field->setText(QString::fromStdString(text));
    field->setMinimumWidth(320);
    return field;
}

} // namespace

CdTextInfoDialog::CdTextInfoDialog(const std::string& title, const std::string& artist,
                                   const base::TextLookup& texts, QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    titleLabel_ = new QLabel(this);
    artistLabel_ = new QLabel(this);
    title_ = textField(title, this);
    artist_ = textField(artist, this);
    auto* form = new QFormLayout;
    form->addRow(titleLabel_, title_);
    form->addRow(artistLabel_, artist_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
    retranslate();
}

std::string CdTextInfoDialog::title() const
{
    // The text is returned as UTF-8 through QString::toStdString.
    return title_->text().toStdString();
}

std::string CdTextInfoDialog::artist() const
{
    return artist_->text().toStdString();
}

void CdTextInfoDialog::retranslate()
{
    setWindowTitle(dialogText(texts_, kSection, "Title"));
    titleLabel_->setText(dialogText(texts_, kSection, "1050"));
    artistLabel_->setText(dialogText(texts_, kSection, "1051"));
}

void CdTextInfoDialog::changeEvent(QEvent* event)
{
    // The guard skips a language change that arrives before the constructor has built the fields.
    if (event->type() == QEvent::LanguageChange && title_)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace ui
