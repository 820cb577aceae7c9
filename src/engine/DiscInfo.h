#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the disc's navigation data says, read once when the disc is opened:
// its titles and chapters and which menus it has.
struct DiscInfo {
    struct Title {
        int chapters = 0;
        int titleSet = 0;
        // Known when the title's chapters lie in one program chain; the
        // engine's own, not sent to the window.
        qint64 lengthMs = 0;
        QList<qint64> chapterStartsMs{};
    };
    struct TitleSet {
        bool hasRootMenu = false;
        int framesPerSecond = 30;
    };

    QList<Title> titles;       // title n at index n - 1
    QList<TitleSet> titleSets; // title set n at index n - 1
    bool hasTitleMenu = false;
    bool scrambled = false;    // the video is CSS-encrypted

    [[nodiscard]] int chapterCount(int title) const;
    [[nodiscard]] int titleSetOf(int title) const;
    [[nodiscard]] bool titleSetHasRootMenu(int titleSet) const;
    [[nodiscard]] int framesPerSecond(int titleSet) const;
    [[nodiscard]] const Title *title(int title) const;

    // Milliseconds of a DVD time: BCD hours, minutes and seconds, and frames
    // whose top bits tell the frame rate.
    [[nodiscard]] static qint64 milliseconds(quint8 hours, quint8 minutes, quint8 seconds, quint8 frames);

    // Reads the disc at a path (a drive, an image or a folder). On failure,
    // error holds what the reader said about it.
    [[nodiscard]] static std::optional<DiscInfo> read(const QString &path, QString *error);

    // Whether a 2048-byte sector of a video object carries scrambled data.
    [[nodiscard]] static bool sectorIsScrambled(const unsigned char *sector);
    // Whether this system can decrypt CSS (libdvdcss is loadable).
    [[nodiscard]] static bool canDecrypt();
    // Whether the drive reports the disc in it as CSS-protected.
    [[nodiscard]] static bool driveReportsProtection(const QString &device);
};
