#include "ui/start_arguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace ui {

StartArguments parseStartArguments(const QStringList& arguments, const std::filesystem::path& configDirDefault)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sonatrix burns audio CDs from MP3, FLAC, Ogg Vorbis, Opus, AIFF and WAVE files."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("The folder of the settings and the other writable files."),
                                       QStringLiteral("DIR"));
    parser.addOption(configDir);
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Audio files to add to the CD layout, or a playlist (.m3u, .m3u8, .pls) to open."),
        QStringLiteral("[FILE...]"));

    StartArguments result;
    if (!parser.parse(arguments)) {
        result.start = false;
        result.status = 2;
        result.message = parser.errorText() + QStringLiteral("\n");
        return result;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        result.start = false;
        result.message = parser.isSet(help) ? parser.helpText()
                                            : QCoreApplication::applicationName() + QStringLiteral(" ")
                                                  + QCoreApplication::applicationVersion() + QStringLiteral("\n");
        return result;
    }
    result.configDir = parser.isSet(configDir) ? std::filesystem::path(parser.value(configDir).toStdString())
                                               : configDirDefault;
    for (const QString& file : parser.positionalArguments())
        result.files << QFileInfo(file).absoluteFilePath();
    return result;
}

} // namespace ui
