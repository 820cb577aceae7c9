#pragma once

#include "FakeDvdPlayer.h"
#include "QtPrinters.h"
#include "FakeKernel.h"
#include "RecordingMessageBoxes.h"

#include "window/FrmMain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <memory>

// The main window with a fake player, fake system queries and recorded boxes.
struct WindowFixture {
    RecordingMessageBoxes boxes;
    FakeKernel kernel;
    FakeDvdPlayer *player = nullptr;
    std::unique_ptr<FrmMain> window;

    WindowFixture()
    {
        auto fake = std::make_unique<FakeDvdPlayer>();
        player = fake.get();
        window = std::make_unique<FrmMain>(std::move(fake), boxes, kernel);
    }

    [[nodiscard]] QAction *item(const QString &name) const
    {
        return window->menu().findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    }
    [[nodiscard]] QPushButton *button(int index) const
    {
        return window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_%1").arg(index));
    }
    template <typename T>
    [[nodiscard]] T *control(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
};
