#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

// An X connection of the helper's own with the Damage extension ready, for
// watching what libVLC draws. XCB, whose errors end nothing: a window libVLC
// has destroyed meanwhile costs an error event, not the helper. Connected at
// the first open(); events are read on the thread it lives on. Composite and
// Render too where the server has them, to keep a new output's first
// pictures off the screen and show them scaled instead.
class DamageConnection : public QObject
{
    Q_OBJECT

public:
    explicit DamageConnection(QObject *parent = nullptr);
    ~DamageConnection() override;

    // Connects the first time. False, from then on, when the X server cannot
    // be reached or has no Damage extension.
    bool open();
    [[nodiscard]] xcb_connection_t *get() const { return m_connection.get(); }
    // Whether an event's type is the extension's DamageNotify.
    [[nodiscard]] bool isDamageNotify(quint8 responseType) const;
    // Whether windows can be redirected off the screen (Composite) and drawn
    // scaled (Render 0.6), once open.
    [[nodiscard]] bool canRedirect() const { return m_canRedirect; }
    // Sends what was asked; stops listening once the X server has gone.
    void flush();

signals:
    // Events wait to be read with xcb_poll_for_event.
    void readable();

private:
    struct Closer {
        void operator()(xcb_connection_t *connection) const;
    };

    std::unique_ptr<xcb_connection_t, Closer> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    quint8 m_firstEvent = 0;
    bool m_unavailable = false;
    bool m_canRedirect = false;
};
