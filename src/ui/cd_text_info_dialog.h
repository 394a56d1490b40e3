#pragma once
#include <QDialog>

#include "base/text_lookup.h"

class QLabel;
class QLineEdit;

namespace ui {

// File ▸ CD Text Info...: the album title and performer that the disc's
// CD-TEXT and the cover carry, 259 characters each at most.
class CdTextInfoDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxCharacters = 259;

    CdTextInfoDialog(const std::string& title, const std::string& artist, const base::TextLookup& texts,
                     QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    QLineEdit* artistField() const { return artist_; }
    std::string title() const;
    std::string artist() const;

    void retranslate();

protected:
    void changeEvent(QEvent* event) override;

private:
    const base::TextLookup& texts_;
    QLabel* titleLabel_ = nullptr;
    QLabel* artistLabel_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* artist_ = nullptr;
};

} // namespace ui
