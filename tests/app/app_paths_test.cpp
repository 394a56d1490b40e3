#include "app/app_paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(AppPaths, WritableProgramDirectoryHoldsTheWritableFiles)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "bin");
    app::AppPaths p = app::resolveAppPaths(dir / "bin", {}, app::Environment{});
    EXPECT_EQ(p.configDir, dir / "bin");
    EXPECT_EQ(p.tempDir, dir / "bin" / "Temp");
    EXPECT_EQ(p.settingsFile(), dir / "bin" / "sntx_setting.ini");
    EXPECT_EQ(p.deviceFile(), dir / "bin" / "device.txt");
    EXPECT_EQ(p.cdPlayerDatabase(), dir / "bin" / "Cdplayer.ini");
    EXPECT_EQ(p.virtualDriveFile(), dir / "bin" / "vdrive.ini");
}

TEST(AppPaths, UnwritableProgramDirectoryUsesTheXdgDirectories)
{
    testsupport::TempDir dir;
    const fs::path programDir = dir / "no-such-dir"; // cannot be written
    app::Environment env;
    env.home = (dir / "home").string();

    app::AppPaths p = app::resolveAppPaths(programDir, {}, env);
    EXPECT_EQ(p.configDir, dir / "home" / ".config" / "sonatrix");
    EXPECT_EQ(p.tempDir, dir / "home" / ".cache" / "sonatrix" / "Temp");

    env.xdgConfigHome = (dir / "xdg-config").string();
    env.xdgCacheHome = (dir / "xdg-cache").string();
    p = app::resolveAppPaths(programDir, {}, env);
    EXPECT_EQ(p.configDir, dir / "xdg-config" / "sonatrix");
    EXPECT_EQ(p.tempDir, dir / "xdg-cache" / "sonatrix" / "Temp");

    env.xdgConfigHome = "relative/config"; // not absolute: ignored
    p = app::resolveAppPaths(programDir, {}, env);
    EXPECT_EQ(p.configDir, dir / "home" / ".config" / "sonatrix");
}

TEST(AppPaths, OptionWinsOverEnvironmentWhichWinsOverTheRules)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "bin");
    app::Environment env;
    env.configDirOverride = (dir / "from-env").string();

    app::AppPaths p = app::resolveAppPaths(dir / "bin", {}, env);
    EXPECT_EQ(p.configDir, dir / "from-env");
    EXPECT_EQ(p.tempDir, dir / "from-env" / "Temp");

    p = app::resolveAppPaths(dir / "bin", dir / "from-option", env);
    EXPECT_EQ(p.configDir, dir / "from-option");
    EXPECT_EQ(p.tempDir, dir / "from-option" / "Temp");

    p = app::resolveAppPaths(dir / "bin", "relative/conf", env);
    EXPECT_TRUE(p.configDir.is_absolute());
    EXPECT_EQ(p.configDir, (fs::current_path() / "relative/conf").lexically_normal());
}

TEST(AppPaths, DataBesideTheExecutableOrInTheShareDirectory)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "share" / "sonatrix" / "Language");
    EXPECT_EQ(app::resolveAppPaths(dir / "bin", {}, {}).dataDir, dir / "share" / "sonatrix");

    fs::create_directories(dir / "bin" / "Language");
    app::AppPaths p = app::resolveAppPaths(dir / "bin", {}, {});
    EXPECT_EQ(p.dataDir, dir / "bin");
    EXPECT_EQ(p.languageDir(), dir / "bin" / "Language");
}

TEST(AppPaths, EnsureConfigDirCreatesMissingParents)
{
    testsupport::TempDir dir;
    app::AppPaths p = app::resolveAppPaths(dir / "bin", dir / "a" / "b", {});
    EXPECT_TRUE(app::ensureConfigDir(p));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
}

} // namespace
