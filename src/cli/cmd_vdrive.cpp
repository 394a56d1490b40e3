// sonatrix-cli vdrive: inspect a configured virtual drive, put a blank or an
// image in it, open and close its tray, and tell where its last image went.
#include <cstdio>
#include <optional>
#include <string>

#include "base/text_lookup.h"
#include "base/text_util.h"
#include "cli/command_start.h"
#include "cli/commands.h"
#include "vdrive/drive_config.h"
#include "vdrive/messages.h"
#include "vdrive/virtual_drive.h"

namespace cli {

namespace {

namespace msg = vdrive::msg;

struct Options {
    std::optional<std::filesystem::path> configFile;
    std::optional<std::filesystem::path> configDir;
    std::vector<std::string> words;
};

Options parseOptions(const Args& args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config" && i + 1 < args.size())
            o.configFile = args[++i];
        else if (args[i] == "--config-dir" && i + 1 < args.size())
            o.configDir = args[++i];
        else
            o.words.push_back(args[i]);
    }
    return o;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

int complain(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
}

std::string mediumName(const base::TextLookup& texts, vdrive::MediumKind kind)
{
    return texts.text(msg::kMediumNames + static_cast<int>(kind));
}

void show(const base::TextLookup& texts, const vdrive::VirtualDrive& drive)
{
    const auto& c = drive.config();
    auto s = drive.status();
    say(texts.format(msg::kCliDrive, c.name.c_str(), c.vendor.c_str(), c.product.c_str(), c.revision.c_str()));
    say(texts.text(c.writer ? msg::kCliWriterYes : msg::kCliReaderOnly));
    say(texts.format(msg::kCliMedium, mediumName(texts, s.medium).c_str()));
    say(texts.text(s.trayOpen ? msg::kCliTrayOpen : msg::kCliTrayClosed));
    if (!s.image.empty())
        say(texts.format(msg::kCliDiscImage, s.image.string().c_str()));
    say(texts.format(msg::kCliImageFolder, c.imageFolder.string().c_str()));
}

int image(const base::TextLookup& texts, const vdrive::VirtualDrive& drive)
{
    auto s = drive.status();
    const char* name = drive.config().name.c_str();
    if (s.lastImage.empty() && s.lastReport.empty()) {
        say(texts.format(msg::kCliNoImageYet, name));
        return 0;
    }
    if (!s.lastImage.empty())
        say(texts.format(msg::kCliLastImage, name, s.lastImage.string().c_str()));
    else
        say(texts.format(msg::kCliNoImageYet, name));
    if (!s.lastReport.empty())
        say(texts.format(msg::kCliLastReport, name, s.lastReport.string().c_str()));
    return 0;
}

int insert(const base::TextLookup& texts, vdrive::VirtualDrive& drive, const std::string& what)
{
    auto kind = vdrive::parseMediumKind(what);
    if (kind && vdrive::isBlankKind(*kind))
        drive.insertBlank(*kind);
    else if (auto error = drive.insertImage(what))
        return complain(vdrive::describeImageError(*error, texts));
    say(texts.format(msg::kCliInserted, drive.config().name.c_str(), mediumName(texts, drive.status().medium).c_str()));
    return 0;
}

} // namespace

int runVdrive(const Args& args)
{
    Options o = parseOptions(args);
    const std::unique_ptr<app::Application> application = startCommand(o.configDir.value_or(std::filesystem::path()));
    if (!application)
        return 1;
    const base::TextLookup& texts = application->texts();
    if (o.words.empty())
        return complain(texts.text(msg::kCliUsage));
    std::string action = o.words[0];
    auto file = o.configFile ? *o.configFile : application->paths().virtualDriveFile();
    vdrive::ConfigLoad load = vdrive::loadDriveConfigs(file);
    if (load.error)
        return complain(vdrive::describeConfigError(*load.error, texts));
    if (load.drives.empty())
        return complain(texts.format(msg::kCliNoDrives, file.string().c_str()));

    // The drive named by the first word after the action when it is one, else the first drive.
    std::size_t next = 1;
    const vdrive::VirtualDriveConfig* chosen = &load.drives.front();
    if (o.words.size() > 1) {
        const vdrive::VirtualDriveConfig* named = nullptr;
        for (const auto& d : load.drives)
            if (base::equalsIgnoreCase(d.name, o.words[1]))
                named = &d;
        bool mediumFollows = action == "insert" && o.words.size() == 2;
        if (named) {
            chosen = named;
            next = 2;
        } else if (!mediumFollows) {
            return complain(texts.format(msg::kCliUnknownDrive, o.words[1].c_str()));
        }
    }
    vdrive::VirtualDrive drive(*chosen);
    const char* name = chosen->name.c_str();

    if (action == "show" && next == o.words.size()) {
        show(texts, drive);
        return 0;
    }
    if (action == "image" && next == o.words.size())
        return image(texts, drive);
    if (action == "insert" && next + 1 == o.words.size())
        return insert(texts, drive, o.words[next]);
    if (action == "eject" && next == o.words.size()) {
        drive.openTray();
        say(texts.format(msg::kCliEjected, name));
        return 0;
    }
    if (action == "load" && next == o.words.size()) {
        drive.closeTray();
        say(texts.format(msg::kCliLoaded, name));
        return 0;
    }
    if (action == "remove" && next == o.words.size()) {
        drive.removeMedium();
        say(texts.format(msg::kCliRemoved, name));
        return 0;
    }
    return complain(texts.text(msg::kCliUsage));
}

} // namespace cli
