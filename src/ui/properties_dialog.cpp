#include "ui/properties_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "layout/layout_messages.h"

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

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* box = new QVBoxLayout(this);
    box->addWidget(tabs_);
    box->addWidget(buttons);
    resize(460, 300);
    retranslate();
}

void PropertiesDialog::retranslate()
{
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
