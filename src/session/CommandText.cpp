/*
 * Builds the Japanese sentences shown to the viewer, each in a function of its own. Most are
 * fixed; the others put in a number, a device, a name, a time or a detail. DiscSession hands them
 * on in three ways: as the reason refusal() returns, which require() throws as a DvdError, and
 * through its noticed and failed signals.
 */
#include "session/CommandText.h"

#include "protocol/TimeCode.h"

#include <algorithm>

namespace CommandText {

QString engineUnavailable()
{
    return QStringLiteral("再生エンジン (libVLC) を起動できません。\nVLC のプラグインがインストールされているか確かめてください。");
}

QString notPlaying()
{
    return QStringLiteral("ディスクを再生していません。");
}

QString chapterInMenu()
{
    return QStringLiteral("メニューの表示中はチャプターを移動できません。");
}

QString speedInMenu()
{
    return QStringLiteral("メニューの表示中は早送りや巻き戻しはできません。");
}

QString jumpInMenu()
{
    return QStringLiteral("メニューの表示中は時間を移動できません。");
}

QString jumpInTrickPlay()
{
    return QStringLiteral("早送り・巻き戻しの間は時間を移動できません。");
}

QString jumpUnderWay()
{
    return QStringLiteral("移動中です。");
}

QString lastChapter()
{
    return QStringLiteral("最後のチャプターを再生しています。次のチャプターはありません。");
}

QString chapterRefused()
{
    return QStringLiteral("このディスクでは、そのチャプターへ移動できません。");
}

QString noRootMenu()
{
    return QStringLiteral("このディスクにはルートメニューがありません。");
}

QString noTitleMenu()
{
    return QStringLiteral("このディスクにはタイトルメニューがありません。");
}

QString unknownMenu(qint32 menuId)
{
    return QStringLiteral("メニュー番号 %1 はありません。").arg(menuId);
}

QString badSpeed()
{
    return QStringLiteral("再生速度の指定が正しくありません。");
}

QString noChapterInMenu()
{
    return QStringLiteral("メニューの表示中です。チャプターはありません。");
}

QString fullScreenUnavailable()
{
    return QStringLiteral("フルスクリーン表示にできません。");
}

QString noDrive()
{
    return QStringLiteral("ディスクを取り出せません。DVD ドライブが見つかりません。");
}

QString notADrive(const QString &device)
{
    return QStringLiteral("ディスクを取り出せません。%1 は DVD ドライブではありません。").arg(device);
}

QString discInUse()
{
    return QStringLiteral("ディスクを取り出せません。ほかのプログラムがディスクを使っています。");
}

QString ejectNotAllowed()
{
    return QStringLiteral("ディスクを取り出せません。取り出す権限がありません。");
}

QString ejectFailed(const QString &detail)
{
    // The detail goes in as it comes, on a line of its own below the plain sentence.
    return QStringLiteral("ディスクを取り出せません。\n%1").arg(detail);
}

QString discEjected()
{
    return QStringLiteral("ディスクを取り出しました");
}

QString discInserted(const QString &name)
{
    // A disc without a label is told without the brackets, which would stand empty.
    if (name.isEmpty())
        return QStringLiteral("ディスクが入りました");
    return QStringLiteral("ディスクが入りました（%1）").arg(name);
}

QString notInTitle()
{
    return QStringLiteral("メニューの表示中は選べません。");
}

QString resumingFrom(qint64 ms)
{
    // A place at 3,725,000 ms reads 01:02:05.
    return QStringLiteral("前回の続きから再生します（%1）").arg(TimeCode::clockText(ms));
}

// Rounds to the nearest second: 1,499 ms gives 1 and 1,500 gives 2, while 400 rounds to 0 and is
// raised to 1.
QString unreadableSkipped(qint64 skippedMs)
{
    // In whole seconds, and never none: something was passed over.
    const qint64 seconds = std::max<qint64>(1, (skippedMs + 500) / 1000);
    return QStringLiteral("読み取れない部分を飛ばしました（%1 秒）").arg(seconds);
}

} // namespace CommandText
