#include "driver_write_harness.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/scsi_target_port.h"
#include "disc/cd_audio.h"

namespace drivere2e {

std::uint8_t patternByte(int track, std::int64_t frame, std::size_t byte)
{
    // Example: track 0, frame 1, byte 256 gives 13 + 1792 + 1 = 1806, which masks to 14.
    return static_cast<std::uint8_t>((track * 97 + frame * 13 + static_cast<std::int64_t>(byte) * 7 + (byte >> 8)) & 0xFF);
}

void fillPatternFrame(int track, std::int64_t frame, std::uint8_t* out)
{
    // Gives the same bytes as patternByte: the per-frame part is reduced to 8 bits once, and the
    // uint8 addition wraps modulo 256 just as the mask does.
    const auto offset = static_cast<std::uint8_t>((track * 97 + frame * 13) & 0xFF);
    for (std::size_t b = 0; b < disc::kFrameBytes; ++b)
        out[b] = static_cast<std::uint8_t>(offset + static_cast<std::uint8_t>(b * 7 + (b >> 8)));
}

VirtualRecorder::VirtualRecorder(const std::filesystem::path& imageFolder, vdrive::VirtualDriveConfig config)
{
    // The config is a copy; the folder argument overrides its image folder, and persistState is
    // turned off.
    config.imageFolder = imageFolder;
    config.persistState = false;
    drive_ = std::make_unique<vdrive::VirtualDrive>(std::move(config));
    auto port = std::make_unique<testsupport::ScsiTargetPort>();
    // The port holds a reference to the drive. drive_ is declared before transport_, so the
    // transport and its port are destroyed first.
    port->addDrive("/dev/vsr0", *drive_);
    transport_ = std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
    transport_->Init(0, 1);
}

vdrive::VirtualDriveConfig VirtualRecorder::blankCdR(const std::filesystem::path& imageFolder)
{
    vdrive::VirtualDriveConfig config;
    config.name = "e2e";
    config.imageFolder = imageFolder;
    config.medium.kind = vdrive::MediumKind::BlankCdR;
    return config;
}

namespace {

void fillLayout(driver::CDRDriver& drv, const std::vector<TrackSpec>& tracks, const HarnessOptions& options)
{
    drv.layout = {};
    // flags are simulate, burnProof, a fixed 0 and cdText, each 0 or 1. Every track gets a
    // 150-frame (2 s) pregap below.
    drv.flags = {options.simulate ? 1 : 0, options.burnProof ? 1 : 0, 0, options.cdText ? 1 : 0};
    drv.settings.burnSpeed = options.burnSpeed;
    drv.settings.simulate = options.simulate;
    drv.layout.trackCount = static_cast<int>(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        drv.layout.trackLengths[i] = tracks[i].frames;
        drv.layout.trackPregaps[i] = 150;
        drv.layout.trackTitles[i] = tracks[i].title;
        drv.layout.trackPerformers[i] = tracks[i].performer;
    }
    drv.layout.albumTitle = options.albumTitle;
    drv.layout.albumPerformer = options.albumPerformer;
}

} // namespace

HarnessResult runWriteThread(driver::CDRDriver& drv, const std::vector<TrackSpec>& tracks, const HarnessOptions& options,
                             base::Notifier& window, base::ManualResetEvent& stop)
{
    HarnessResult result;
    fillLayout(drv, tracks, options);
    // A failing stage records where it stopped and returns with errorText as the driver filled it;
    // no later stage is called.
    if (!drv.GetSessionInfo(window, result.errorText, stop)) {
        result.failedAt = HarnessResult::Stage::GetSessionInfo;
        return result;
    }
    if (!drv.StartDAO(window, result.errorText, stop)) {
        result.failedAt = HarnessResult::Stage::StartDAO;
        return result;
    }
    // Frames go to consecutive addresses from the driver's start address, and the final address
    // becomes endAddress before FinishDAO.
    std::int32_t address = drv.startAddress;
    std::vector<std::uint8_t> unit(driver::kBlocksPerWrite * disc::kFrameBytes);
    int unitNumber = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        for (std::int32_t w = 0; w < tracks[t].frames;) {
            // At most 25 frames per unit, so a 3010-frame track gives 120 full units and one of
            // 10.
            const std::int32_t n = std::min<std::int32_t>(25, tracks[t].frames - w);
            for (std::int32_t f = 0; f < n; ++f)
                fillPatternFrame(static_cast<int>(t), w + f, unit.data() + static_cast<std::size_t>(f) * disc::kFrameBytes);
            // unitNumber counts across all tracks, and the stop event is set just before that
            // unit's WriteData. stopBeforeUnit 10 therefore leaves 250 frames written.
            if (unitNumber++ == options.stopBeforeUnit)
                stop.set();
            if (!drv.WriteData(address, unit.data(), static_cast<std::size_t>(n) * disc::kFrameBytes, stop)) {
                result.failedAt = HarnessResult::Stage::WriteData;
                return result;
            }
            address += n;
            w += n;
            // Counts only the frames of units the driver accepted.
            result.framesWritten += n;
        }
    }
    drv.endAddress = address;
    if (!drv.FinishDAO(window, result.errorText, stop)) {
        result.failedAt = HarnessResult::Stage::FinishDAO;
        return result;
    }
    return result;
}

namespace {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as empty, which is how RecordedImage shows an absent .sub or .cdt.
    if (!in)
        return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

RecordedImage readImage(const std::filesystem::path& cueFile)
{
    RecordedImage image;
    const auto cue = readBytes(cueFile);
    image.cue.assign(cue.begin(), cue.end());
    auto with = [&](const char* extension) {
        std::filesystem::path p = cueFile;
        // p is a copy, so each extension replaces the cue file's own.
        return readBytes(p.replace_extension(extension));
    };
    image.bin = with(".bin");
    image.sub = with(".sub");
    image.cdt = with(".cdt");
    return image;
}

std::vector<std::string> cueValues(const std::string& cue, const std::string& keyword)
{
    std::vector<std::string> values;
    std::istringstream lines(cue);
    std::string line;
    while (std::getline(lines, line)) {
        // Dropping a trailing CR lets CRLF cue sheets match too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        // The keyword must be followed by a space, so INDEX matches "    INDEX 01 00:13:25" and
        // yields "01 00:13:25", but it matches no longer word that starts with INDEX.
        if (line.compare(start, keyword.size() + 1, keyword + " ") == 0)
            values.push_back(line.substr(start + keyword.size() + 1));
    }
    return values;
}

} // namespace drivere2e
