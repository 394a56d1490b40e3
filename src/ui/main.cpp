/*
 * Starts the program. It sets the Qt application's name, version and icon, then parses the command
 * line, which may end the run with just a message and a status. Otherwise app::startUp loads the
 * application, and the translations, language bridge, prompter and main window are built on its
 * texts and settings. Files named on the command line go to the window as a drop before the event
 * loop runs.
 */
#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <memory>
#include <string>

#include "app/startup.h"
#include "base/writable_dirs.h"
#include "import/client_identity.h"
#include "ui/language_change.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"
#include "ui/qt_translations.h"
#include "ui/start_arguments.h"

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName("Sonatrix");
    QApplication::setApplicationVersion(QString::fromStdString(cdimport::clientVersion()));
    // The installed icon, and the desktop entry's name by which the desktop
    // finds it for the windows too.
    QApplication::setWindowIcon(QIcon::fromTheme("sonatrix"));
    QGuiApplication::setDesktopFileName("sonatrix");

    const ui::StartArguments arguments =
        ui::parseStartArguments(QApplication::arguments(), base::configDirFromEnvironment());
    // A run that should not start prints its message to stdout when the status is 0 and to stderr
    // otherwise, then returns that status.
    if (!arguments.start) {
        std::fputs(arguments.message.toLocal8Bit().constData(), arguments.status == 0 ? stdout : stderr);
        return arguments.status;
    }

    std::string error;
    const std::unique_ptr<app::Application> application = app::startUp(arguments.configDir, error);
    // A failed start-up has only its error text to show, in a box with no parent window.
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
    // Files given on the command line ("Open with Sonatrix") arrive as a drop would.
    if (!arguments.files.isEmpty())
        window.dropFiles(arguments.files);
    return qtApplication.exec();
}
