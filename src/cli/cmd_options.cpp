// sonatrix-cli options: prints every setting of sntx_setting.ini, or sets one
// within the limits the options sheet keeps.
#include <cstdio>
#include <memory>
#include <string>

#include "app/setting_limits.h"
#include "app/settings.h"
#include "cli/command_line.h"
#include "cli/command_start.h"
#include "cli/commands.h"

namespace cli {

namespace {

// Filled from the set sub-command's two required positionals, KEY and VALUE.
struct OptionsRequest {
    std::string key;
    std::string value;
};

// "SECTION.KEY = value", the limits of a number as a comment.
void printSetting(const app::Settings& settings, const app::SettingKey& key)
{
    // Read-only is checked first, so a read-only key never shows a range. The comment is padded to
    // start at column 41: a 18-character line gets 22 spaces, while a line of 40 or more
    // characters gets a single space.
    std::string line = app::settingName(key) + " = " + app::settingText(settings, key);
    std::string comment;
    if (key.readOnly())
        comment = "read only";
    else if (const auto range = app::settingRange(key))
        comment = std::to_string(range->low) + " to " + std::to_string(range->high);
    if (!comment.empty())
        line.append(line.size() < 40 ? 40 - line.size() : 1, ' ').append("# " + comment);
    std::printf("%s\n", line.c_str());
}

int runShow(const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    // Prints every key in the order settingKeys returns them, one line each, reading the settings
    // loaded at start-up.
    for (const app::SettingKey& key : app::settingKeys())
        printSetting(application->settings(), key);
    return kExitDone;
}

int runSet(const OptionsRequest& request, const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    const base::TextLookup& texts = application->texts();
    std::string error;
    // The lookup reports an unknown or unclear key through error. Once a key is found, error is
    // replaced by setSetting's result, where an empty string means the value was accepted.
    const std::optional<app::SettingKey> key = app::findSettingKey(request.key, texts, error);
    if (key)
        error = app::setSetting(application->settings(), *key, request.value, texts);
    // A refused key or value is printed with the command prefix and returns before saving, so the
    // file on disk stays unchanged.
    if (!error.empty()) {
        std::fprintf(stderr, "sonatrix-cli options set: %s\n", error.c_str());
        return kExitFailed;
    }
    // Saved only after the value was accepted. A save failure is printed as it comes, without the
    // prefix.
    if (!application->saveSettings(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitFailed;
    }
    // Echoes the setting as it now reads back from the settings, with its limits comment, as
    // confirmation.
    printSetting(application->settings(), *key);
    return kExitDone;
}

} // namespace

Command defineOptions(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand("options", "print the settings, or set one");
    // Zero or one sub-command; with none, the command behaves like show.
    command.require_subcommand(0, 1);
    command.footer("Without a sub-command the settings are printed.\n"
                   "Exit status: 0 done, 1 refused or not saved, 2 wrong command line.");
    command.add_subcommand("show", "print every setting as SECTION.KEY = VALUE, with its limits");
    CLI::App& set = *command.add_subcommand("set", "set one setting within its limits and save the settings");
    set.footer("KEY is a key of sntx_setting.ini, as in BurnSpeed, or SECTION.KEY where the name alone is\n"
               "not enough (Window.x, Player.x). A value starting with '-' follows '--'.\n"
               "Exit status: 0 set and saved, 1 refused or not saved, 2 wrong command line.");
    auto request = std::make_shared<OptionsRequest>();
    set.add_option("KEY", request->key, "the setting")->required()->type_name("");
    set.add_option("VALUE", request->value, "its new value")->required()->type_name("");
    // CLI11 makes a sub-command true only when it was parsed. So runSet runs only for set, while
    // both show and the bare command fall through to runShow.
    return {&command, [request, parsedSet = &set](const StartOptions& start) {
                return *parsedSet ? runSet(*request, start) : runShow(start);
            }};
}

} // namespace cli
