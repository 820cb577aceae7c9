/*
 * Stands in for the DVD component by answering from plain fields that a test sets and reads.
 * Commands pass through record, which logs the call first and then lets check throw a DvdError if
 * the operation is listed in failures. A failing call therefore still shows in calls, while a
 * setter that fails leaves its field as it was.
 */
#include "FakeDvdPlayer.h"

#include <QKeySequence>

void FakeDvdPlayer::check(const QString &operation) const
{
    const auto failure = failures.constFind(operation);
    if (failure != failures.constEnd())
        throw DvdError(failure.value());
}

void FakeDvdPlayer::record(const QString &call, const QString &operation)
{
    calls.append(call);
    // Without an explicit operation the name is the text before the first parenthesis:
    // "PlayForwards(3,false)" is looked up as "PlayForwards". Texts of the form "Volume=40" have
    // no parenthesis, so their callers pass the name.
    check(operation.isEmpty() ? call.section(QLatin1Char('('), 0, 0) : operation);
}

void FakeDvdPlayer::PlayBackwards(double speed, bool flag)
{
    record(QStringLiteral("PlayBackwards(%1,%2)").arg(speed).arg(flag ? "true" : "false"));
}

void FakeDvdPlayer::PlayForwards(double speed, bool flag)
{
    record(QStringLiteral("PlayForwards(%1,%2)").arg(speed).arg(flag ? "true" : "false"));
}

void FakeDvdPlayer::ShowMenu(qint32 menuId)
{
    record(QStringLiteral("ShowMenu(%1)").arg(menuId));
}

bool FakeDvdPlayer::FullScreenMode() const
{
    // record is not const, so this const query logs through a cast and calls check itself.
    const_cast<FakeDvdPlayer *>(this)->calls.append(QStringLiteral("FullScreenMode"));
    check(QStringLiteral("FullScreenMode"));
    return fullScreen;
}

void FakeDvdPlayer::setFullScreenMode(bool value)
{
    record(QStringLiteral("FullScreenMode=%1").arg(value ? "true" : "false"), QStringLiteral("setFullScreenMode"));
    fullScreen = value;
}

qint32 FakeDvdPlayer::CurrentChapter() const
{
    check(QStringLiteral("CurrentChapter"));
    return chapter;
}

QString FakeDvdPlayer::DVDTimeCode2bstr(qint32 timeCode) const
{
    const_cast<FakeDvdPlayer *>(this)->calls.append(QStringLiteral("DVDTimeCode2bstr(%1)").arg(timeCode));
    check(QStringLiteral("DVDTimeCode2bstr"));
    return timeText;
}

bool FakeDvdPlayer::navigateWithKey(int key)
{
    const QList<int> keys = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_Enter};
    // A refused key leaves no entry in calls.
    if (!inMenu || !keys.contains(key))
        return false;
    calls.append(QStringLiteral("navigate(%1)").arg(QKeySequence(key).toString()));
    return true;
}

void FakeDvdPlayer::setVolume(int value)
{
    record(QStringLiteral("Volume=%1").arg(value), QStringLiteral("setVolume"));
    volume = value;
    mute = false;
}

void FakeDvdPlayer::ChangeVolume(int steps)
{
    record(QStringLiteral("ChangeVolume(%1)").arg(steps));
    // One step is worth 5, so -2 from 100 gives 90.
    volume += steps * 5;
    mute = false;
}

void FakeDvdPlayer::NextStream(DiscSession::Stream stream)
{
    record(QStringLiteral("NextStream(%1)").arg(static_cast<int>(stream)));
}

void FakeDvdPlayer::setMute(bool value)
{
    record(QStringLiteral("Mute=%1").arg(value ? "true" : "false"), QStringLiteral("setMute"));
    mute = value;
}
