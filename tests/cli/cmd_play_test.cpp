#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>

#include "cli/cli_run.h"
#include "support/wave_fixture.h"

// sonatrix-cli play: the mini player on the command line, here on the null
// sink (--null-sink plays in real time, --null-sink=instant at once).
namespace {

using clitest::quoted;
using clitest::runCli;

class CliPlay : public ::testing::Test {
protected:
    std::string file(const std::string& name, std::uint32_t seconds)
    {
        const auto path = dir / name;
        testsupport::writeWaveFile(path, {44100, 2, 16, seconds * 44100});
        return path.string();
    }
    std::string line(const std::string& path, const std::string& time) { return " *** " + path + " ***  " + time; }

    testsupport::TempDir dir;
};

TEST_F(CliPlay, PlaysTheFilesOneAfterTheOtherAndFromTheStartPosition)
{
    const std::string a = file("a.wav", 2);
    const std::string b = file("b.wav", 1);
    clitest::CliRun run = runCli(dir, "play --null-sink=instant " + quoted(a) + " " + quoted(b));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(line(a, "00:00 / 00:03")), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(line(b, "00:00 / 00:02")), std::string::npos) << run.output;

    run = runCli(dir, "play --null-sink=instant --start 2 " + quoted(a));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(line(a, "00:02 / 00:03")), std::string::npos) << run.output;
}

// Keys typed ahead are taken in order: n plays the next file, q stops.
TEST_F(CliPlay, KeysMoveToTheNextFileAndStop)
{
    const std::string a = file("a.wav", 30);
    const std::string b = file("b.wav", 30);
    testsupport::writeFile(dir / "keys", "nq");
    const clitest::CliRun run =
        runCli(dir, "play --null-sink " + quoted(a) + " " + quoted(b) + " < " + quoted((dir / "keys").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(line(b, "00:00 / 00:31")), std::string::npos) << run.output;
}

// The arrow keys move the playback 10 s back and forward through the
// slider's path, never before the start; other escape sequences are no keys.
TEST_F(CliPlay, ArrowKeysSeekTenSecondsBackAndForward)
{
    const std::string a = file("a.wav", 30);
    // Left, Right, PageUp (ignored), Right in the terminal's application mode, Left, q.
    testsupport::writeFile(dir / "keys", "\x1b[D\x1b[C\x1b[5~\x1bOC\x1b[Dq");
    const clitest::CliRun run = runCli(dir, "play --null-sink " + quoted(a) + " < " + quoted((dir / "keys").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    std::size_t at = 0;
    for (const char* time : {"00:00 / 00:31", "00:10 / 00:31", "00:20 / 00:31", "00:10 / 00:31"}) {
        at = run.output.find(line(a, time), at);
        ASSERT_NE(at, std::string::npos) << time << " in order in:\n" << run.output;
        ++at;
    }
    EXPECT_EQ(run.output.find("00:30 / 00:31"), std::string::npos) << run.output;
}

TEST_F(CliPlay, CtrlCStopsWithStatus130)
{
    const std::string a = file("a.wav", 30);
    clitest::CliProcess play(dir, "play --null-sink " + quoted(a) + " < /dev/null");
    ASSERT_TRUE(play.waitForOutput(line(a, "00:00 / 00:31"), 60000)) << play.output();
    play.signal(SIGINT);
    EXPECT_EQ(play.finish(), 130) << play.output();
}

TEST_F(CliPlay, WithoutASoundDeviceItSaysSoAndFails)
{
    const std::string a = file("a.wav", 1);
    // The program gets the test's environment: a sound server that is not there.
    ::setenv("PULSE_SERVER", (dir / "no-server").c_str(), 1);
    const clitest::CliRun run = runCli(dir, "play " + quoted(a) + " < /dev/null");
    ::unsetenv("PULSE_SERVER");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("No sound output device was found, so nothing can be played."), std::string::npos)
        << run.output;
}

TEST_F(CliPlay, BadArgumentsPointToTheUsage)
{
    for (const std::string args : {"play", "play --start", "play --start x a.wav", "play --loud a.wav"}) {
        const clitest::CliRun run = runCli(dir, args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.output.rfind("sonatrix-cli play: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("Run 'sonatrix-cli play --help' for the usage."), std::string::npos) << run.output;
    }
    const clitest::CliRun none = runCli(dir, "play --null-sink=instant " + quoted((dir / "missing.wav").string()));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("Can't open file"), std::string::npos) << none.output;
}

} // namespace
