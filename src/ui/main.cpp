#include <QApplication>
#include <QMessageBox>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/startup.h"
#include "ui/language_change.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"
#include "ui/qt_translations.h"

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
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName("Sonatrix");

    std::string error;
    const std::unique_ptr<app::Application> application = app::startUp(configDirOption(argc, argv), error);
    if (!application) {
        QMessageBox::critical(nullptr, "Sonatrix", QString::fromStdString(error));
        return 1;
    }

    ui::QtTranslations qtTranslations(application->texts());
    ui::LanguageChangeBridge languageChange(application->texts());
    ui::QtPrompter prompter;
    ui::MainWindow window(application->settings(), application->paths(), application->texts(), prompter);
    prompter.setParent(&window);
    window.show();
    return qtApplication.exec();
}
