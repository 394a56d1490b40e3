#pragma once
#include <QString>
#include <QStringList>

#include <filesystem>

namespace ui {

// What "sonatrix [--config-dir DIR] [FILE...]" asks for: the settings folder
// and the files to take into the layout at start (a playlist given alone
// opens as the layout), or a text to print instead of starting (--help,
// --version, a wrong option) with the exit status.
struct StartArguments {
    bool start = true;
    int status = 0;
    QString message; // when not start: for standard output (status 0) or standard error
    std::filesystem::path configDir;
    QStringList files; // absolute paths, in order
};

// arguments as QCoreApplication::arguments() gives them (the program first,
// Qt's own options already taken out); configDirDefault is the folder when
// --config-dir is not given (the environment's, read once at start).
StartArguments parseStartArguments(const QStringList& arguments, const std::filesystem::path& configDirDefault = {});

} // namespace ui
