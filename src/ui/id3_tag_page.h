#pragma once
#include <QWidget>

#include <array>

#include "audio/id3_tag_editor.h"
#include "base/text_lookup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace ui {

// The "ID3 Tag" page of a track's property sheet: title, artist, album,
// year, track number, genre and comment of an MP3 file.
class Id3TagPage final : public QWidget {
    Q_OBJECT
public:
    Id3TagPage(const audio::Id3Fields& fields, const base::TextLookup& texts, QWidget* parent = nullptr);

    // The fields as the page holds them now.
    audio::Id3Fields fields() const;
    QLineEdit* titleField() const { return title_; }

    void retranslate();

private:
    const base::TextLookup& texts_;
    std::array<QLabel*, 7> captions_{};
    QLineEdit* title_ = nullptr;
    QLineEdit* artist_ = nullptr;
    QLineEdit* album_ = nullptr;
    QSpinBox* year_ = nullptr;
    QSpinBox* track_ = nullptr;
    QComboBox* genre_ = nullptr;
    QLineEdit* comment_ = nullptr;
};

} // namespace ui
