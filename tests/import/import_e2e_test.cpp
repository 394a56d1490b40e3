// Disc identification end to end: images loaded into the virtual drive, read
// through the pass-through transport, and their IDs checked against
// python3-libdiscid, which computes the FreeDB and MusicBrainz IDs of a TOC.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "base/text_lookup.h"
#include "device/pass_through_transport.h"
#include "import/cd_text_reader.h"
#include "import/disc_ids.h"
#include "import/disc_toc.h"
#include "import/musicbrainz_disc_id.h"
#include "import/track_rows.h"
#include "support/scsi_target_port.h"
#include "support/temp_dir.h"
#include "vdrive/virtual_drive.h"

namespace {

namespace fs = std::filesystem;

// Bytes in one raw audio block, so the image is exactly leadOut blocks long.
constexpr std::uint32_t kBlock = 2352;

// Cue sheet time of a block address, with 75 frames a second and 4500 a minute and no 150-frame
// offset, since cue times count from the start of the file: 14137 gives 03:08:37.
std::string msfText(std::uint32_t lba)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", lba / 4500, lba / 75 % 60, lba % 75);
    return text;
}

// A pressed disc: audio tracks at the given block addresses, the lead-out at
// leadOut; the binary file is sparse.
fs::path writeImage(const fs::path& dir, const std::vector<std::uint32_t>& starts, std::uint32_t leadOut)
{
    // One TRACK with its INDEX 01 per start, numbered from 01 in the order given.
    std::string cue = "FILE \"disc.bin\" BINARY\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        char track[64];
        std::snprintf(track, sizeof track, "  TRACK %02zu AUDIO\n    INDEX 01 %s\n", i + 1, msfText(starts[i]).c_str());
        cue += track;
    }
    testsupport::writeFile(dir / "disc.cue", cue);
    testsupport::writeFile(dir / "disc.bin", "");
    // The size sets where the disc ends: the three-track test asks for 53850 × 2352 bytes.
    fs::resize_file(dir / "disc.bin", std::uintmax_t{leadOut} * kBlock);
    return dir / "disc.cue";
}

// What python3-libdiscid says of the TOC.
struct ReferenceIds {
    std::string freedbId;
    std::string musicBrainzId;
    std::string toc;
};

// libdiscid.put takes the first track (1), the last track, the lead-out and the offsets, all with
// 150 added; its three printed lines fill the three fields in order. If python3 or the module is
// missing, the output is empty and freedbId stays empty, which expectIdsOf checks for first. The
// trailing comma in the offsets list is valid Python.
ReferenceIds referenceIds(const std::vector<std::uint32_t>& starts, std::uint32_t leadOut)
{
    std::string offsets;
    for (std::uint32_t lba : starts)
        offsets += std::to_string(lba + 150) + ",";
    const std::string command = "/usr/bin/python3 -c \"import libdiscid; d = libdiscid.put(1, "
        + std::to_string(starts.size()) + ", " + std::to_string(leadOut + 150) + ", [" + offsets
        + "]); print(d.freedb_id); print(d.id); print(d.toc)\"";
    // pclose is the deleter, so the pipe is closed on return; a null pipe skips the read loop and
    // leaves the output empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    std::istringstream lines(output);
    ReferenceIds ids;
    std::getline(lines, ids.freedbId);
    std::getline(lines, ids.musicBrainzId);
    std::getline(lines, ids.toc);
    return ids;
}

class ImportFromVirtualDrive : public testing::Test {
protected:
    // Loads the disc and reads it as the import does.
    std::unique_ptr<device::PassThroughTransport> loadDisc(const std::vector<std::uint32_t>& starts, std::uint32_t leadOut)
    {
        vdrive::VirtualDriveConfig config;
        config.name = "Import Reader";
        config.imageFolder = dir.path() / "images";
        config.persistState = false;
        config.medium.kind = vdrive::MediumKind::PressedDisc;
        config.medium.image = writeImage(dir.path(), starts, leadOut);
        drive = std::make_unique<vdrive::VirtualDrive>(config);
        auto port = std::make_unique<testsupport::ScsiTargetPort>();
        port->addDrive("/dev/sr0", *drive);
        auto transport = std::make_unique<device::PassThroughTransport>(device::TransportSettings{}, std::move(port));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_EQ(transport->Init(0, 0), 1);
        return transport;
    }

