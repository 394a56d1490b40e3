/*
 * Shows a MatchChoice's candidates as rows of a single-selection list, using the choice's own
 * caption and column headers, and reports which row was taken. chooseMatch runs the dialog modally
 * and reads chosen() after exec returns, so the result depends both on the button pressed and on
 * the row that is current at that moment.
 */
#include "ui/inexact_match_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"

namespace ui {

namespace {
constexpr const char* kSection = "INEXACT_MATCH_DIALOG";
} // namespace

InexactMatchDialog::InexactMatchDialog(const cdimport::MatchChoice& choice, const base::TextLookup& texts,
                                       QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    setWindowTitle(qtText(choice.caption));
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList headers;
    for (const std::string& column : choice.columns)
        headers << qtText(column);
    list_->setHeaderLabels(headers);
    for (const auto& row : choice.rows) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << qtText(cell);
        // A row's cells fill the columns from left to right, and a row with fewer cells than
        // headers leaves the remaining columns blank.
        list_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    // With the first row current, pressing OK without clicking returns 0. An empty choice leaves
    // no current item.
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    list_->header()->resizeSections(QHeaderView::ResizeToContents);
    list_->setMinimumWidth(560);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts the clicked row, which the click has already made current.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons_);
    retranslate();
}

void InexactMatchDialog::retranslate()
{
    // Only the button texts follow the language. The title, headers and cells come from the choice
    // and are not translated again.
    buttons_->button(QDialogButtonBox::Ok)->setText(dialogText(texts_, kSection, "1"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(dialogText(texts_, kSection, "2"));
}

void InexactMatchDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

std::optional<std::size_t> InexactMatchDialog::chosen() const
{
    // A null current item gives -1 here, and the check below turns that into nullopt.
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (result() != QDialog::Accepted || row < 0)
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

std::optional<std::size_t> chooseMatch(const cdimport::MatchChoice& choice, const base::TextLookup& texts,
                                       QWidget* parent)
{
    InexactMatchDialog dialog(choice, texts, parent);
    dialog.exec();
    return dialog.chosen();
}

} // namespace ui
