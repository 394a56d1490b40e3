#pragma once
#include <QDialog>

#include <optional>

#include "base/text_lookup.h"
#include "import/match_choice.h"

class QDialogButtonBox;
class QTreeWidget;

namespace ui {

// "Inexact Match": the candidates of a CDDB query or a MusicBrainz lookup in
// a list, the first one selected; OK takes the selected one.
class InexactMatchDialog final : public QDialog {
    Q_OBJECT
public:
    InexactMatchDialog(const cdimport::MatchChoice& choice, const base::TextLookup& texts, QWidget* parent = nullptr);

    QTreeWidget* candidateList() const { return list_; }
    // The selected row after OK; nullopt after Cancel or without a selection.
    std::optional<std::size_t> chosen() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    const base::TextLookup& texts_;
    QTreeWidget* list_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// Shows the dialog modally; the chosen row, nullopt when cancelled.
std::optional<std::size_t> chooseMatch(const cdimport::MatchChoice& choice, const base::TextLookup& texts,
                                       QWidget* parent);

} // namespace ui
