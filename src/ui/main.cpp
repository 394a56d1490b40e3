#include <QApplication>

#include <cstring>
#include <filesystem>

#include "app/app_paths.h"
#include "app/language_files.h"
#include "app/recorder_session.h"
#include "app/settings.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"

namespace {

// The value of "--config-dir DIR" or "--config-dir=DIR"; empty when absent.
std::filesystem::path configDirOption(int argc, char** argv)
{
    constexpr const char* kOption = "--config-dir";
    const std::size_t length = std::strlen(kOption);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kOption) == 0 && i + 1 < argc)
            return argv[i + 1];
        if (std::strncmp(argv[i], kOption, length) == 0 && argv[i][length] == '=')
            return argv[i] + length + 1;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Sonatrix");

    const app::AppPaths paths = app::currentAppPaths(configDirOption(argc, argv));
    app::ensureConfigDir(paths);
    const bool firstStart = !std::filesystem::exists(paths.settingsFile());
    app::Settings settings = app::loadSettings(paths);
    // Without an optical writer a new installation starts on the virtual
    // image recorder; the main window sets the recorder up from the settings.
    app::chooseStartRecorder(paths, settings, firstStart);
    const base::TextLookup texts = app::makeTextLookup(settings, paths);

    ui::QtPrompter prompter;
    ui::MainWindow window(settings, paths, texts, prompter);
    prompter.setParent(&window);
    window.show();
    return application.exec();
}
