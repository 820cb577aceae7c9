#pragma once

#include "player/DvdPlayer.h"

#include <QHash>
#include <QStringList>

// A DVD component for tests: records every call by name and arguments, and
// fails the operations it has been told to fail with the given text.
class FakeDvdPlayer final : public DvdPlayer
{
    Q_OBJECT

public:
    explicit FakeDvdPlayer(QWidget *parent = nullptr) : DvdPlayer(parent) {}

    // Calls so far, e.g. "PlayForwards(3,false)" or "FullScreenMode=true".
    QStringList calls;
    // Operation name ("Play", "FullScreenMode", "setFullScreenMode", ...) to failure text.
    QHash<QString, QString> failures;
    bool fullScreen = false;
    qint32 chapter = 1;
    // Whether a disc menu shows, for navigateWithKey.
    bool inMenu = false;
    // Whether a title shows, for InTitle.
    bool inTitle = false;
    DvdPlayState playState = DvdPlayState::Stopped;
    int volume = 100;
    bool mute = false;

    void Play() override { record(QStringLiteral("Play")); }
    void Pause() override { record(QStringLiteral("Pause")); }
    void Stop() override { record(QStringLiteral("Stop")); }
    void Eject() override { record(QStringLiteral("Eject")); }
    void PlayBackwards(double speed, bool flag) override;
    void PlayForwards(double speed, bool flag) override;
    void ShowMenu(qint32 menuId) override;
    [[nodiscard]] bool FullScreenMode() const override;
    void setFullScreenMode(bool value) override;
    void PlayNextChapter() override { record(QStringLiteral("PlayNextChapter")); }
    void PlayPrevChapter() override { record(QStringLiteral("PlayPrevChapter")); }
    [[nodiscard]] qint32 CurrentChapter() const override;
    [[nodiscard]] QString DVDTimeCode2bstr(qint32 timeCode) const override;
    // Records "navigate(<key>)" while inMenu.
    bool navigateWithKey(int key) override;
    void JumpBy(qint64 deltaMs) override { record(QStringLiteral("JumpBy(%1)").arg(deltaMs)); }
    [[nodiscard]] bool InTitle() const override { return inTitle; }
    [[nodiscard]] DvdPlayState PlayState() const override { return playState; }
    [[nodiscard]] int Volume() const override { return volume; }
    void setVolume(int value) override;
    void ChangeVolume(int steps) override;
    [[nodiscard]] bool Mute() const override { return mute; }
    void setMute(bool value) override;
    void NextStream(DiscSession::Stream stream) override;

    // Sends DVDNotify as the component would.
    void notify(qint32 code, const QVariant &param1, const QVariant &param2 = {})
    {
        emit DVDNotify(code, param1, param2);
    }
    void failLater(const QString &description) { emit CommandFailed(description); }
    void doubleClick() { emit DblClick(); }
    void askToLeaveFullScreen() { emit LeaveFullScreenAsked(); }
    void turnWheel(int notches) { emit WheelTurned(notches); }

    // What DVDTimeCode2bstr answers.
    QString timeText = QStringLiteral("01:02:03:04");

private:
    void record(const QString &call, const QString &operation = {});
    void check(const QString &operation) const;
};
