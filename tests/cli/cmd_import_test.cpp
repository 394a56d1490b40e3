/*
 * Runs the import command against a virtual CD reader set up in vdrive.ini, a cue/bin image whose
 * every byte is derived from its place on the disc, and a loopback HTTP server standing in for the
 * CDDB and AccurateRip services. CliImport's SetUp writes the image, the drive file and the
 * settings. writeSettings rewrites the settings file whole, so a test with a server queues its
 * answers first and then calls it again with the server's host and port. CliRip swaps in a reader
 * with a read offset, a cache and an unstable block. Expected audio is rebuilt with blockBytes, so
 * ripped files are compared byte for byte and by CRC32.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_run.h"
#include "import/accuraterip_oracle.h"
#include "support/loopback_http_server.h"

// sonatrix-cli import against a virtual reader of vdrive.ini holding a disc
// image, reached through the ASPI manager, and a loopback CDDB server.
namespace {

namespace fs = std::filesystem;
using clitest::quoted;
using clitest::runCli;
using testsupport::HttpAnswer;

// Bytes in one CD audio block: 588 stereo frames of two 16-bit samples. Block numbers in the cue
// and in vdrive.ini are counted in these units.
constexpr std::size_t kBlock = 2352;

// Looks only at /dev/sr0 to /dev/sr7. A real drive found there makes the tests skip, because the
// settings would then not name the virtual drives.
bool machineHasOpticalDrive()
{
    for (int i = 0; i < 8; ++i)
        if (fs::exists("/dev/sr" + std::to_string(i)))
            return true;
    return false;
}

std::string readText(const fs::path& file)
{
    // Binary mode, because WAVE and FLAC files are compared byte for byte with the expected audio.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each byte's value depends on its absolute disc offset, so audio read from the wrong place, for
// example shifted by a read offset, does not match. For instance, first = 1 and i = 0 give at =
// 2352, and 11 + 7056 = 7067 wraps to 155 in a char.
std::string blockBytes(std::uint32_t first, std::uint32_t count)
{
    std::string out(count * kBlock, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t at = first * kBlock + i; // offset on the disc
        out[i] = static_cast<char>(at / kBlock * 11 + at * 3);
    }
    return out;
}

std::uint32_t crc32Of(const std::string& bytes)
{
    // Bitwise CRC-32 in reflected form: the register starts at all ones and is inverted at the
    // end.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only after shifting out a 1.
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A reader holding a three-track disc (blocks 0, 300 and 600; lead-out
// 1000) and, second, the image recorder; settings that use them.
class CliImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (machineHasOpticalDrive())
            GTEST_SKIP() << "this machine has an optical drive: the settings name the virtual drives instead";
        // At 75 blocks per second, INDEX 01 at 00:04:00 and 00:08:00 puts tracks 2 and 3 at blocks
        // 300 and 600. With 1000 blocks in disc.bin, track 3 runs 400 blocks.
        testsupport::writeFile(dir / "disc.cue", "FILE \"disc.bin\" BINARY\n"
                                                 "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                 "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n"
                                                 "  TRACK 03 AUDIO\n    INDEX 01 00:08:00\n");
        testsupport::writeFile(dir / "disc.bin", blockBytes(0, 1000));
        // Reader first, image recorder second, which is why the tests pass --reader 0.
        testsupport::writeFile(dir / "vdrive.ini", "[CD Reader]\nwriter = no\nmedium = image\nimage = disc.cue\n"
                                                   "state = no\n\n"
                                                   "[Image Recorder]\nmedium = cd-r\nimage_recorder = yes\n");
        // No test server listens here, so CDDB and AccurateRip stay unreachable until a test calls
        // writeSettings with its own server.
        writeSettings("127.0.0.1:1");
    }

    // The AccurateRip URL is the CDDB server plus /ar, which kRecordPath expects. Whatever is
    // passed in more goes at the end of the Reader section. Each call drops the more of earlier
    // calls.
    void writeSettings(const std::string& cddbServer, const std::string& more = "")
    {
        testsupport::writeFile(dir / "sntx_setting.ini", "[Misc]\nUseASPIManager=1\n[CDDB]\nServer=" + cddbServer
                                                             + "\nEmail=me@example.org\nAccurateRipServer=http://"
                                                             + cddbServer + "/ar\n[Reader]\nTempDir="
                                                             + (dir / "temp").string() + "\n" + more);
    }

    testsupport::TempDir dir;
};

TEST_F(CliImport, ListShowsTheDiscItsIdsAndTheNamesOfCdplayerIni)
{
    // Cdplayer.ini keys count tracks from 0: key 0 names track 01, key 2 names track 03, and track
    // 02 falls back to "Track 02" in the listing.
    testsupport::writeFile(dir / "Cdplayer.ini", "[1200]\nArtist=Ini Band\nTitle=Ini Album\n0=First\n2=Third\n");
    const clitest::CliRun run = runCli(dir, "import --reader 0 --list");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"Import Audio CD Tracks - (Ini Band / Ini Album)\n", "  01  00:04  First\n",
                             "  02  00:04  Track 02\n", "  03  00:05  Third\n", "CD-player ID: 1200\n",
                             "CDDB disc ID: 09000d03\n", "MusicBrainz disc ID: ", "Names from Cdplayer.ini:\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    // --list only prints; it creates no working folder for the disc.
    EXPECT_FALSE(fs::exists(dir / "temp" / "DISC#1200"));
}

TEST_F(CliImport, NamesFromCddbAndExtractsTheChosenTracksSecurely)
{
    testsupport::LoopbackHttpServer server;
    // Answers are served in order: this query result lists two matches, and --match 2 picks the
    // second (jazz). The next answer is that disc's record.
    server.addAnswer(HttpAnswer::raw("HTTP/1.0 200 OK\r\n\r\n211 close matches\r\n"
                                     "rock 09000d03 Someone / Something\r\n"
                                     "jazz 09000d03 The Band / The Album\r\n.\r\n"));
    server.addAnswer(HttpAnswer::raw("HTTP/1.0 200 OK\r\n\r\n210 jazz 09000d03\r\nDTITLE=The Band / The Album\r\n"
                                     "TTITLE0=Alpha\r\nTTITLE1=Beta\r\nTTITLE2=Gamma: Live\r\n.\r\n"));
    writeSettings(server.hostAndPort());
    const fs::path out = dir / "out";
    const clitest::CliRun run =
        runCli(dir, "import --reader 0 --cddb --match 2 --tracks 1,3 --secure --out " + quoted(out.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("  2.  Genre: jazz  Artist: The Band  Album: The Album  Disc ID: 09000d03"),
              std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Names from CDDB:"), std::string::npos) << run.output;

    const struct {
        fs::path file;
        std::uint32_t first, count;
        int number;
    } tracks[] = {{out / "DISC#1200" / "Alpha.wav", 0, 300, 1}, {out / "DISC#1200" / "Gamma_ Live.wav", 600, 400, 3}};
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.file);
        const std::string audio = blockBytes(t.first, t.count);
        const std::string bytes = readText(t.file);
        // 44 is the size of the WAVE header written before the audio.
        ASSERT_EQ(bytes.size(), 44 + audio.size());
        EXPECT_TRUE(bytes.substr(44) == audio);
        char line[512];
        // %08X prints the CRC in uppercase hex. "0 runs read again" is expected because this
        // reader has no unstable block.
        std::snprintf(line, sizeof line, "Track %02d: %s  CRC32 %08X  (0 runs read again)\n", t.number,
                      t.file.c_str(), crc32Of(audio));
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    // Track 2 was not asked for in --tracks, so no file is written for it.
    EXPECT_FALSE(fs::exists(out / "DISC#1200" / "Beta.wav"));
    EXPECT_NE(run.output.find("2 files written to " + out.string() + "/."), std::string::npos) << run.output;
    // The names were kept for the next time.
    EXPECT_NE(readText(dir / "Cdplayer.ini").find("Artist=The Band"), std::string::npos);
}

// A WAVE file of 16-bit 44,100 Hz stereo holding these bytes of audio.
std::string waveFile(const std::string& audio)
{
    // Little-endian 32-bit field, as RIFF headers store them.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto size = static_cast<std::uint32_t>(audio.size());
    // The RIFF size is 36 + data size: the 44-byte header minus the 8 bytes of "RIFF" and the size
    // field. The byte rate is 44,100 × 4 bytes per stereo 16-bit frame.
    return "RIFF" + le32(36 + size) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x02\x00", 4) + le32(44100)
        + le32(176400) + std::string("\x04\x00\x10\x00", 4) + "data" + le32(size) + audio;
}

// The images rippers write, imported track by track: each file equals the
// disc between its track's index 1 and the next one (pre-gaps of the next
// track included), silence where the cue makes up a gap.
TEST_F(CliImport, ImagesAsRippersWriteThemImportAsTheirSources)
{
    const std::string disc = blockBytes(0, 1000);
    // 150 blocks is two seconds, the length of the PREGAP in the BINARY case.
    const std::string silence(150 * kBlock, '\0');
    struct Case {
        const char* name;
        std::string cue;
        std::vector<std::pair<std::string, std::string>> files; // name, bytes
        std::string discAudio;                                  // the disc from LBA 0 to the lead-out
        // In all three cases this is 450: INDEX 01 at 00:06:00 in the disc's timing, and for the
        // PREGAP case 300 blocks of file plus 150 of made-up silence.
        std::uint32_t track2;                                   // LBA of track 2's index 1
    };
    // Case 2 puts track 2's pre-gap (blocks 300 to 450) at the end of 01.wav. Case 3's PREGAP is
    // absent from disc.bin, so its discAudio inserts silence at block 300.
    const Case cases[] = {
        {"one WAVE file with a pre-gap",
         "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n",
         {{"album.wav", waveFile(disc)}}, disc, 450},
        {"a WAVE file per track, gaps appended",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:04:00\n"
         "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n",
         {{"01.wav", waveFile(disc.substr(0, 450 * kBlock))}, {"02.wav", waveFile(disc.substr(450 * kBlock))}}, disc,
         450},
        {"BINARY with a PREGAP",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:04:00\n",
         {{"disc.bin", disc}}, disc.substr(0, 300 * kBlock) + silence + disc.substr(300 * kBlock), 450},
    };
    // All cases write into the same folder and replace disc.cue. Each rips into its own output
    // folder named after the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : c.files)
            testsupport::writeFile(dir / name, bytes);
        testsupport::writeFile(dir / "disc.cue", c.cue);
        const fs::path out = dir / "out" / c.name;
        const clitest::CliRun run = runCli(dir, "import --reader 0 --tracks 1-2 --out " + quoted(out.string()));
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<fs::path> written;
        // The rip writes into a folder per disc inside out, so each subfolder is searched.
        for (const auto& folder : fs::directory_iterator(out))
            for (const auto& file : fs::directory_iterator(folder.path()))
                if (file.path().extension() == ".wav") // beside them the rip's .cue and .log
                    written.push_back(file.path());
        // The comparisons below take the lower path as track 1.
        std::sort(written.begin(), written.end());
        ASSERT_EQ(written.size(), 2u) << run.output;
        // Track 1's file must hold everything up to track 2's index 1, its pre-gap included; track
        // 2's file holds the rest up to the lead-out.
        const std::size_t split = c.track2 * kBlock;
        EXPECT_TRUE(readText(written[0]).substr(44) == c.discAudio.substr(0, split));
        EXPECT_TRUE(readText(written[1]).substr(44) == c.discAudio.substr(split));
    }
}

TEST_F(CliImport, WrongOptionsAndAFailedLookupEndWithTheirStatus)
{
    // Bad option combinations end with status 2. A refusal from the server ends with status 1.
    EXPECT_EQ(runCli(dir, "import --match 2").status, 2);
    EXPECT_EQ(runCli(dir, "import --list --secure").status, 2);
    const clitest::CliRun badTracks = runCli(dir, "import --reader 0 --tracks 2,4");
    EXPECT_EQ(badTracks.status, 2) << badTracks.output;
    // The range in the message comes from the disc's three tracks; 4 is out of it.
    EXPECT_NE(badTracks.output.find("--tracks names tracks 1 to 3"), std::string::npos) << badTracks.output;

    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::raw("HTTP/1.0 200 OK\r\n\r\n500 Unknown developer email\r\n"));
    writeSettings(server.hostAndPort());
    const clitest::CliRun refused = runCli(dir, "import --reader 0 --list --cddb");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("Error: The CDDB server answered: 500 Unknown developer email"), std::string::npos)
        << refused.output;
}

// The disc's AccurateRip record: the true audio's v2 checksums.
std::string accurateRipRecord()
{
    // Little-endian, as the record is laid out.
    auto put32 = [](std::string& out, std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out += static_cast<char>(v >> (8 * b));
    };
    // id1 = 0 + 300 + 600 + 1,000; id2 = 1 + 300 × 2 + 600 × 3 + 1,000 × 4.
    std::string record(1, '\3');
    put32(record, 1900);
    put32(record, 6401);
    put32(record, 0x09000d03);
    const std::uint32_t starts[] = {0, 300, 600, 1000};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string audio = blockBytes(starts[i], starts[i + 1] - starts[i]);
        const auto sums =
            importtest::plainChecksums(std::vector<std::uint8_t>(audio.begin(), audio.end()),
                                       i == 0 ? cdimport::TrackPlace::First : i == 2 ? cdimport::TrackPlace::Last : cdimport::TrackPlace::Middle);
        record += '\5';
        put32(record, sums.v2);
        put32(record, sums.v1); // the offset-finding checksum: not used here
    }
    return record;
}

// In hex, 1900 is 0x76c and 6401 is 0x1901. The folders c/6/7 are the last three digits of id1 in
// reverse, and 003 is the track count.
constexpr const char* kRecordPath = "GET /ar/c/6/7/dBAR-003-0000076c-00001901-09000d03.bin ";

// A reader like a real drive: read offset +48, a 64 KB cache, block 320
// read wrong the first time; the settings know the offset.
class CliRip : public CliImport {
protected:
    void SetUp() override
    {
        CliImport::SetUp();
        writeDrive("");
    }
    void writeDrive(const std::string& more)
    {
        // more is appended to the reader's section, before the recorder's.
        testsupport::writeFile(dir / "vdrive.ini", "[CD Reader]\nwriter = no\nmedium = image\nimage = disc.cue\n"
                                                   "state = no\nread_offset = 48\nread_cache_kb = 64\n"
                                                   "unstable_read_lba = 320\n" + more
                                                   + "\n[Image Recorder]\nmedium = cd-r\nimage_recorder = yes\n");
    }
};

TEST_F(CliRip, SecureAccurateFlacWithTheOffsetGivesExactVerifiedFilesWithACueAndALog)
{
    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::ok(accurateRipRecord()));
    // The settings' cache size is what the log reports as "drive cache 64 KB".
    writeSettings(server.hostAndPort(), "ReadCacheKB=64\n");
    const fs::path out = dir / "out";
    const clitest::CliRun run = runCli(
        dir, "import --reader 0 --secure --accuraterip --format flac --offset 48 --out " + quoted(out.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"Track 01: accurately ripped (confidence 5, v2)", "Track 02: accurately ripped (confidence 5, v2)",
                             "Track 03: accurately ripped (confidence 5, v2)",
                             "AccurateRip: 3 of 3 tracks accurately ripped, 0 not accurate, 0 not in database.",
                             "3 files written to "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
    // rfind(x, 0) == 0 tests that the request starts with the record path.
    EXPECT_EQ(server.requests()[0].rfind(kRecordPath, 0), 0u) << server.requests()[0];
    const fs::path disc = out / "DISC#1200";
    for (const char* name : {"Track 01.flac", "Track 02.flac", "Track 03.flac", "DISC#1200.cue", "DISC#1200.log"})
        EXPECT_TRUE(fs::exists(disc / name)) << name;
    EXPECT_NE(readText(disc / "DISC#1200.cue").find("FILE \"Track 02.flac\" WAVE\n  TRACK 02 AUDIO\n"), std::string::npos);
    const std::string log = readText(disc / "DISC#1200.log");
    for (const char* line : {"Read offset correction: +48 samples", "Secure mode: on (drive cache 64 KB)", "Format: FLAC",
                             "Track 02: accurately ripped (confidence 5, v2)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;

    // Again: the files exist, and without --overwrite nothing is replaced.
    const std::string before = readText(disc / "Track 01.flac");
    // The run fails at the existing file before anything is written, so leaving out --offset here
    // does not matter.
    const clitest::CliRun again = runCli(dir, "import --reader 0 --tracks 1 --format flac --out " + quoted(out.string()));
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_NE(again.output.find((disc / "Track 01.flac").string() + " already exists; --overwrite replaces it."),
              std::string::npos) << again.output;
    EXPECT_EQ(readText(disc / "Track 01.flac"), before);
    EXPECT_EQ(runCli(dir, "import --reader 0 --tracks 1 --format flac --offset 48 --overwrite --out " + quoted(out.string())).status, 0);
    // With --overwrite the file is ripped again, and because the rip is deterministic the new
    // bytes equal the old ones.
    EXPECT_EQ(readText(disc / "Track 01.flac"), before);
}

TEST_F(CliRip, AConsistentMisreadFailsTheRipAndTheFilesStay)
{
    // A block that reads wrong the same way every time passes secure re-reads, so only AccurateRip
    // catches track 3 (blocks 600 to 1000). Track 2's unstable block 320 is recovered by
    // re-reading.
    writeDrive("corrupt_read_lba = 650 always\n");
    testsupport::LoopbackHttpServer server;
    server.addAnswer(HttpAnswer::ok(accurateRipRecord()));
    // The offset comes from the settings instead of --offset.
    writeSettings(server.hostAndPort(), "ReadOffset=48\n");
    const clitest::CliRun run = runCli(dir, "import --reader 0 --tracks 2,3 --secure --accuraterip");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Track 03: not accurate (mismatch)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Track 02: accurately ripped (confidence 5, v2)"), std::string::npos) << run.output;
    // Without --out the files stay in the settings' TempDir, the failed track's file included.
    EXPECT_TRUE(fs::exists(dir / "temp" / "DISC#1200" / "Track 03.wav"));
}

TEST_F(CliRip, FindOffsetPrintsTheDrivesOffsetAndStoresItOnRequest)
{
    testsupport::LoopbackHttpServer server;
    std::string record = accurateRipRecord();
    // The finder compares v1 checksums: a pressing submitted with them.
    for (std::size_t i = 0; i < 3; ++i)
        std::swap_ranges(record.begin() + 14 + 9 * i, record.begin() + 18 + 9 * i, record.begin() + 18 + 9 * i);
    server.addAnswer(HttpAnswer::ok(record));
    // One answer for each of the two --find-offset runs.
    server.addAnswer(HttpAnswer::ok(record));
    writeSettings(server.hostAndPort());
    const clitest::CliRun run = runCli(dir, "import --reader 0 --find-offset");
    ASSERT_EQ(run.status, 0) << run.output;
    // Block 320 misreads on the one plain read: track 2 does not agree, the others decide.
    EXPECT_NE(run.output.find("Drive read offset: +48 samples (2 of 3 tracks agree, confidence 10)."), std::string::npos)
        << run.output;
    // The offset is only printed; it is not stored without --store-offset.
    EXPECT_EQ(readText(dir / "sntx_setting.ini").find("ReadOffset=48"), std::string::npos);
    ASSERT_EQ(runCli(dir, "import --reader 0 --find-offset --store-offset").status, 0);
    EXPECT_NE(readText(dir / "sntx_setting.ini").find("ReadOffset=48"), std::string::npos);
    // --store-offset without --find-offset is an option error.
    EXPECT_EQ(runCli(dir, "import --store-offset").status, 2);
}

TEST_F(CliImport, CtrlCDuringALookupCancelsItAndEndsWith130)
{
    testsupport::LoopbackHttpServer server;
    // hold() leaves the request unanswered, so the client stays in the lookup until it is
    // interrupted.
    server.addAnswer(HttpAnswer().hold());
    writeSettings(server.hostAndPort());
    clitest::CliProcess import(dir, "import --reader 0 --cddb");
    ASSERT_TRUE(import.waitForOutput("Receiving query result...", 60000)) << import.output();
    import.signal(SIGINT);
    EXPECT_EQ(import.finish(), 130) << import.output();
    // The held answer is let go only after the client has ended.
    server.release();
}

} // namespace
