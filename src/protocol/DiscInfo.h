#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the disc's navigation data says, read by the engine once when the disc
// is opened and sent to the window once: its titles and chapters, its streams
// and which menus it has.
struct DiscInfo {
    // The frame rate where the disc does not tell one: NTSC's.
    static constexpr int kDefaultFramesPerSecond = 30;

    struct Title {
        int chapters = 0;
        int titleSet = 0;
        qint64 lengthMs = -1; // its playing time by the navigation data; -1: not known
        int angles = 1;       // the camera angles it can be seen from

        friend bool operator==(const Title &, const Title &) = default;
    };
    // How an audio stream is coded, and its channels.
    struct AudioFormat {
        enum class Coding : quint8 { Unknown, Ac3, Mpeg, Lpcm, Dts };
        Coding coding = Coding::Unknown;
        int channels = 0; // 0: not known

        friend bool operator==(const AudioFormat &, const AudioFormat &) = default;
    };
    struct TitleSet {
        bool hasRootMenu = false;
        int framesPerSecond = kDefaultFramesPerSecond;
        // Its titles' audio streams in order, by language code ("ja"); empty where not given.
        QStringList audioLanguages{};
        // The same streams' coding and channels; unknown where missing.
        QList<AudioFormat> audioFormats{};
        // Its titles' subtitle streams in order, the same way.
        QStringList subtitleLanguages{};
        // Which of them carry only forced captions (the lines shown whatever
        // the choice of subtitles, such as a sign in another language).
        QList<bool> subtitlesForced{};
        // The pictures' shape: 16:9 when wide, else 4:3.
        bool menusWide = false;
        bool titlesWide = false;

        friend bool operator==(const TitleSet &, const TitleSet &) = default;
    };

    QList<Title> titles;       // title n at index n - 1
    QList<TitleSet> titleSets; // title set n at index n - 1
    bool hasTitleMenu = false;
    bool titleMenuWide = false; // the disc's own menus are 16:9
    bool scrambled = false;    // the video is CSS-encrypted
    QString volumeName;        // the disc's name: its volume label, else its folder's name
    // Which disc this is, whatever holds it (a drive, an image, a folder):
    // libdvdread's disc id, the MD5 of its navigation files, in hex; empty
    // where it could not be read.
    QString discId;

    friend bool operator==(const DiscInfo &, const DiscInfo &) = default;

    [[nodiscard]] int chapterCount(int title) const;
    // Whether the title has the chapter, counted from 0.
    [[nodiscard]] bool hasChapter(int title, int chapter) const;
    [[nodiscard]] int titleSetOf(int title) const;
    [[nodiscard]] bool titleSetHasRootMenu(int titleSet) const;
    [[nodiscard]] int framesPerSecond(int titleSet) const;
    // The language of an audio stream (from 0) of a title set's titles; empty where not known.
    [[nodiscard]] QString audioLanguage(int titleSet, int stream) const;
    // Title set n (from 1); null where the disc has none of that number.
    [[nodiscard]] const TitleSet *titleSet(int titleSet) const;
    // The title's playing time in milliseconds, -1 where it is not known.
    [[nodiscard]] qint64 titleLengthMs(int title) const;
    [[nodiscard]] const Title *title(int title) const;
    // Whether the picture is 16:9: that of a title (1 and up), or in the
    // menus (title 0) those of a title set, or the disc's own for set 0 (or
    // the first set's, when the disc has none of its own).
    [[nodiscard]] bool isWide(int title, int menusOfTitleSet) const;
};
