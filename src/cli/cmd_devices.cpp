/*
 * Implements the devices, read-toc and eject subcommands. Each run starts the application and
 * wraps its paths, settings and texts in a DeviceContext, whose terminal prompter prints
 * device-layer messages without waiting for an answer. The devices command runs the recorder
 * set-up through a RecorderSession and reports the drive list, the table lookup and the chosen
 * driver. read-toc and eject go through onReader, which opens one import drive and hands its
 * transport to a lambda. The define functions keep the parsed --reader value in a shared_ptr that
 * the returned action captures, so the value is still alive when the action runs after parsing.
 */
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/app_paths.h"
#include "app/language_files.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "base/prompter.h"
#include "base/text_lookup.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/command_start.h"
#include "device/aspi_transport.h"
#include "device/import_drive.h"
#include "device/recorder_setup.h"
#include "device/transport_factory.h"
#include "device/device_messages.h"

namespace cli {

namespace {

// Set-up messages of the device layer go to the terminal.
class TerminalNotices final : public base::Prompter {
public:
    // Prints the text to standard error and answers Ok at once; the title, buttons and icon are
    // ignored, so nothing in the set-up waits for input.
    base::Answer ask(const std::string& text, const std::string&, base::Buttons, base::Icon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return base::Answer::Ok;
    }
};

// What every device command needs: the paths, the settings, the texts and
// the transport settings made from them.
struct DeviceContext {
    // Holds references into the application, so a context must not outlive the Application that
    // startCommand returned; both callers keep the two in one scope.
    explicit DeviceContext(app::Application& application)
        : paths(application.paths()), settings(application.settings()), texts(application.texts())
    {
    }

    const app::AppPaths& paths;
    app::Settings& settings;
    const base::TextLookup& texts;
    // Owned by the context and passed by reference to the makers and set-up calls below.
    TerminalNotices notices;

    // Built anew from the current settings and paths on each call, so a setting changed earlier in
    // the run is taken into account.
    device::TransportSettings transportSettings() const { return app::transportSettingsFor(settings, paths); }

