#include "app/import_settings_io.h"

#include <gtest/gtest.h>

namespace {

TEST(ImportSettingsIo, TheImportReadsItsSettingsAndKeepsTheDialogsChoices)
{
    app::AppPaths paths;
    paths.configDir = "/config";
    paths.tempDir = "/cache/Temp";
    app::Settings s;
    s.cdReader = 2;
    s.cdPlayerIni = 0;
    s.cddbServer = "cddb.example.org";
    s.useProxy = 1;
    s.proxyPort = 3128;
    s.secureRip = 1;
    s.tempDir = "/music//";
    s.replaceString = "-";

    cdimport::ImportSettings i = app::importSettingsFrom(s, paths);
    EXPECT_EQ(i.reader, 2);
    EXPECT_FALSE(i.useCdPlayerDatabase);
    EXPECT_EQ(i.cdPlayerDatabase, "/config/Cdplayer.ini");
    EXPECT_EQ(i.cddbServer, "cddb.example.org");
    EXPECT_TRUE(i.useProxy);
    EXPECT_EQ(i.proxyPort, 3128);
    EXPECT_TRUE(i.secure);
    EXPECT_EQ(i.tempDir, "/music//");
    EXPECT_EQ(i.replaceString, "-");

    s.tempDir.clear(); // never the root of the file system
    EXPECT_EQ(app::importSettingsFrom(s, paths).tempDir, "/cache/Temp");

    // The reader's cache, offset and format; an offset beyond ±3,000 samples
    // is taken at its limit, an unknown format as WAVE.
    EXPECT_EQ(i.readCacheKilobytes, 4096);
    EXPECT_EQ(i.accurateRipServer, cdimport::kDefaultAccurateRipServer);
    s.readCacheKB = 0;
    s.readOffset = 9999;
    s.extractFormat = "flac";
    s.useC2 = 1;
    cdimport::ImportSettings reader = app::importSettingsFrom(s, paths);
    EXPECT_EQ(reader.readCacheKilobytes, 0);
    EXPECT_EQ(reader.readOffset, 3000);
    EXPECT_EQ(reader.format, cdimport::TrackFormat::Flac);
    EXPECT_TRUE(reader.useC2);
    s.readOffset = -48;
    s.extractFormat = "ogg";
    EXPECT_EQ(app::importSettingsFrom(s, paths).readOffset, -48);
    EXPECT_EQ(app::importSettingsFrom(s, paths).format, cdimport::TrackFormat::Wave);

    i.reader = 1;
    i.secure = false;
    i.tempDir = "/music/";
    i.format = cdimport::TrackFormat::Flac;
    app::keepImportSettings(i, s);
    EXPECT_EQ(s.extractFormat, "flac");
    EXPECT_EQ(s.cdReader, 1);
    EXPECT_EQ(s.secureRip, 0);
    EXPECT_EQ(s.tempDir, "/music/");
}

} // namespace
