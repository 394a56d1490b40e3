#pragma once
#include <functional>
#include <string>

#include "app/app_paths.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "layout/layout_files.h"

// How the main window closes, in order: the eject of a burn still running
// is waited for (or the user chooses to leave anyway), a modified layout is
// offered for saving, then the window stops its player and the settings are
// written, a failed write being reported.
namespace app {

// The questions before closing; true when the window may close. waiting
// brackets the wait for the tray (the busy cursor); recorder may be absent.
bool confirmClose(RecorderSession* recorder, layout::LayoutFiles& layoutFiles, base::Prompter& prompter,
                  const std::function<void(bool)>& waiting);

// Writes the settings; the message to show (4000, with the system's reason)
// when that failed, else empty.
std::string saveSettingsReportingFailure(const Settings& settings, const AppPaths& paths,
                                         const base::TextLookup& texts);

} // namespace app
