#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/auto_play.h"
#include "app/first_start_recorder.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"

namespace app {

// What every front end starts from, made once by startUp(): the directories,
// the settings with the first-start choice of the recorder made, and the one
// text lookup of the process (a language switch reloads it in place).
class Application {
public:
    // Audio-CD auto-play stays suppressed while the application lives.
    Application(AppPaths paths, Settings settings, FirstStartChoice firstStart,
                std::unique_ptr<AutoPlayVerb> autoPlay = systemAutoPlayVerb());
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const AppPaths& paths() const { return paths_; }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    const FirstStartChoice& firstStart() const { return firstStart_; }
    base::TextLookup& texts() { return texts_; }
    const base::TextLookup& texts() const { return texts_; }

    // The recorder set up from the settings: transport, writer, driver,
    // status text and device.txt. The prompter shows the set-up's messages
    // and must outlive the session.
    std::unique_ptr<RecorderSession> openRecorder(base::Prompter& prompter);

    // Writes the settings; false with the reason in error.
    bool saveSettings(std::string& error) const;

private:
    AppPaths paths_;
    Settings settings_;
    FirstStartChoice firstStart_;
    AutoPlaySuppression autoPlay_;
    base::TextLookup texts_;
};

// Start-up, shared by the desktop program and every command of
// sonatrix-cli: applies the directory rules (configDirOption is --config-dir,
// empty for none), makes sure the writable directory exists and can be
// written, loads the settings, makes the first-start choice of the virtual
// recorder, records the user's language in device.txt, suppresses audio-CD
// auto-play and opens the chosen language's texts; the help pages follow the
// language unless "HelpFile" names others. Null, with the reason in error,
// when the writable directory cannot be used.
std::unique_ptr<Application> startUp(const std::filesystem::path& configDirOption, std::string& error);

} // namespace app
