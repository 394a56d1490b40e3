#include "app/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/burn_settings_io.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    app::AppPaths paths = makePaths();

    app::AppPaths makePaths() const
    {
        app::AppPaths p;
        p.programDir = dir / "bin";
        p.dataDir = dir / "share";
        p.configDir = dir / "config";
        p.tempDir = dir / "cache" / "sonatrix" / "Temp";
        return p;
    }

    app::Settings loadText(const std::string& text)
    {
        base::IniProfile profile;
        profile.parse(text);
        return app::loadSettings(profile, paths);
    }
};

TEST_F(SettingsTest, MissingFileGivesTheDefaultsAndCreatesTheTempFolder)
{
    app::Settings s = app::loadSettings(paths);

    EXPECT_TRUE(fs::is_directory(paths.tempDir));
    EXPECT_EQ(s.tempDir, paths.tempDir.string() + "/");
    EXPECT_EQ(s.language, (dir / "share" / "Language" / "lang_eng.ini").string());
    EXPECT_EQ(s.skin, (dir / "share" / "Skins" / "marble.ini").string());
    EXPECT_EQ(s.helpFile, (dir / "share" / "Help" / "lang_eng").string());
    EXPECT_EQ(s.cddbServer, "gnudb.gnudb.org");
    EXPECT_EQ(s.queryScript, "/~cddb/cddb.cgi");
    EXPECT_EQ(s.email, "user@localhost");
    EXPECT_EQ(s.musicBrainzServer, app::kDefaultMusicBrainzServer); // a default only: tests reach loopback servers
    EXPECT_EQ(s.albumTitle, "Sonatrix Audio CD");
    EXPECT_EQ(s.albumArtist, "Sonatrix");
    EXPECT_EQ(s.replaceString, "_");
    EXPECT_EQ(s.normalizeRatio, 97);
    EXPECT_EQ(s.burnSpeed, 2);
    EXPECT_EQ(s.retryTimes, 5);
    EXPECT_EQ(s.mp3DecoderWatchDog, 409600);
    EXPECT_EQ(s.backgroundColor, 0xE7FFE7);
    EXPECT_EQ(s.proxyPort, 80);
    EXPECT_EQ(s.titleWidth, 150);
    EXPECT_EQ(s.locationWidth, 250);
    EXPECT_EQ(s.playerX, 500);
    EXPECT_EQ(s.playerY, 370);
    EXPECT_EQ(s.splitX, 255);
    EXPECT_EQ(s, app::defaultSettings(paths));
}

TEST_F(SettingsTest, LowerBounds)
{
    struct Case {
        const char* retry;
        int retryTimes;
        const char* watchDog;
        int mp3DecoderWatchDog;
    };
    for (const Case& c : {Case{"0", 5, "1000", 409600}, Case{"-3", 5, "409599", 409600},
                          Case{"many", 5, "lots", 409600}, Case{"1", 1, "409600", 409600},
                          Case{"12", 12, "500000", 500000}}) {
        app::Settings s = loadText(std::string("[MISC]\nRetryTimes=") + c.retry + "\nMP3DecoderWatchDog=" + c.watchDog);
        EXPECT_EQ(s.retryTimes, c.retryTimes) << c.retry;
        EXPECT_EQ(s.mp3DecoderWatchDog, c.mp3DecoderWatchDog) << c.watchDog;
    }
}

TEST_F(SettingsTest, NormalisationPercentagesAreKeptWithinLimits)
{
    struct Case {
        const char* text;
        int ratio, min, max;
    };
    const Case cases[] = {
        {"normalizeRatio=97\nminRatio=90\nmaxRatio=99", 97, 90, 99},
        {"normalizeRatio=2147483647\nminRatio=-5\nmaxRatio=0", 100, 1, 1},  // no overflow, no zero gain
        {"normalizeRatio=0\nminRatio=95\nmaxRatio=80", 1, 80, 80},          // the band never inside out
        {"normalizeRatio=100\nminRatio=1\nmaxRatio=101", 100, 1, 100},
    };
    for (const Case& c : cases) {
        const app::Settings s = loadText(std::string("[GENERAL]\n") + c.text + "\n");
        EXPECT_EQ(s.normalizeRatio, c.ratio) << c.text;
        EXPECT_EQ(s.minRatio, c.min) << c.text;
        EXPECT_EQ(s.maxRatio, c.max) << c.text;
    }
}

TEST_F(SettingsTest, PlayerVolumeIsAPercentage)
{
    EXPECT_EQ(app::defaultSettings(paths).playerVolume, 100);
    for (const auto& [text, volume] : {std::pair{"35", 35}, std::pair{"0", 0}, std::pair{"-4", 0}, std::pair{"250", 100}})
        EXPECT_EQ(loadText(std::string("[Player]\nVolume=") + text + "\n").playerVolume, volume) << text;
}

