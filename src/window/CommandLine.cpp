#include "window/CommandLine.h"

#include "window/AppInfo.h"
#include "window/ShortcutKeys.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The first option before "--" that the program does not have, told as
// command-line tools tell it; nothing when every option is known.
std::optional<QString> unknownOption(const QStringList &arguments)
{
    const QStringList longNames{QStringLiteral("help"), QStringLiteral("version")};
    const QString shortLetters = QStringLiteral("hv");
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument.startsWith(QLatin1String("--"))) {
            if (!longNames.contains(argument.mid(2).section(QLatin1Char('='), 0, 0)))
                return QStringLiteral("unrecognized option '%1'").arg(argument);
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            continue;
        for (const QChar letter : argument.mid(1)) {
            if (shortLetters.contains(letter))
                continue;
            QString reason = QStringLiteral("invalid option -- '%1'").arg(letter);
            // "-odd-name" is more likely a disc than a row of letters.
            if (argument.size() > 2)
                reason += QStringLiteral(" (a disc named '%1' needs '--' before it)").arg(argument);
            return reason;
        }
    }
    return std::nullopt;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Options are long ("--help") or single letters ("-h"); "-odd-name" is
    // taken as letters, so a path like it needs "--" before it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Not Qt's own help option: it would add --help-all and -?, which this
    // program does not have.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("disc"), QStringLiteral("the disc to play"),
                                 QStringLiteral("[DISC]"));

    // The parser expects the program name first and skips it.
    if (!parser.parse(QStringList{QStringLiteral("lumbrel")} + arguments)) {
        const std::optional<QString> unknown = unknownOption(arguments);
        return {Outcome::Error, std::nullopt, unknown ? *unknown : parser.errorText()};
    }
    if (parser.isSet(help))
        return {Outcome::Help, std::nullopt, {}};
    if (parser.isSet(version))
        return {Outcome::Version, std::nullopt, {}};
    const QStringList discs = parser.positionalArguments();
    if (discs.size() > 1)
        return {Outcome::Error, std::nullopt,
                QStringLiteral("more than one disc given: '%1' and '%2'").arg(discs[0], discs[1])};
    if (discs.isEmpty())
        return {Outcome::Run, std::nullopt, {}};
    return {Outcome::Run, discs.first(), {}};
}

QString CommandLine::message() const
{
    switch (m_outcome) {
    case Outcome::Run:
        return {};
    case Outcome::Help:
        return helpText();
    case Outcome::Version:
        return versionText();
    case Outcome::Error:
        // The reason and where to read more, as command-line tools do: the
        // whole help would push the reason off the screen.
        return QStringLiteral("lumbrel: ") + m_error
               + QStringLiteral("\nTry 'lumbrel --help' for more information.\n");
    }
    return {};
}

int CommandLine::exitStatus() const
{
    return m_outcome == Outcome::Error ? UsageExitStatus : 0;
}

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Usage: lumbrel [OPTION] [--] [DISC]\n"
        "Play a DVD, with its own menus, in a small window. The interface is Japanese.\n"
        "\n"
        "DISC is a DVD drive (/dev/sr0), an ISO image, a DVD folder (one that holds\n"
        "VIDEO_TS, or VIDEO_TS itself) or a file:// URI of one of them. Without DISC,\n"
        "Lumbrel looks for a disc when told to play: first in the optical drives,\n"
        "then in mounted file systems that hold a VIDEO_TS folder.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "  --             end of the options: the next argument is the disc, even\n"
        "                 if it begins with \"-\"\n"
        "\n"
        "Keys, in the window and in full screen:\n")
        + ShortcutKeys::helpText()
        + QStringLiteral(
        "  mouse wheel       the volume, over the picture\n"
        "  double click      full screen on the picture; Esc or a double click leaves\n"
        "  arrows, Enter     steer a disc's menu\n"
        "\n"
        "Environment:\n"
        "  LUMBREL_VIDEO_OUTPUT=auto|gl|x11\n"
        "                 libVLC's video output: auto chooses by the display (the\n"
        "                 default), gl the OpenGL output, x11 the X11 outputs\n"
        "\n"
        "Exit status: 0 when the window was closed or the help or version shown,\n"
        "2 for a wrong command line.\n"
        "\n"
        "See lumbrel(1) for more.\n");
}

QString CommandLine::versionText()
{
    return AppInfo::title() + QLatin1Char(' ') + AppInfo::fileVersion()
           + QStringLiteral("\n"
                            "Copyright (C) 2026 the Lumbrel developers\n"
                            "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n");
}

std::optional<QString> CommandLine::pathFromArgument(const QString &argument)
{
    if (argument.isEmpty())
        return std::nullopt;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        if (url.host().isEmpty())
            return QDir::cleanPath(url.toLocalFile());
        // A host other than this machine's own is not a place here.
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QDir::cleanPath(url.path(QUrl::FullyDecoded));
    }
    // Anything else with a scheme ("http://…") is not a place on this machine.
    const QUrl url(argument);
    if (url.scheme().size() > 1 && argument.contains(QLatin1String("://")))
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
}
