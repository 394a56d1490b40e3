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

    i.reader = 1;
    i.secure = false;
    i.tempDir = "/music/";
    app::keepImportSettings(i, s);
    EXPECT_EQ(s.cdReader, 1);
    EXPECT_EQ(s.secureRip, 0);
    EXPECT_EQ(s.tempDir, "/music/");
}

} // namespace
