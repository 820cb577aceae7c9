#pragma once

#include "FakeDvdPlayer.h"
#include "FakeEngineHost.h"
#include "QtPrinters.h"
#include "FakeKernel.h"
#include "RecordingMessageBoxes.h"

#include "session/DiscSession.h"
#include "window/FrmMain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <memory>
#include <optional>

// The main window with a fake player, fake system queries and recorded boxes,
// over a session whose engine the test speaks for.
struct WindowFixture {
    FakeEngineHost host;
    DiscSession session{host, QString()};
    RecordingMessageBoxes boxes;
    FakeKernel kernel;
    FakeDvdPlayer *player = nullptr;
    std::unique_ptr<FrmMain> window;

    WindowFixture()
    {
        auto fake = std::make_unique<FakeDvdPlayer>();
        player = fake.get();
        window = std::make_unique<FrmMain>(std::move(fake), session, boxes, kernel);
    }

    // What the engine reports, and the component's events that tell of it,
    // as the real component tells the session's news: the disc in a title
    // (chapter from 1, 0 when the title's chapters are not known), in its
    // menus, or stopped; the event only where the disc goes from one of
    // those to another.
    void reportDomain(DvdDomain domain, int chapter = 1)
    {
        EngineState state;
        state.phase = domain == DvdDomain::Stopped ? EngineState::Phase::Stopped : EngineState::Phase::Playing;
        state.title = domain == DvdDomain::Title ? 1 : 0;
        state.chapter = domain == DvdDomain::Title ? chapter - 1 : -1;
        host.report(state);
        if (domain == domainTold)
            return;
        domainTold = domain;
        player->notify(static_cast<qint32>(DvdEventCode::DomainChange), static_cast<qint32>(domain));
    }
    // A time report of the title playing, in that chapter.
    void reportTime(int chapter, qint32 timeCode)
    {
        reportDomain(DvdDomain::Title, chapter);
        host.reportTime(timeCode, 1, chapter - 1);
        player->notify(static_cast<qint32>(DvdEventCode::CurrentHmsfTime), timeCode);
    }
    std::optional<DvdDomain> domainTold;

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
