#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

// The moments libVLC's video output draws into the picture's window. libVLC 3
// says nothing of the pictures it shows; the X server's Damage extension
// tells every change of the window's contents, those of libVLC's own child
// window inside it included, with either output. Watched on an X connection
// of its own (XCB, whose errors end nothing), read on the thread it lives on.
class PictureDraws : public QObject
{
    Q_OBJECT

public:
    explicit PictureDraws(QObject *parent = nullptr);
    ~PictureDraws() override;

    // Watches the window from now on (0: none). False when the X server
    // cannot be reached or has no Damage extension.
    bool watch(quint32 window);

signals:
    // Something was drawn; wall is in milliseconds of the steady clock.
    void drawn(qint64 wall);

private:
    struct ConnectionCloser {
        void operator()(xcb_connection_t *connection) const;
    };

    bool connectOnce();
    void readEvents();

    std::unique_ptr<xcb_connection_t, ConnectionCloser> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    quint8 m_firstEvent = 0;
    quint32 m_damage = 0;
    bool m_unavailable = false;
};
