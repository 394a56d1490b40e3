#pragma once
#include <QDialog>

#include <array>
#include <optional>
#include <string>

#include "audio/id3_tag_editor.h"
#include "base/prompter.h"

#include "base/text_lookup.h"
#include "layout/general_properties.h"

class QLabel;
class QTabWidget;

namespace ui {

class Id3TagPage;

// The property sheet of a track: its "General" page and, for an MP3 file,
// the "ID3 Tag" page. OK saves an edited tag (a failure is shown and the
// sheet stays open, the file untouched).
class PropertiesDialog final : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(const layout::GeneralProperties& page, const base::TextLookup& texts, QWidget* parent = nullptr);

    // Adds the "ID3 Tag" page for the MP3 file at path.
    void addId3Page(std::string path, const audio::Id3Fields& fields, base::Prompter& prompter);
    Id3TagPage* id3Page() const { return id3Page_; }
    // The tag as OK saved it; nothing when no tag was saved.
    const std::optional<audio::Id3Fields>& savedTag() const { return savedTag_; }

    void retranslate();

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    const base::TextLookup& texts_;
    QTabWidget* tabs_ = nullptr;
    // Name, location, type, size and length.
    std::array<QLabel*, 5> captions_{};
    Id3TagPage* id3Page_ = nullptr;
    std::string tagPath_;
    audio::Id3Fields openedTag_;
    base::Prompter* prompter_ = nullptr;
    std::optional<audio::Id3Fields> savedTag_;
};

} // namespace ui