TEST_F(SettingsTest, ABurnKeepsItsSettingsPageChoicesButNotTheCdTextSwitch)
{
    app::Settings settings = app::defaultSettings(paths);
    settings.writeCdText = 0;
    burn::BurnSettings used = app::burnSettingsFrom(settings);
    used.writeCdText = true;
    used.simulate = true;
    used.normalize.normalize = false;
    used.burnSpeed = 3;
    used.verify = true;
    app::keepBurnSettings(used, settings);
    EXPECT_EQ(settings.writeCdText, 0);
    EXPECT_EQ(settings.simulate, 1);
    EXPECT_EQ(settings.normalize, 0);
    EXPECT_EQ(settings.burnSpeed, 3);
    EXPECT_EQ(settings.verify, 1);

    // The exact-length box is a settings page choice too.
    used.exactLength = true;
    app::keepBurnSettings(used, settings);
    EXPECT_EQ(settings.exactLength, 1);
}

TEST_F(SettingsTest, TheAlbumSettingsReachTheBurn)
{
    const app::Settings s = loadText("[GENERAL]\nExactLength=1\nResampler=soxr\nNormalizeMode=2\nLoudnessTarget=-23\n");
    const burn::BurnSettings b = app::burnSettingsFrom(s);
    EXPECT_TRUE(b.exactLength);
    EXPECT_EQ(b.resampler, audio::ResamplerKind::Soxr);
    EXPECT_EQ(b.normalizeMode, audio::NormalizeMode::AlbumLoudness);
    EXPECT_EQ(b.loudnessTarget, -23);

    const burn::BurnSettings defaults = app::burnSettingsFrom(app::defaultSettings(paths));
    EXPECT_FALSE(defaults.exactLength);
    EXPECT_EQ(defaults.resampler, audio::ResamplerKind::Linear);
    EXPECT_EQ(defaults.normalizeMode, audio::NormalizeMode::Peak);
    EXPECT_EQ(defaults.loudnessTarget, -18);
}

TEST_F(SettingsTest, SectionsCompareWithoutCaseAndNonNumbersReadAsZero)
{
    // "SplitX" is a "Misc" key and "bWriteCDText" a "MISC" one: both come from [misc].
    app::Settings s = loadText("[misc]\nbWriteCDText=1\nAlbumTitle=  Summer  \nSplitX=300\n"
                               "[general]\nburnspeed=fast\nnormalizeRatio=85%\n"
                               "[window]\nWIDTH=800\n");
    EXPECT_EQ(s.writeCdText, 1);
    EXPECT_EQ(s.albumTitle, "Summer");
    EXPECT_EQ(s.burnSpeed, 0);
    EXPECT_EQ(s.normalizeRatio, 85);
    EXPECT_EQ(s.splitX, 300);
    EXPECT_EQ(s.windowWidth, 800);
}

TEST_F(SettingsTest, ChoicesOutsideTheirRangeCountAsZero)
{
    app::Settings s = loadText("[GENERAL]\ndriver=3\nBurnSpeed=6\n");
    EXPECT_EQ(s.driver, 3);
    EXPECT_EQ(s.driverChoice(), 0);
    EXPECT_EQ(s.burnSpeedIndex(), 0);
    s = loadText("[GENERAL]\ndriver=2\nBurnSpeed=5\n");
    EXPECT_EQ(s.driverChoice(), 2);
    EXPECT_EQ(s.burnSpeedIndex(), 5);
}

TEST_F(SettingsTest, TextsAreCutButPathsAreNot)
{
    const std::string longText(300, 'a');
    const std::string longPath = "/music/" + std::string(400, 'p');
    app::Settings s = loadText("[MISC]\nAlbumTitle=" + longText + "\nAlbumArtist=" + std::string(258, 'b') + "\xC3\xA9"
                               + "\n[GENERAL]\nSourcePath=" + longPath + "\n");
    EXPECT_EQ(s.albumTitle, std::string(259, 'a'));
    EXPECT_EQ(s.albumArtist, std::string(258, 'b')); // a two-byte character is not split
    EXPECT_EQ(s.sourcePath, longPath);
}

TEST_F(SettingsTest, RoundTrip)
{
    app::Settings s = app::defaultSettings(paths);
    int n = 1;
    for (int* field : {&s.recorder, &s.driver, &s.normalizeAdvance, &s.normalizeRatio, &s.maxRatio, &s.minRatio,
                       &s.burnSpeed, &s.normalize, &s.simulate, &s.cdReader, &s.backgroundColor, &s.textColor,
                       &s.songNameColor, &s.timeColor, &s.burnProof, &s.checkBufferCapacity, &s.listFile,
                       &s.forceCdText, &s.writeCdText, &s.useProxy, &s.proxyPort, &s.cdRomType, &s.cdPlayerIni,
                       &s.windowMaximized, &s.windowX, &s.windowY, &s.windowWidth, &s.windowHeight, &s.titleWidth,
                       &s.artistWidth, &s.albumWidth, &s.lengthWidth, &s.locationWidth, &s.playerX, &s.playerY,
                       &s.splitX, &s.searchPanel, &s.useAspiManager})
        *field = 1000 + n++;
    s.mp3DecoderWatchDog = 600000;
    s.normalizeRatio = 95; // percentages stay within 1 … 100
    s.minRatio = 85;
    s.maxRatio = 98;
    s.windowX = -20; // a window partly off the left edge
    s.playerVolume = 40;
    s.sourcePath = "/home/me/Music/Ünïcode folder";
    s.layoutFolder = "/home/me/Playlists";
    s.replaceString = "-";
    s.language = "/opt/lang_deu.ini";
    s.skin = "/opt/skin.ini";
    s.albumTitle = "Title with = sign";
    s.albumArtist = "Artist";
    s.cddbServer = "cddb.example.org";
    s.queryScript = "/cgi/cddb";
    s.email = "me@example.org";
    s.proxyServer = "proxy.local";
    s.musicBrainzServer = "http://127.0.0.1:5000";
    s.tempDir = (dir / "elsewhere").string() + "/";

    ASSERT_TRUE(app::saveSettings(s, paths));
    EXPECT_EQ(app::loadSettings(paths), s);
}

