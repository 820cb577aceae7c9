#include "engine/FailureText.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace {

// What the DVD libraries and libVLC say when a disc fails, and what it means
// for the user.
enum class DetailMeaning {
    MissingFile,      // the named file is not on the disc
    InvalidFile,      // the named file is there but not what it should be
    UnreadableSector, // the drive or the image could not deliver a sector
    Encrypted,        // the disc is scrambled and cannot be decrypted
    Repeats,          // says no more than the text it would go with
};

struct KnownDetail {
    const char *pattern; // the file, where named, is the first capture
    DetailMeaning meaning;
};

constexpr std::array kKnownDetails = {
    KnownDetail{R"((?:findDVDFile|UDFFindFile)\s+(\S+)\s+failed)", DetailMeaning::MissingFile},
    KnownDetail{R"(Invalid IFO for title \d+ \((\S+?)\))", DetailMeaning::InvalidFile},
    KnownDetail{R"(can't seek|can't read name block|read_blocks failed|could not read \d+/\d+ blocks|)"
                R"(error reading|read failed|cannot get next block|input/output error)",
                DetailMeaning::UnreadableSector},
    KnownDetail{R"(encrypted DVD support unavailable|libdvdcss)", DetailMeaning::Encrypted},
    KnownDetail{R"(^could not open|dvdread could not open the disc|^process crashed$)", DetailMeaning::Repeats},
};

QString withDetail(const QString &text, const QString &detail)
{
    const QString forUser = FailureText::detailForUser(detail);
    return forUser.isEmpty() ? text : text + QStringLiteral("\n\n詳細: ") + forUser;
}

} // namespace

namespace FailureText {

QString detailForUser(const QString &engineDetail)
{
    const QString detail = engineDetail.trimmed();
    if (detail.isEmpty())
        return {};
    for (const KnownDetail &known : kKnownDetails) {
        const QRegularExpression pattern(QString::fromLatin1(known.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(detail);
        if (!match.hasMatch())
            continue;
        const QString file = QFileInfo(match.captured(1)).fileName();
        switch (known.meaning) {
        case DetailMeaning::MissingFile:
            return QStringLiteral("ファイル %1 が見つかりません。").arg(file);
        case DetailMeaning::InvalidFile:
            return QStringLiteral("ファイル %1 の内容が正しくありません。").arg(file);
        case DetailMeaning::UnreadableSector:
            return QStringLiteral("ディスクの一部（セクター）を読み取れません。");
        case DetailMeaning::Encrypted:
            return QStringLiteral("暗号化（CSS）されたデータを復号できません。");
        case DetailMeaning::Repeats:
            return {};
        }
    }
    // A cause not known here: the engine's own words, which still help to tell it.
    return detail;
}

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

QString noDvdFolder()
{
    return QStringLiteral("このフォルダーにはDVDビデオがありません。\n"
                          "VIDEO_TS フォルダー（VIDEO_TS.IFO のあるフォルダー）か、DVDのディスクイメージ（ISO）を指定してください。");
}

QString noDiscImage()
{
    return QStringLiteral("このファイルはDVDのディスクイメージ（ISO）ではありません。\n"
                          "DVDビデオのディスクイメージか、VIDEO_TS フォルダーのあるフォルダーを指定してください。");
}

QString noDvdVideo()
{
    return QStringLiteral("このディスクイメージはDVDビデオではありません。\n"
                          "DVDビデオに必要な VIDEO_TS フォルダー（VIDEO_TS.IFO）がありません。");
}

QString notOpened(DiscKind::Kind kind, const QString &detail)
{
    switch (kind) {
    case DiscKind::Kind::NoDvdFolder:
        return noDvdFolder();
    case DiscKind::Kind::NoDiscImage:
        return noDiscImage();
    case DiscKind::Kind::NoDvdVideo:
        return noDvdVideo();
    case DiscKind::Kind::Dvd:
        break;
    }
    return unreadable(detail);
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

QString nothingShown()
{
    return QStringLiteral("ディスクを再生できません。\n再生を始めましたが、映像もメニューも表示されませんでした。"
                          "ディスクのナビゲーション情報が壊れている可能性があります。");
}

QString endedWithoutTitle()
{
    return QStringLiteral("ディスクの再生が、メニューからタイトルへ進まないまま終わりました。\n"
                          "ディスクのナビゲーション情報が壊れている可能性があります。");
}

} // namespace FailureText
