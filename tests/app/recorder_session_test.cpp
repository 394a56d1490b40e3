#include "app/recorder_session.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/first_start_recorder.h"
#include "support/temp_dir.h"

namespace {

TEST(StartRecorder, FirstStartWithoutAWriterSelectsTheVirtualRecorderWithCdText)
{
    if (app::systemHasOpticalWriter())
        GTEST_SKIP() << "this machine has an optical writer";
    testsupport::TempDir dir;
    app::AppPaths paths;
    paths.programDir = dir / "bin";
    paths.configDir = dir / "config";
    paths.tempDir = dir / "Temp";
    app::Settings settings = app::loadSettings(paths);

    const app::FirstStartChoice choice = app::chooseStartRecorder(paths, settings, true);

    EXPECT_TRUE(choice.virtualRecorder);
    EXPECT_TRUE(std::filesystem::exists(paths.virtualDriveFile()));
    const app::Settings saved = app::loadSettings(paths);
    EXPECT_EQ(saved.useAspiManager, 1);
    EXPECT_EQ(saved.forceCdText, 1);

    // A later start leaves the choices alone.
    app::Settings later = saved;
    later.forceCdText = 0;
    EXPECT_FALSE(app::chooseStartRecorder(paths, later, false).virtualRecorder);
    EXPECT_EQ(later.forceCdText, 0);
}

} // namespace
