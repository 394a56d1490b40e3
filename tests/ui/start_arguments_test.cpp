/*
 * Tests parseStartArguments with argument lists like the ones the program receives. Files become
 * absolute paths in their given order. The config directory comes from the option or from the
 * supplied default. Help, version and bad options stop start-up with an exit status and a message.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "ui/start_arguments.h"

// "sonatrix [--config-dir DIR] [FILE...]": what the desktop's "Open with"
// and a terminal hand the program.
namespace ui {
namespace {

StartArguments parse(QStringList arguments)
{
    // The parser expects the program name first, as in argv, so each case lists only what follows
    // it.
    arguments.prepend(QStringLiteral("sonatrix"));
    return parseStartArguments(arguments);
}

QString absolute(const QString& path)
{
    return QDir::current().absoluteFilePath(path);
}

TEST(StartArguments, FilesBecomeAbsolutePathsInOrderAndTheConfigDirIsTaken)
{
    // Relative files resolve against the current directory while absolute ones stay as given; "--"
    // ends the options, so "-odd.wav" is taken as a file; --config-dir is accepted with a separate
    // value and with "=".
    const struct {
        QStringList arguments;
        std::string configDir;
        QStringList files;
    } cases[] = {
        {{}, "", {}},
        {{"b.wav", "sub/a.mp3", "/music/c.flac"}, "", {absolute("b.wav"), absolute("sub/a.mp3"), "/music/c.flac"}},
        {{"--config-dir", "/conf", "/lists/mix.m3u"}, "/conf", {"/lists/mix.m3u"}},
        {{"--config-dir=/conf", "x.pls"}, "/conf", {absolute("x.pls")}},
        {{"--", "-odd.wav"}, "", {absolute("-odd.wav")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StartArguments parsed = parse(c.arguments);
        EXPECT_TRUE(parsed.start);
        EXPECT_EQ(parsed.configDir.string(), c.configDir);
        EXPECT_EQ(parsed.files, c.files);
    }
}

// The environment's folder, read at start, counts unless --config-dir names another.
TEST(StartArguments, TheConfigDirDefaultsToTheGivenFolder)
{
    const QStringList program{QStringLiteral("sonatrix")};
    // The second argument is the default folder; a --config-dir option replaces it.
    EXPECT_EQ(parseStartArguments(program, "/from-env").configDir, "/from-env");
    EXPECT_EQ(parseStartArguments(program + QStringList{"--config-dir", "/conf"}, "/from-env").configDir, "/conf");
}

TEST(StartArguments, HelpVersionAndWrongOptionsEndBeforeTheWindow)
{
    const StartArguments help = parse({"--help"});
    EXPECT_FALSE(help.start);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.message.contains("--config-dir <DIR>")) << help.message.toStdString();
    EXPECT_TRUE(help.message.contains("[FILE...]")) << help.message.toStdString();

    const StartArguments version = parse({"--version"});
    EXPECT_FALSE(version.start);
    EXPECT_EQ(version.status, 0);

    // "--config-dir" with no value after it is refused with status 2, like an unknown option.
    for (const QStringList& wrong : {QStringList{"--loud"}, QStringList{"--config-dir"}}) {
        SCOPED_TRACE(wrong.join(' ').toStdString());
        const StartArguments refused = parse(wrong);
        EXPECT_FALSE(refused.start);
        EXPECT_EQ(refused.status, 2);
        // mid(2) drops the leading dashes, so the message must name "loud" or "config-dir".
        EXPECT_TRUE(refused.message.contains(wrong.front().mid(2))) << refused.message.toStdString();
    }
}

} // namespace
} // namespace ui
