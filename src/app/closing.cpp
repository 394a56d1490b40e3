/*
 * Runs the closing questions in order, the recorder's exit check before the layout's discard
 * question, and turns a failed settings write into the message to show.
 */
#include "app/closing.h"

#include "app/app_messages.h"

namespace app {

bool confirmClose(RecorderSession* recorder, layout::LayoutFiles& layoutFiles, base::Prompter& prompter,
                  const std::function<void(bool)>& waiting)
{
    // The tray may still be opening after a failed or cancelled burn.
    if (recorder && !recorder->confirmExit(prompter, waiting))
        return false;
    // Reached only when there is no recorder or it allowed the exit, so a refused exit never asks
    // about the layout.
    return layoutFiles.confirmDiscard();
}

std::string saveSettingsReportingFailure(const Settings& settings, const AppPaths& paths,
                                         const base::TextLookup& texts)
{
    const base::WriteOutcome saved = saveSettings(settings, paths);
    if (saved)
        return {};
    // The settings file's path and the system's reason are passed to the message format.
    return texts.format(kTextSettingsNotSavedBecause, paths.settingsFile().c_str(), saved.error.c_str());
}

} // namespace app