    void expectIdsOf(const std::vector<std::uint32_t>& starts, std::uint32_t leadOut)
    {
        auto transport = loadDisc(starts, leadOut);
        const auto toc = cdimport::readDiscToc(*transport);
        ASSERT_TRUE(toc);
        ASSERT_EQ(toc->trackCount(), static_cast<int>(starts.size()));

        const ReferenceIds reference = referenceIds(starts, leadOut);
        ASSERT_FALSE(reference.freedbId.empty()) << "python3-libdiscid is needed (scripts/ensure-packages.sh --tests)";
        char cddbId[16];
        // Eight hex digits with leading zeros, lowercase as the reference prints it, so the two
        // strings compare directly.
        std::snprintf(cddbId, sizeof cddbId, "%08x", cdimport::cddbDisc(*toc).discId);
        EXPECT_EQ(cddbId, reference.freedbId);
        const auto musicBrainz = cdimport::musicBrainzDiscId(*toc);
        ASSERT_TRUE(musicBrainz);
        EXPECT_EQ(musicBrainz->id, reference.musicBrainzId);
        EXPECT_EQ(musicBrainz->tocString, reference.toc);

        // The CD-player ID, summed here from the layout.
        std::uint32_t cdPlayer = 0;
        for (std::uint32_t lba : starts)
            cdPlayer += (lba + 150) / 4500 << 16 | (lba + 150) / 75 % 60 << 8 | (lba + 150) % 75;
        EXPECT_EQ(cdimport::cdPlayerId(*toc), cdPlayer);

        const auto rows = cdimport::trackRows(*toc, texts);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The last track ends at the lead-out: 53850 − 34737 = 19113 frames on the three-track
            // disc.
            const std::uint32_t end = i + 1 < starts.size() ? starts[i + 1] : leadOut;
            EXPECT_EQ(rows[i].frames, end - starts[i]);
            EXPECT_EQ(rows[i].length, cdimport::lengthText(end - starts[i]));
        }
    }

    testsupport::TempDir dir;
    std::unique_ptr<vdrive::VirtualDrive> drive;
    base::TextLookup texts;
};

TEST_F(ImportFromVirtualDrive, ThreeTrackDisc)
{
    expectIdsOf({0, 14137, 34737}, 53850);
}

TEST_F(ImportFromVirtualDrive, TwelveTracksOfFortyFiveMinutes)
{
    std::vector<std::uint32_t> starts;
    for (int i = 0; i < 12; ++i)
        starts.push_back(static_cast<std::uint32_t>(i * 16931 + i * i * 7));
    expectIdsOf(starts, 45 * 4500 + 12 * 75 - 150);
}

TEST_F(ImportFromVirtualDrive, NinetyNineTracksNearlyEightyMinutes)
{
    std::vector<std::uint32_t> starts;
    for (int i = 0; i < 99; ++i)
        starts.push_back(static_cast<std::uint32_t>(i * 3600 + (i % 7) * 11));
    expectIdsOf(starts, 79 * 4500 + 57 * 75 + 3 - 150);
}

TEST_F(ImportFromVirtualDrive, ADiscWithoutCdTextGivesNoNames)
{
    auto transport = loadDisc({0, 9000}, 20000);
    const auto response = cdimport::readCdTextResponse(*transport);
    // The disc has no CD-Text, yet the read must still return a response; only the names drawn
    // from it are empty.
    ASSERT_TRUE(response);
    const cdimport::DiscNames names = cdimport::cdTextNames(cdimport::parseCdText(*response), 1);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(cdimport::readDiscToc(*transport)); // the reader still answers
}

TEST_F(ImportFromVirtualDrive, NoDiscNoTable)
{
    auto transport = loadDisc({0, 9000}, 20000);
    // The medium goes after the transport is set up, so the TOC read meets a drive with no disc.
    drive->removeMedium();
    EXPECT_FALSE(cdimport::readDiscToc(*transport));
}

} // namespace
