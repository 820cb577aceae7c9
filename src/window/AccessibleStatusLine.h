#pragma once

#include <QAccessibleWidget>

class QLabel;
class StatusAnnouncer;

// The status line as screen readers see it: the window's status bar, which
// they find and read on request, its name the status as its announcer says
// it (the line as it shows, while a title plays), its text the line as it
// shows, for a screen reader's own keys; its one child the notification by
// which it announces what changes.
class AccessibleStatusLine final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AccessibleStatusLine(QLabel *line);

    [[nodiscard]] void *interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QString text(QAccessible::Text kind) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;

    // The text, read only: no caret and no selection.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    [[nodiscard]] QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    [[nodiscard]] QLabel *line() const;
    [[nodiscard]] StatusAnnouncer *announcer() const;
    [[nodiscard]] QString shown() const;
};