TEST_F(SettingsTest, SaveWritesInItsOrderAndNeverWritesRetryTimesOrHelpFile)
{
    app::Settings s = app::defaultSettings(paths);
    s.retryTimes = 9;
    s.helpFile = "/elsewhere/help.chm";
    ASSERT_TRUE(app::saveSettings(s, paths));

    base::IniProfile saved(paths.settingsFile());
    EXPECT_EQ(saved.sectionNames(), (std::vector<std::string>{"GENERAL", "CDDB", "Reader", "MISC", "Window", "Player"}));
    EXPECT_EQ(saved.keyNames("GENERAL"),
              (std::vector<std::string>{"recorder", "driver", "bNormalize", "normalizeRatio", "maxRatio", "minRatio",
                                        "BurnSpeed", "NormalizeAdvance", "bSimulate", "SourcePath", "nCDReader",
                                        "replaceStr1", "LayoutPath", "bVerify", "ExactLength", "Resampler",
                                        "NormalizeMode", "LoudnessTarget"}));
    EXPECT_EQ(saved.keyNames("CDDB"),
              (std::vector<std::string>{"Server", "QueryScript", "bProxy", "ProxyPort", "ProxyServer", "Email",
                                        "MusicBrainzServer", "AccurateRipServer"}));
    EXPECT_EQ(saved.keyNames("Reader"),
              (std::vector<std::string>{"CDRomType", "CDPlayerINI", "TempDir", "SecureRip", "ReadCacheKB", "UseC2",
                                        "ReadOffset", "ExtractFormat"}));
    // "Misc" and "MISC" are one section.
    EXPECT_EQ(saved.keyNames("MISC"),
              (std::vector<std::string>{"Language", "Skin", "BackgroundColor", "textColor", "songNameColor",
                                        "timeColor", "MP3DecoderWatchDog", "SplitX", "SearchPanel", "UseASPIManager",
                                        "BurnProof", "CheckBufferCapacity", "ListFile", "bWriteCDText", "ForceCDText",
                                        "AlbumTitle", "AlbumArtist", "SearchFolder"}));
    EXPECT_EQ(saved.keyNames("Window"),
              (std::vector<std::string>{"bMaximized", "x", "y", "width", "height", "TitleWidth", "ArtistWidth",
                                        "AlbumWidth", "LengthWidth", "LocationWidth"}));
    EXPECT_EQ(saved.keyNames("Player"), (std::vector<std::string>{"x", "y", "Volume"}));
    EXPECT_EQ(saved.readString("MISC", "BackgroundColor"), "15204327");
}

TEST_F(SettingsTest, SaveKeepsHandWrittenLines)
{
    fs::create_directories(paths.configDir);
    testsupport::writeFile(paths.settingsFile(), "; my settings\n[misc]\nRetryTimes=0\nMyOwnKey=kept\n"
                                                 "[Extra]\nanswer=42\n");
    app::Settings s = app::loadSettings(paths);
    EXPECT_EQ(s.retryTimes, 5);
    s.burnProof = 1;
    ASSERT_TRUE(app::saveSettings(s, paths));

    base::IniProfile saved(paths.settingsFile());
    EXPECT_EQ(saved.readString("MISC", "RetryTimes"), "0");
    EXPECT_EQ(saved.readString("MISC", "MyOwnKey"), "kept");
    EXPECT_EQ(saved.readString("Extra", "answer"), "42");
    EXPECT_EQ(saved.readString("misc", "BurnProof"), "1");
    EXPECT_FALSE(saved.hasKey("MISC", "HelpFile"));
    EXPECT_EQ(saved.sectionNames().front(), "misc"); // the file's own spelling stays
    EXPECT_EQ(testsupport::readFile(paths.settingsFile()).rfind("; my settings\n", 0), 0u);
}

TEST_F(SettingsTest, AValueWithALineBreakCannotAddKeys)
{
    app::Settings s = app::defaultSettings(paths);
    s.albumTitle = "Title\n[GENERAL]\nrecorder=7";
    ASSERT_TRUE(app::saveSettings(s, paths));
    app::Settings back = app::loadSettings(paths);
    EXPECT_EQ(back.recorder, 0);
    EXPECT_EQ(back.albumTitle, "Title [GENERAL] recorder=7");
}

} // namespace
