/*
 * Checks how the arguments of the program become an outcome, a disc, an exit status and a message,
 * mostly through one table of command lines. Parsing keeps the disc argument as it was typed;
 * turning it into a path is a separate step, pathFromArgument, with a test of its own. The
 * remaining tests hold the help and version texts to what a user or a script may look for in them.
 */
#include "QtPrinters.h"
#include "window/AppInfo.h"
#include "window/CommandLine.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Outcome = CommandLine::Outcome;

TEST(CommandLine, ParsesEachKindOfCommandLine)
{
    struct Row {
        QStringList arguments;
        Outcome outcome;
        // Empty unless the outcome is Run with a disc given: beside --help a path is dropped.
        std::optional<QString> disc;
        int exitStatus;
        // Only the beginning is compared, so a row may stop early where the rest of the wording
        // does not matter.
        const char *messageStart;
    };
    // The arguments come without the program's name. After "--" whatever follows is a disc, even
    // "--help", and a lone "-" is one as well. In a group of short letters the first unknown one
    // is named: "-hx" fails at x, as h is known. The hint about "--" comes with "-hx" but not with
    // "-x".
    const Row rows[] = {
        {{}, Outcome::Run, std::nullopt, 0, ""},
        {{"--help"}, Outcome::Help, std::nullopt, 0, "Usage: lumbrel "},
        {{"-h"}, Outcome::Help, std::nullopt, 0, "Usage: lumbrel "},
        {{"/media/disc", "--help"}, Outcome::Help, std::nullopt, 0, "Usage: lumbrel "},
        {{"--version"}, Outcome::Version, std::nullopt, 0, "Lumbrel "},
        {{"-v"}, Outcome::Version, std::nullopt, 0, "Lumbrel "},
        {{"/dev/sr1"}, Outcome::Run, QStringLiteral("/dev/sr1"), 0, ""},
        {{"file:///media/My%20Disc"}, Outcome::Run, QStringLiteral("file:///media/My%20Disc"), 0, ""},
        {{"映画/ディスク.iso"}, Outcome::Run, QStringLiteral("映画/ディスク.iso"), 0, ""},
        {{"--", "-odd-name"}, Outcome::Run, QStringLiteral("-odd-name"), 0, ""},
        {{"--", "--help"}, Outcome::Run, QStringLiteral("--help"), 0, ""},
        {{"-"}, Outcome::Run, QStringLiteral("-"), 0, ""},
        {{"--fullscreen"}, Outcome::Error, std::nullopt, 2, "lumbrel: unrecognized option '--fullscreen'\n"},
        {{"--fullscreen=yes"}, Outcome::Error, std::nullopt, 2, "lumbrel: unrecognized option '--fullscreen=yes'\n"},
        {{"-x"}, Outcome::Error, std::nullopt, 2, "lumbrel: invalid option -- 'x'\n"},
        {{"-hx"}, Outcome::Error, std::nullopt, 2, "lumbrel: invalid option -- 'x' (a disc named '-hx' needs '--' before it)\n"},
        {{"-odd-name"}, Outcome::Error, std::nullopt, 2,
         "lumbrel: invalid option -- 'o' (a disc named '-odd-name' needs '--' before it)\n"},
        {{"-style", "fusion"}, Outcome::Error, std::nullopt, 2, "lumbrel: invalid option -- 's'"},
        {{"--help-all"}, Outcome::Error, std::nullopt, 2, "lumbrel: unrecognized option '--help-all'\n"},
        {{"a.iso", "--bogus", "--", "--also"}, Outcome::Error, std::nullopt, 2, "lumbrel: unrecognized option '--bogus'\n"},
        {{"--help=all"}, Outcome::Error, std::nullopt, 2, "lumbrel: Unexpected value after '--help'"},
        {{"a.iso", "b.iso"}, Outcome::Error, std::nullopt, 2, "lumbrel: more than one disc given: 'a.iso' and 'b.iso'\n"},
        {{"--", "a.iso", "-b"}, Outcome::Error, std::nullopt, 2, "lumbrel: more than one disc given"},
    };
    for (const Row &row : rows) {
        const CommandLine line = CommandLine::parse(row.arguments);
        const std::string context = row.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.outcome(), row.outcome) << context;
        EXPECT_EQ(line.disc(), row.disc) << context;
        EXPECT_EQ(line.exitStatus(), row.exitStatus) << context;
        const QString message = line.message();
        // A run has nothing to say, so the checks on the text below do not apply to it.
        if (row.outcome == Outcome::Run) {
            EXPECT_TRUE(message.isEmpty()) << context;
            continue;
        }
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(row.messageStart))) << context << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith(QLatin1Char('\n'))) << context;
        // A wrong command line tells the reason on one line and where to read
        // more on the next, not the whole help.
        if (row.outcome == Outcome::Error) {
            // Trimmed first, because the final line break would otherwise add an empty third entry
            // to the split.
            const QStringList lines = message.trimmed().split(QLatin1Char('\n'));
            // An ASSERT, since lines[1] is read next; if it fails, the rows after this one are not
            // run.
            ASSERT_EQ(lines.size(), 2) << context << ": " << message.toStdString();
            EXPECT_EQ(lines[1], QStringLiteral("Try 'lumbrel --help' for more information.")) << context;
        }
    }
}

TEST(CommandLine, HelpNamesTheOptionsTheDiscAndTheVideoOutputVariable)
{
    const QString help = CommandLine::helpText();
    for (const char *part : {"--help", "--version", "DISC", "ISO image", "file://", "LUMBREL_VIDEO_OUTPUT=auto|gl|x11"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    // Split at the line breaks, so the 80 characters are counted without them and the text fits a
    // terminal of the usual width.
    for (const QString &line : help.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}

TEST(CommandLine, VersionStartsWithTheProgramsVersion)
{
    const QString version = CommandLine::versionText();
    // The line break belongs to the expected start: without it a longer number that merely begins
    // with this version would pass too.
    EXPECT_TRUE(version.startsWith(QStringLiteral("Lumbrel ") + AppInfo::fileVersion() + QLatin1Char('\n'))) << version.toStdString();
    EXPECT_TRUE(version.contains(QStringLiteral("GPL version 3 or later")));
}

TEST(CommandLine, TakesPathsAndFileUrisFromTheCommandLine)
{
    // A plain path is kept as it is and a relative one is completed from the current directory. In
    // a file URI the escapes are decoded, %20 to a space and %23 to "#", and the host may be left
    // out or be localhost. Another host, another scheme or an empty argument gives no path at all.
    EXPECT_EQ(CommandLine::pathFromArgument(QStringLiteral("/dev/sr0")), QStringLiteral("/dev/sr0"));
    EXPECT_EQ(CommandLine::pathFromArgument(QStringLiteral("file:///media/My%20Disc")), QStringLiteral("/media/My Disc"));
    EXPECT_EQ(CommandLine::pathFromArgument(QStringLiteral("file://localhost/tmp/x%23y.iso")),
              QStringLiteral("/tmp/x#y.iso"));
    EXPECT_EQ(CommandLine::pathFromArgument(QStringLiteral("disc.iso")), QDir::current().absoluteFilePath("disc.iso"));
    EXPECT_FALSE(CommandLine::pathFromArgument(QStringLiteral("http://example.org/disc.iso")).has_value());
    EXPECT_FALSE(CommandLine::pathFromArgument(QStringLiteral("file://otherhost/disc.iso")).has_value());
    EXPECT_FALSE(CommandLine::pathFromArgument(QString()).has_value());
}

} // namespace
