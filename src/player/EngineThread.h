#pragma once

#include "player/EngineHost.h"

#include <QThread>

class VlcEngine;

// The engine on a thread of the window's process: for when the helper
// program cannot be found. A disc that crashes libVLC then ends the program.
class EngineThread final : public EngineHost
{
    Q_OBJECT

public:
    explicit EngineThread(const QStringList &arguments, QObject *parent = nullptr);
    ~EngineThread() override;

    void setVideoWindow(quint32 window) override;
    void open(const QString &path) override;
    void resume() override;
    void pause() override;
    void stop() override;
    void playForwards(double speed) override;
    void playBackwards(double speed) override;
    void nextChapter() override;
    void previousChapter() override;
    void showRootMenu() override;
    void showTitleMenu() override;
    void navigate(MenuNavigation direction) override;

private:
    template <typename Call>
    void post(Call call);

    QThread m_thread;
    VlcEngine *m_engine = nullptr; // lives on m_thread, deleted there
};
