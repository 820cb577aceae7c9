// The reference for the start-up benchmark: a bare Qt window with the same
// controls as Lumbrel's (a sunken panel, nine buttons with their captions and
// fonts, the status line) and no engine, mapped as fast as Qt maps a window.
// With --timer it also runs a 100 ms timer that does nothing: the reference
// for the idle benchmark.
//
//   bare-window [--timer]
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumbrel"));
    window.resize(311, 258);
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPointSize(9);
    auto *screen = new QFrame(&window);
    screen->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    screen->setGeometry(0, 0, 311, 204);
    auto *bar = new QWidget(&window);
    bar->setGeometry(0, 204, 311, 31);
    const char *captions[] = {">", "ll", "\u25A1", "l<", ">l", "<<", ">>", "\u039E", "T"};
    const int lefts[] = {3, 30, 57, 90, 117, 144, 171, 205, 232};
    for (int index = 0; index < 9; ++index) {
        auto *button = new QPushButton(QString::fromUtf8(captions[index]), bar);
        button->setGeometry(lefts[index], 3, 28, 28);
        button->setFont(font);
    }
    auto *status = new QLabel(QStringLiteral("右クリックでメニューが表示されます。"), &window);
    status->setGeometry(3, 243, 311, 20);
    status->setFont(font);
    window.show();
    QTimer timer;
    if (argc > 1 && qstrcmp(argv[1], "--timer") == 0) {
        QObject::connect(&timer, &QTimer::timeout, [] {});
        timer.start(100);
    }
    return QApplication::exec();
}
