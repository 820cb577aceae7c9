/*
 * Runs the tests under one QApplication; on xcb, XInitThreads must precede Qt's first Xlib call.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM") == "xcb")
        XInitThreads();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