    // Each call builds a fresh maker from transportSettings(), wired to this context's notices and
    // texts.
    device::TransportMaker maker() { return device::transportMaker(transportSettings(), notices, texts); }
};

std::string transportDescription(const DeviceContext& context)
{
    // A value of zero selects the pass-through transport; any other value means the ASPI manager,
    // named by its library path.
    if (context.settings.useAspiManager == 0)
        return "SCSI pass-through (SG_IO)";
    return "ASPI manager (" + device::aspiLibraryPath(context.transportSettings()).string() + ")";
}

const char* driveClassText(device::DriveClass answer)
{
    switch (answer) {
    case device::DriveClass::SessionAtOnceCdText:
        return "session-at-once with CD-TEXT";
    case device::DriveClass::SessionAtOnce:
        return "session-at-once";
    case device::DriveClass::Raw:
        return "raw";
    case device::DriveClass::NotListed:
        // NotListed leaves the switch and falls through to the final return, which also covers any
        // value outside the listed enumerators.
        break;
    }
    return "not listed";
}

void printDevices(const device::ScsiTransport& transport)
{
    std::printf("CD devices:\n");
    // The index printed is the position in the transport's list, which is the number --reader and
    // the reader and recorder settings use. The device path is printed, after two spaces, only
    // when it is non-empty.
    if (transport.devices().empty())
        std::printf("  (none)\n");
    for (std::size_t i = 0; i < transport.devices().size(); ++i) {
        const auto& d = transport.devices()[i];
        std::printf("  %zu  [%s] [%s] [%s]  %s  %s%s%s\n", i, d.vendor.c_str(), d.product.c_str(), d.revision.c_str(),
                    device::addressText(d).c_str(), d.writer ? "writer" : "reader",
                    d.devicePath.empty() ? "" : "  ", d.devicePath.c_str());
    }
}

void printSense(const device::ScsiTransport& transport)
{
    // Zeroed first, so if nothing is filled in, the printed fields read as zero.
    std::array<std::uint8_t, device::kSenseLength> sense{};
    transport.GetSense(sense);
    // Fixed-format sense data: the low nibble of byte 2 is the sense key, byte 12 the additional
    // sense code and byte 13 its qualifier.
    std::fprintf(stderr, "  last sense: key %02x, code %02x, qualifier %02x\n", sense[2] & 0x0F, sense[12], sense[13]);
}

// Yields nullopt with no message here when no transport could be made. When there is no ready
// drive or no current entry it also yields nullopt, but prints the transport in use.
std::optional<device::ImportDrive> openReader(DeviceContext& context, int reader)
{
    device::ImportDrive drive =
        device::setUpImportDrive(context.maker(), context.settings.useAspiManager, reader, context.notices, context.texts);
    if (!drive.transport)
        return std::nullopt;
    if (!drive.ready || !drive.transport->currentEntry()) {
        std::fprintf(stderr, "No CD device found (%s).\n", transportDescription(context).c_str());
        return std::nullopt;
    }
    const auto& entry = *drive.transport->currentEntry();
    std::printf("Reader %d: %s\n", drive.transport->currentIndex(), device::deviceListText(entry).c_str());
    return drive;
}

struct TocDescriptor {
    int control;
    int track;
    std::uint32_t address;
    int minutes, seconds, frames;
};

void printToc(const std::array<std::uint8_t, device::kTocBufferLength>& lba,
              const std::array<std::uint8_t, device::kTocBufferLength>& msf)
{
    // Bytes 0-1 are the big-endian TOC data length, which excludes themselves; bytes 2-3 are the
    // first and last track; 8-byte descriptors follow. For example, a length of 34 gives (34 - 2)
    // / 8 = 4 descriptors: three tracks plus the lead-out.
    std::size_t dataLength = static_cast<std::size_t>(lba[0]) << 8 | lba[1];
    std::size_t count = dataLength >= 2 ? (dataLength - 2) / 8 : 0;
    // At most 100 descriptors are printed, whatever the length field claims.
    if (count > 100)
        count = 100;
    std::printf("First track %d, last track %d\n", lba[2], lba[3]);
    std::printf("  %-8s  %-7s  %8s  %s\n", "track", "adr/ctl", "lba", "msf");
    for (std::size_t i = 0; i < count; ++i) {
        // Descriptor i starts at byte 4 + 8i in both buffers; byte 1 holds ADR/control, byte 2 the
        // track number and bytes 4-7 the address.
        const std::uint8_t* l = lba.data() + 4 + 8 * i;
        const std::uint8_t* m = msf.data() + 4 + 8 * i;
        // The big-endian 32-bit LBA; it is printed as a signed value, so an address with the top
        // bit set shows as negative.
        std::uint32_t address = static_cast<std::uint32_t>(l[4]) << 24 | static_cast<std::uint32_t>(l[5]) << 16
            | static_cast<std::uint32_t>(l[6]) << 8 | l[7];
        char track[16];
        // Track number 0xAA is the lead-out descriptor.
        if (l[2] == 0xAA)
            std::snprintf(track, sizeof track, "%s", "lead-out");
        else
            std::snprintf(track, sizeof track, "%d", l[2]);
        // In the MSF buffer, bytes 5, 6 and 7 of the descriptor are minutes, seconds and frames.
        std::printf("  %-8s  %02X       %8d  %02d:%02d:%02d\n", track, l[1], static_cast<std::int32_t>(address), m[5],
                    m[6], m[7]);
    }
}

// The transport in use, every CD device it finds and, for the selected
// recorder, the drive table's answer and the driver it gets. Runs the device
// set-up, which also writes device.txt.
int runDevices(const StartOptions& start)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    DeviceContext context(*application);
    std::printf("Transport: %s\n", transportDescription(context).c_str());
    app::RecorderSession recorder(context.paths, context.settings, context.notices, context.texts);
    int ok = recorder.setUp(context.settings);
    const device::RecorderSetup& setup = recorder.setup();
    // The device list is printed even when the set-up failed, so the output shows what was found.
    if (setup.transport())
        printDevices(*setup.transport());
    std::printf("Status: %s\n", setup.statusText().c_str());
    // The dereferences below assume that a set-up which produced a driver choice also has a
    // transport with a current entry.
    if (!ok || !setup.driverChoice())
        return kExitFailed;
    const device::DeviceEntry& writer = *setup.transport()->currentEntry();
    const device::DriverChoice& choice = *setup.driverChoice();
    std::printf("Recorder %d: %s\n", context.settings.recorder, device::deviceListText(writer).c_str());
    std::printf("Drive table: %s\n", driveClassText(device::lookupDrive(writer.product)));
    // The driver setting is added to kTextDriverAutoDetect, so the texts for the driver settings
    // must be consecutive after it; setting 0 gives the auto-detect text itself.
    std::printf("Driver: %s (%s)%s\n", std::string(device::driverName(choice.kind)).c_str(),
                context.texts.text(device::kTextDriverAutoDetect + context.settings.driver).c_str(), choice.cdTextCapable ? ", CD-TEXT capable" : "");
    std::printf("Device description: %s\n", context.paths.deviceFile().c_str());
    return kExitDone;
}

// Starts up, opens a reader (--reader, else the setting's) and runs the
// action on it; the action's exit status.
template <typename Action>
int onReader(std::optional<int> readerOption, const StartOptions& start, Action action)
{
    const std::unique_ptr<app::Application> application = startCommand(start);
    if (!application)
        return kExitFailed;
    DeviceContext context(*application);
    // --reader, when given, overrides the cdReader setting.
    auto drive = openReader(context, readerOption.value_or(context.settings.cdReader));
    if (!drive)
        return kExitFailed;
    // The action runs while the application and context are still alive in this scope, so the
    // transport it receives stays valid.
    return action(*drive->transport);
}

// The table of contents of the disc in a reader, with LBA and MSF addresses.
int runReadToc(std::optional<int> readerOption, const StartOptions& start)
{
    return onReader(readerOption, start, [](device::ScsiTransport& transport) {
        std::array<std::uint8_t, device::kTocBufferLength> lba{};
        std::array<std::uint8_t, device::kTocBufferLength> msf{};
        // Format 0 requests LBA addresses and format 1 MSF; both reads must succeed, and the sense
        // shown belongs to the last command sent.
        if (!transport.ReadToc(0, lba) || !transport.ReadToc(1, msf)) {
            std::fprintf(stderr, "The table of contents could not be read.\n");
            printSense(transport);
            return kExitFailed;
        }
        printToc(lba, msf);
        return kExitDone;
    });
}

// Opens the tray of a reader.
int runEject(std::optional<int> readerOption, const StartOptions& start)
{
    return onReader(readerOption, start, [](device::ScsiTransport& transport) {
        if (!transport.Eject()) {
            std::fprintf(stderr, "The tray could not be opened.\n");
            printSense(transport);
            return kExitFailed;
        }
        std::printf("Tray opened.\n");
        return kExitDone;
    });
}

// --reader N: a CD device by its number in "sonatrix-cli devices".
void addReaderOption(CLI::App& command, std::optional<int>& reader)
{
    // Out-of-range values are refused during parsing, which gives exit status 2 as the footer
    // says.
    command.add_option("--reader", reader, "the CD device by its number (default: the setting nCDReader)")
        ->type_name("N")
        ->check(CLI::Range(0, 255));
}

} // namespace

Command defineDevices(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand(
        "devices", "list the CD devices, the recorder and the driver it gets (writes device.txt)");
    command.footer("Exit status: 0 a recorder has a driver, 1 none, 2 wrong command line.");
    return {&command, [](const StartOptions& start) { return runDevices(start); }};
}

Command defineReadToc(CLI::App& program)
{
    CLI::App& command =
        *program.add_subcommand("read-toc", "print the table of contents of the disc in a reader");
    command.footer("Exit status: 0 read, 1 no reader or no readable disc, 2 wrong command line.");
    // The optional lives on the heap because CLI11 writes to it during parsing, after this
    // function has returned, and the action reads it later.
    auto reader = std::make_shared<std::optional<int>>();
    addReaderOption(command, *reader);
    return {&command, [reader](const StartOptions& start) { return runReadToc(*reader, start); }};
}

Command defineEject(CLI::App& program)
{
    CLI::App& command = *program.add_subcommand("eject", "open the tray of a reader");
    command.footer("Exit status: 0 opened, 1 not opened, 2 wrong command line.");
    auto reader = std::make_shared<std::optional<int>>();
    addReaderOption(command, *reader);
    return {&command, [reader](const StartOptions& start) { return runEject(*reader, start); }};
}

} // namespace cli
