/*
 * Builds the Japanese texts that EngineProcess emits through failed() once the helper has been
 * abandoned or has ended by itself.
 */
#include "client/HelperFailureText.h"

namespace HelperFailureText {

// An exit code of 0 is reported too: a helper that quits unasked has still stopped the disc.
QString engineEnded(bool crashed, int exitCode)
{
    const QString text = QStringLiteral("再生エンジンが異常終了したため、再生を止めました。\n"
                                        "ディスクのナビゲーション情報が壊れている可能性があります。");
    // A crash is what the text says already; an exit code is a clue.
    return crashed ? text : text + QStringLiteral("\n\n詳細: 終了コード %1").arg(exitCode);
}

// Used both for a mismatched Hello and for a helper that exits with kExitOtherVersion.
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

QString engineNotAnswering()
{
    return QStringLiteral("再生エンジンが応答しなくなったため、終了させて再生を止めました。\n"
                          "ディスクのナビゲーション情報が壊れている可能性があります。");
}

} // namespace HelperFailureText
