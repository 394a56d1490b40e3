/*
 * Builds the one Application that front ends share. startUp checks the writable directory, records
 * the locale in device.txt, loads the settings and fills in the first-start language and help
 * folder before constructing it; openRecorder and saveSettings then both work from its settings_
 * member, so changes made through settings() reach the recorder and the file.
 */
#include "app/startup.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

#include "app/app_messages.h"
#include "app/language_files.h"
#include "app/system_language_id.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Why the writable directory cannot be used; empty when it can.
std::string unusableReason(const fs::path& dir)
{
    // One error_code serves every call, and each non-throwing call resets it, so only the
    // create_directories result is tested.
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        return "it is not a folder";
    fs::create_directories(dir, ec);
    if (ec)
        return ec.message();
    // An existing folder can still refuse new entries; W_OK with X_OK asks for both writing and
    // entering, and errno gives the system's wording.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return {};
}

} // namespace

// texts_ is declared after paths_ and settings_, so it is built from the moved-into members; the
// constructor's own arguments are already moved from by then.
Application::Application(AppPaths paths, Settings settings, FirstStartChoice firstStart,
                         std::unique_ptr<AutoPlayVerb> autoPlay)
    : paths_(std::move(paths)), settings_(std::move(settings)), firstStart_(firstStart),
      autoPlay_(std::move(autoPlay)), texts_(currentLanguageFile(settings_, paths_))
{
}

std::unique_ptr<RecorderSession> Application::openRecorder(base::Prompter& prompter)
{
    auto recorder = std::make_unique<RecorderSession>(paths_, settings_, prompter, texts_);
    recorder->setUp(settings_);
    return recorder;
}

bool Application::saveSettings(std::string& error) const
{
    const base::WriteOutcome saved = app::saveSettings(settings_, paths_);
    if (saved)
        return true;
    error = texts_.format(kTextSettingsNotSavedBecause, paths_.settingsFile().c_str(), saved.error.c_str());
    return false;
}

std::unique_ptr<Application> startUp(const fs::path& configDirOption, std::string& error)
{
    AppPaths paths = currentAppPaths(configDirOption);
    if (const std::string reason = unusableReason(paths.configDir); !reason.empty()) {
        // No language texts are open yet, so the message comes from a default-constructed lookup.
        const base::TextLookup builtIn;
        error = builtIn.format(kTextConfigDirUnusable, paths.configDir.c_str(), reason.c_str());
        return nullptr;
    }
    writeLanguageId(paths.deviceFile(), userLocaleName());
    // Tested before loading, since a missing settings file is what marks the first start.
    const bool firstStart = !fs::exists(paths.settingsFile());
    Settings settings = loadSettings(paths);
    // A first start speaks the desktop's language when a file is installed for it.
    if (firstStart)
        if (const fs::path language = languageFileForLocale(userLocaleName(), paths); !language.empty())
            settings.language = language.string();
    // "HelpFile" is never written, so the help of a chosen language is found
    // again from the language file.
    if (settings.helpFile == defaultSettings(paths).helpFile)
        settings.helpFile = helpFolderFor(currentLanguageFile(settings, paths), paths).string();
    const FirstStartChoice choice = chooseStartRecorder(paths, settings, firstStart);
    return std::make_unique<Application>(std::move(paths), std::move(settings), choice);
}

} // namespace app
