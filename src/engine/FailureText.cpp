#include "engine/FailureText.h"

namespace {

QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral("\n\n詳細: ") + detail;
}

} // namespace

namespace FailureText {

QString noDisc()
{
    return QStringLiteral("ディスクが見つかりません。\nDVDをドライブに入れてから、もう一度再生してください。");
}

QString discMissing(const QString &path)
{
    return QStringLiteral("指定されたディスクが見つかりません。\n") + path;
}

QString unreadable(const QString &detail)
{
    return withDetail(QStringLiteral("ディスクを読み取れません。\nDVDビデオのディスクか、傷や汚れがないか確かめてください。"),
                      detail);
}

QString encrypted()
{
    return QStringLiteral("このDVDは暗号化（CSS）されているため再生できません。\n"
                          "復号に必要なライブラリ libdvdcss がこのシステムにありません。");
}

QString playbackFailed(const QString &detail)
{
    return withDetail(QStringLiteral("ディスクの再生中にエラーが起きたため、再生を止めました。"), detail);
}

QString engineUnavailable()
{
    return QStringLiteral("再生エンジン (libVLC) を起動できません。\nVLC のプラグインがインストールされているか確かめてください。");
}

QString engineEnded(const QString &detail)
{
    return withDetail(QStringLiteral("再生エンジンが異常終了したため、再生を止めました。\n"
                                     "ディスクのナビゲーション情報が壊れている可能性があります。"),
                      detail);
}

QString engineOtherVersion()
{
    return QStringLiteral("再生エンジン (lumbrel-engine) のバージョンがこのプログラムと合わないため、再生できません。\n"
                          "Lumbrel を更新した場合は、Lumbrel を起動し直してください。");
}

QString engineProtocolError()
{
    return QStringLiteral("再生エンジンとの通信に誤りがあったため、再生を止めました。\n"
                          "もう一度再生してください。直らない場合は Lumbrel を起動し直してください。");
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

QString titleMenuUnreachable()
{
    return QStringLiteral("このディスクでは、再生中のタイトルからタイトルメニューへ移れません。\n停止してから、もう一度再生してください。");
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

QString nothingShown()
{
    return QStringLiteral("ディスクを再生できません。\n再生を始めましたが、映像もメニューも表示されませんでした。"
                          "ディスクのナビゲーション情報が壊れている可能性があります。");
}

QString engineNotAnswering()
{
    return QStringLiteral("再生エンジンが応答しなくなったため、終了させて再生を止めました。\n"
                          "ディスクのナビゲーション情報が壊れている可能性があります。");
}

QString endedWithoutTitle()
{
    return QStringLiteral("ディスクの再生が、メニューからタイトルへ進まないまま終わりました。\n"
                          "ディスクのナビゲーション情報が壊れている可能性があります。");
}

} // namespace FailureText
