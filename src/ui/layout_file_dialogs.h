#pragma once
#include <QPointer>
#include <QWidget>

#include "app/settings.h"
#include "base/text_lookup.h"
#include "layout/layout_files.h"

namespace ui {

// The open and save dialogs of the layout commands: Qt file dialogs filtered
// to M3U, PLS and M3U8 playlists that start in the folder last used for a
// layout (the setting "LayoutPath") and remember the folder chosen. The save
// dialog asks before replacing a file and appends the extension of the
// chosen filter to a name without one.
class QtLayoutFileDialogs final : public layout::LayoutFileDialogs {
public:
    QtLayoutFileDialogs(QWidget* parent, const base::TextLookup& texts, app::Settings& settings);

    std::optional<std::string> chooseFileToOpen() override;
    std::optional<std::string> chooseFileToSave() override;

private:
    std::optional<std::string> chosen(const QString& file);

    QPointer<QWidget> parent_;
    const base::TextLookup& texts_;
    app::Settings& settings_;
};

} // namespace ui
