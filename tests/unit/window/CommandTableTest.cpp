/*
 * Holds the command table against the places that repeat its content: the menu, the button bar,
 * the two manual pages and the help text. For the pages, manualKeys() reads the key names out of
 * the source and tableKeys() builds the names the table calls for. The two lists are compared
 * whole, so a key added or moved in the table needs the same place in both pages.
 */
#include "QtPrinters.h"

#include "session/CommandTable.h"
#include "window/ShortcutKeys.h"

#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using CommandTable::Id;

TEST(CommandTable, EachCommandHasOneRowAndOnePlaceInTheMenuAndOnTheBar)
{
    const QList<CommandTable::Entry> &entries = CommandTable::entries();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        // A row's position doubles as its Id, so a row inserted out of step with the enum makes
        // entry(id) return a row with another id.
        const Id id = static_cast<Id>(index);
        EXPECT_EQ(CommandTable::entry(id).id, id) << index;
        const CommandTable::Entry &entry = entries[index];
        EXPECT_EQ(CommandTable::menu().count(id), entry.caption ? 1 : 0) << index;
        EXPECT_EQ(entry.menuItem != nullptr, entry.caption != nullptr) << index;
        EXPECT_EQ(std::count(CommandTable::buttons().begin(), CommandTable::buttons().end(), id), entry.glyph ? 1 : 0)
            << index;
        EXPECT_EQ(entry.keys.isEmpty(), entry.keysDo == nullptr) << index;
        // Only what the keys or the menu can reach.
        EXPECT_TRUE(entry.caption || !entry.keys.isEmpty()) << index;
    }
}

// The keys a manual page lists in its section of keys, in order: the names
// in the .B and .BR lines, without the separators between them.
QStringList manualKeys(const QString &path, const QString &section)
{
    QFile file(path);
    // Expected, not asserted, because an assertion cannot leave a function that returns a value. A
    // page that does not open gives an empty list, which fails the comparison too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList keys;
    bool inside = false;
    static const QRegularExpression argument(QStringLiteral(R"re("([^"]*)"|(\S+))re"));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String(".SH ")))
            inside = line.mid(4).trimmed() == section;
        if (!inside || !(line.startsWith(QLatin1String(".B ")) || line.startsWith(QLatin1String(".BR "))))
            continue;
        const bool alternating = line.startsWith(QLatin1String(".BR "));
        // Group 1 is a quoted argument without its quotes, group 2 a bare word. The line .BR "Page
        // Down" ", " N gives three arguments, and skipping the odd one leaves Page Down and N.
        auto match = argument.globalMatch(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
        for (int index = 0; match.hasNext(); ++index) {
            const auto found = match.next();
            // .BR alternates bold names and the roman text between them.
            if (alternating && index % 2 == 1)
                continue;
            QString name = found.captured(1).isNull() ? found.captured(2) : found.captured(1);
            keys.append(name.replace(QLatin1String("\\-"), QLatin1String("-")));
        }
    }
    return keys;
}

// The table's keys as a manual page names them.
QStringList tableKeys()
{
    QStringList keys;
    for (const CommandTable::Entry &entry : CommandTable::entries()) {
        for (const QKeyCombination key : entry.keys) {
            if (key.keyboardModifiers() & Qt::KeypadModifier)
                continue;
            // The portable form does not change with the language of the desktop, so the names can
            // be compared with fixed text.
            QString name = QKeySequence(key).toString(QKeySequence::PortableText);
            name.replace(QLatin1String("PgDown"), QLatin1String("Page Down"));
            name.replace(QLatin1String("PgUp"), QLatin1String("Page Up"));
            keys.append(name);
        }
    }
    // The command menu's own keys, which open the menu and are no command.
    keys << QStringLiteral("Shift+F10") << QStringLiteral("Menu");
    return keys;
}

TEST(CommandTable, TheManualPagesListTheKeysOfTheTable)
{
    const QString source = QStringLiteral(LUMBREL_SOURCE_DIR);
    EXPECT_EQ(manualKeys(source + "/man/lumbrel.1.in", QStringLiteral("KEYS")), tableKeys());
    EXPECT_EQ(manualKeys(source + "/man/ja/lumbrel.1.in", QStringLiteral("キー")), tableKeys());
}

TEST(CommandTable, TheHelpTellsEachCommandsKeysOnALine)
{
    const QStringList lines = ShortcutKeys::helpText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 20);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("  Space "))) << lines[0].toStdString();
    // The help keeps the toolkit's short name PgDown, where the manual pages spell out Page Down.
    EXPECT_TRUE(lines[2].contains(QLatin1String("PgDown, N"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[9].startsWith(QLatin1String("  Left "))) << lines[9].toStdString();
    EXPECT_TRUE(lines[9].endsWith(QLatin1String("10 seconds back, in a title"))) << lines[9].toStdString();
    // The two spaces after the plus show that the list of keys ends there, with no keypad variant
    // named.
    EXPECT_TRUE(lines[13].contains(QLatin1String("Ctrl+Up, +  "))) << lines[13].toStdString();
    EXPECT_TRUE(lines[19].startsWith(QLatin1String("  E "))) << lines[19].toStdString();
    EXPECT_TRUE(lines[19].contains(QLatin1String("eject the disc"))) << lines[19].toStdString();
}

} // namespace
