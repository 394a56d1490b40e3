#include "ui/properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "layout/layout_messages.h"

namespace ui {

namespace {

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
    : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(texts.text(layout::kTextPropertiesTitle)));
    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget(tabs);
    auto* form = new QFormLayout(general);
    auto label = [&](int id) { return QString::fromStdString(texts.text(id)); };
    form->addRow(label(layout::kTextNameLabel), valueLabel(page.name, general));
    form->addRow(label(layout::kTextLocationLabel), valueLabel(page.location, general));
    form->addRow(label(layout::kTextTypeLabel), valueLabel(page.type, general));
    form->addRow(label(layout::kTextSizeLabel), valueLabel(page.size, general));
    form->addRow(label(layout::kTextLengthLabel), valueLabel(page.length, general));
    form->addRow(QString::fromStdString(page.formatCaption), valueLabel(page.formatDescription, general));
    tabs->addTab(general, caption(texts, "PROPERTY_GENERAL", layout::kTextGeneralPage));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* box = new QVBoxLayout(this);
    box->addWidget(tabs);
    box->addWidget(buttons);
    resize(460, 300);
}

} // namespace ui
