/*
 * Runs a VlcEngine on a second thread: commands are queued to that thread's event loop, and the
 * engine's signals come back queued to this object's thread. The first prepare() or send() starts
 * the thread, with initialise queued ahead of any command.
 */
#include "player/EngineThread.h"

#include "engine/EngineCommands.h"
#include "engine/VlcEngine.h"

EngineThread::EngineThread(const QStringList &arguments, QObject *parent) : EngineHost(parent)
{
    m_engine = new VlcEngine(arguments);
    m_engine->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    connect(m_engine, &VlcEngine::stateChanged, this, &EngineHost::stateChanged);
    connect(m_engine, &VlcEngine::timeReported, this, &EngineHost::timeReported);
    connect(m_engine, &VlcEngine::failed, this, &EngineHost::failed);
    m_thread.setObjectName(QStringLiteral("dvd-engine"));
}

void EngineThread::prepare()
{
    if (m_thread.isRunning())
        return;
    m_thread.start();
    // Loading libVLC's plugins takes a while; the window does not wait for it.
    QMetaObject::invokeMethod(m_engine, &VlcEngine::initialise, Qt::QueuedConnection);
}

EngineThread::~EngineThread()
{
    if (m_thread.isRunning()) {
        // Waits for the shutdown while the engine's event loop still runs; after quit() nothing
        // would serve the call. The engine is then deleted as the thread finishes.
        QMetaObject::invokeMethod(m_engine, &VlcEngine::shutdown, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    } else {
        delete m_engine;
    }
}

void EngineThread::send(const Command &command)
{
    prepare();
    QMetaObject::invokeMethod(
        m_engine, [engine = m_engine, command] { EngineCommands::apply(*engine, command); }, Qt::QueuedConnection);
}
