#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program's arguments ask for: run with an optional disc, show the
// help or the version, or stop on a wrong command line. Parsed before any
// window exists, so that --help needs no display.
class CommandLine
{
public:
    enum class Outcome {
        Run,     // open the window, with the disc if one was named
        Help,    // print the help on standard output and end
        Version, // print the version on standard output and end
        Error,   // print the reason and a pointer to --help on standard error and end
    };

    // The exit status of a wrong command line, as command-line tools use it.
    static constexpr int UsageExitStatus = 2;

    // arguments: the program's arguments without the program name.
    [[nodiscard]] static CommandLine parse(const QStringList &arguments);

    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    // The disc argument as given (a drive, an image, a folder or a file:// URI).
    [[nodiscard]] std::optional<QString> disc() const
    {
        return m_hasDisc ? std::optional<QString>(m_disc) : std::nullopt;
    }
    // What to print for every outcome but Run; empty for Run.
    [[nodiscard]] QString message() const;
    // The status to end with when the outcome is not Run.
    [[nodiscard]] int exitStatus() const;

    // The place named by the disc argument: a path, or a file:// URI as a
    // desktop passes it. Nothing for other kinds of address.
    [[nodiscard]] static std::optional<QString> pathFromArgument(const QString &argument);

    [[nodiscard]] static QString helpText();
    [[nodiscard]] static QString versionText();

private:
    CommandLine(Outcome outcome, const std::optional<QString> &disc, const QString &error)
        : m_outcome(outcome), m_error(error)
    {
        // Kept as a plain string: copying an empty optional string makes
        // GCC's sanitizer build warn of a value it never reads.
        if (disc) {
            m_hasDisc = true;
            m_disc = *disc;
        }
    }

    Outcome m_outcome;
    bool m_hasDisc = false;
    QString m_disc;
    QString m_error;
};
