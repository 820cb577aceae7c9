#pragma once

#include <QObject>
#include <QtGlobal>

class DamageConnection;

// The moments libVLC's video output draws into the picture's window. libVLC 3
// says nothing of the pictures it shows; the X server's Damage extension
// tells every change of the window's contents, those of libVLC's own child
// window inside it included, with either output.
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
    void readEvents();

    DamageConnection *m_x = nullptr;
    quint32 m_damage = 0;
};
