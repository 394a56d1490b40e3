#include "ui/properties_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "layout/layout_messages.h"
#include "ui/dialog_texts.h"
#include "ui/id3_tag_page.h"

namespace ui {

namespace {

constexpr std::array kCaptionTexts = {layout::kTextNameLabel, layout::kTextLocationLabel, layout::kTextTypeLabel,
                                      layout::kTextSizeLabel, layout::kTextLengthLabel};

QLabel* valueLabel(const std::string& text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QString caption(const base::TextLookup& texts, std::string_view section, int fallbackId)
{
    std::string title = texts.lookup(section, "Title");
    return QString::fromStdString(title.empty() ? texts.text(fallbackId) : title);
}

} // namespace

PropertiesDialog::PropertiesDialog(const layout::GeneralProperties& page, const base::TextLookup& texts,
                                   QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    tabs_ = new QTabWidget(this);
    auto* general = new QWidget(tabs_);
    auto* form = new QFormLayout(general);
    const std::string* values[] = {&page.name, &page.location, &page.type, &page.size, &page.length};
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        captions_[i] = new QLabel(general);
        form->addRow(captions_[i], valueLabel(*values[i], general));
    }
    // The format caption ("MPEG Info:", "PCM Info:") comes with the page.
    form->addRow(QString::fromStdString(page.formatCaption), valueLabel(page.formatDescription, general));
    tabs_->addTab(general, QString());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(tabs_);
    box->addWidget(buttons);
    resize(460, 300);
    retranslate();
}

void PropertiesDialog::addId3Page(std::string path, const audio::Id3Fields& fields, base::Prompter& prompter)
{
    tagPath_ = std::move(path);
    openedTag_ = fields;
    prompter_ = &prompter;
    id3Page_ = new Id3TagPage(fields, texts_, tabs_);
    tabs_->addTab(id3Page_, QString());
    retranslate();
}

void PropertiesDialog::accept()
{
    if (id3Page_) {
        const audio::Id3Fields edited = id3Page_->fields();
        if (edited != openedTag_) {
            const std::string error = audio::saveId3Fields(tagPath_, edited, texts_);
            if (!error.empty()) {
                prompter_->ask(error, "Sonatrix", base::Buttons::Ok, base::Icon::Error);
                return;
            }
            savedTag_ = edited;
        }
    }
    QDialog::accept();
}

void PropertiesDialog::retranslate()
{
    if (id3Page_) {
        tabs_->setTabText(1, dialogText(texts_, "PROPERTY_ID3TAG", "Title"));
        id3Page_->retranslate();
    }
    setWindowTitle(QString::fromStdString(texts_.text(layout::kTextPropertiesTitle)));
    for (std::size_t i = 0; i < captions_.size(); ++i)
        captions_[i]->setText(QString::fromStdString(texts_.text(kCaptionTexts[i])));
    tabs_->setTabText(0, caption(texts_, "PROPERTY_GENERAL", layout::kTextGeneralPage));
}

void PropertiesDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace ui
