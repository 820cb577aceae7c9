#include "player/EngineThread.h"

#include "player/VlcEngine.h"

EngineThread::EngineThread(const QStringList &arguments, QObject *parent) : EngineHost(parent)
{
    m_engine = new VlcEngine(arguments);
    m_engine->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    connect(m_engine, &VlcEngine::stateChanged, this, &EngineHost::stateChanged);
    connect(m_engine, &VlcEngine::timeReported, this, &EngineHost::timeReported);
    connect(m_engine, &VlcEngine::failed, this, &EngineHost::failed);
    m_thread.setObjectName(QStringLiteral("dvd-engine"));
    m_thread.start();
    // Loading libVLC's plugins takes a while; the window does not wait for it.
    post([](VlcEngine *engine) { engine->initialise(); });
}

EngineThread::~EngineThread()
{
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] { engine->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

template <typename Call>
void EngineThread::post(Call call)
{
    QMetaObject::invokeMethod(m_engine, [engine = m_engine, call] { call(engine); }, Qt::QueuedConnection);
}

void EngineThread::setVideoWindow(quint32 window)
{
    post([window](VlcEngine *engine) { engine->setVideoWindow(window); });
}

void EngineThread::open(const QString &path)
{
    post([path](VlcEngine *engine) { engine->open(path); });
}

void EngineThread::resume()
{
    post([](VlcEngine *engine) { engine->resume(); });
}

void EngineThread::pause()
{
    post([](VlcEngine *engine) { engine->pause(); });
}

void EngineThread::stop()
{
    post([](VlcEngine *engine) { engine->stop(); });
}

void EngineThread::playForwards(double speed)
{
    post([speed](VlcEngine *engine) { engine->playForwards(speed); });
}

void EngineThread::playBackwards(double speed)
{
    post([speed](VlcEngine *engine) { engine->playBackwards(speed); });
}

void EngineThread::nextChapter()
{
    post([](VlcEngine *engine) { engine->nextChapter(); });
}

void EngineThread::previousChapter()
{
    post([](VlcEngine *engine) { engine->previousChapter(); });
}

void EngineThread::showRootMenu()
{
    post([](VlcEngine *engine) { engine->showRootMenu(); });
}

void EngineThread::showTitleMenu()
{
    post([](VlcEngine *engine) { engine->showTitleMenu(); });
}

void EngineThread::navigate(MenuNavigation direction)
{
    post([direction](VlcEngine *engine) { engine->navigate(direction); });
}
