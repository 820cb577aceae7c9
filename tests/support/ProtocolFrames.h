#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

// A frame holding whatever bytes a test writes, well formed or not.
template <typename Write>
inline QByteArray rawFrame(Write write)
{
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_4);
        write(stream);
    }
    QByteArray frame;
    QDataStream header(&frame, QIODevice::WriteOnly);
    header << static_cast<quint32>(message.size());
    return frame + message;
}

