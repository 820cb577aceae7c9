#pragma once

#include <QWidget>

class IdlePointerHider;
class QScreen;

// The picture alone, full screen, in a top-level window of its own. Esc asks
// to leave; so does the window manager, closing it. A double click, on the
// picture or beside it, is the player's to count (libVLC's picture takes the
// clicks on it). The arrow keys and Enter steer the disc's menus. The pointer
// hides while the mouse rests.
class FullScreenWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FullScreenWindow(QWidget *parent = nullptr);

    void showOn(QScreen *screen);
    [[nodiscard]] bool pointerHidden() const;
    // The full-screen window that shows now, if one does.
    [[nodiscard]] static FullScreenWindow *shown();

signals:
    // By the viewer: Esc.
    void leaveRequested();
    // By the window manager, which closes the window.
    void closeRequested();
    void keyForDisc(int key, bool repeated);
    void resized(QSize pixels);
    void pointerMoved();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    IdlePointerHider *m_pointerHider = nullptr;
};
