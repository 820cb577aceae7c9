/*
 * Reads a disc's navigation tables through libdvdread into one DiscFacts, and tells whether its
 * video is scrambled and can be decrypted. read() takes the title list from the manager, then
 * opens each title set in turn and fills in the facts of the titles that lie in it, and samples
 * the video last. A manager or title set that cannot be read fails the whole disc, while tables
 * that do not fit together cost a title only its length (-1) or its chapter list (empty).
 */
#include "engine/DiscReader.h"

#include "engine/FailureText.h"

#include <QFile>
#include <QFileInfo>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSectorSize = DVD_VIDEO_LB_LEN;
// A menu's entry_id has the top bit set and its type in the low four bits: 0x83 is a root menu,
// while 0x03 is not an entry at all.
constexpr quint8 kEntryPgc = 0x80;
constexpr quint8 kMenuTypeMask = 0x0F;
constexpr quint8 kMenuTypeTitle = 2;
constexpr quint8 kMenuTypeRoot = 3;
// A video attribute's display aspect: 0 is 4:3, 3 is 16:9.
constexpr unsigned kWideAspect = 3;
// Sectors looked at for scrambled video: enough to pass the first cells' navigation packs.
constexpr int kSectorsToProbe = 64;

// These deleters close the libdvdread handles on every early return. Files and IFOs have to go
// before their reader, so the reader is declared first and is destroyed last.
struct DvdReaderDeleter {
    void operator()(dvd_reader_t *reader) const { DVDClose(reader); }
};
struct IfoDeleter {
    void operator()(ifo_handle_t *ifo) const { ifoClose(ifo); }
};
struct DvdFileDeleter {
    void operator()(dvd_file_t *file) const { DVDCloseFile(file); }
};
using DvdReader = std::unique_ptr<dvd_reader_t, DvdReaderDeleter>;
using Ifo = std::unique_ptr<ifo_handle_t, IfoDeleter>;
using DvdFile = std::unique_ptr<dvd_file_t, DvdFileDeleter>;

// The reader's messages, kept instead of printed, to tell the user why.
struct ReaderLog {
    // Oldest first, warnings included; the last one is what the user is shown.
    QStringList errors;
};

// libdvdread calls this with the pointer given to DVDOpen2 as data, which has to be a ReaderLog
// that is still alive.
void logReaderMessage(void *data, dvd_logger_level_t level, const char *format, va_list args)
{
    if (level != DVD_LOGGER_LEVEL_ERROR && level != DVD_LOGGER_LEVEL_WARN)
        return;
    // vsnprintf cuts a longer message to 511 bytes and ends it with a zero.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    const QString message = QString::fromLocal8Bit(text).trimmed();
    if (!message.isEmpty())
        static_cast<ReaderLog *>(data)->errors.append(message);
}

// One language unit with such a menu is enough, whatever its language. A disc or title set without
// a menu table has none.
bool hasMenuOfType(const pgci_ut_t *table, quint8 type)
{
    if (!table || !table->lu)
        return false;
    for (int unit = 0; unit < table->nr_of_lus; ++unit) {
        const pgcit_t *chains = table->lu[unit].pgcit;
        if (!chains || !chains->pgci_srp)
            continue;
        for (int chain = 0; chain < chains->nr_of_pgci_srp; ++chain) {
            const quint8 entry = chains->pgci_srp[chain].entry_id;
            if ((entry & kEntryPgc) && (entry & kMenuTypeMask) == type)
                return true;
        }
    }
    return false;
}

// A stream's language, two ASCII letters when the disc gives them (type 1).
QString languageCode(unsigned type, quint16 code)
{
    constexpr unsigned kLanguageGiven = 1;
    // The first letter is in the high byte: 0x6A61 gives "ja".
    const char first = static_cast<char>(code >> 8);
    const char second = static_cast<char>(code & 0xFF);
    // isalpha is undefined for negative values, and char may be signed, hence the casts. Anything
    // but two letters gives an empty string.
    if (type != kLanguageGiven || !std::isalpha(static_cast<unsigned char>(first))
        || !std::isalpha(static_cast<unsigned char>(second)))
        return {};
    return QString(QLatin1Char(first)).append(QLatin1Char(second)).toLower();
}

// An audio stream's coding (0 AC-3, 2 and 3 MPEG, 4 LPCM, 6 DTS) and its
// channels, told less one.
DiscInfo::AudioFormat audioFormat(const audio_attr_t &audio)
{
    using Coding = DiscInfo::AudioFormat::Coding;
    Coding coding = Coding::Unknown;
    switch (audio.audio_format) {
    case 0:
        coding = Coding::Ac3;
        break;
    case 2:
    case 3:
        coding = Coding::Mpeg;
        break;
    case 4:
        coding = Coding::Lpcm;
        break;
    case 6:
        coding = Coding::Dts;
        break;
    default:
        break;
    }
    // A stored 1 is stereo and gives 2; a stored 5 gives 6.
    return {.coding = coding, .channels = static_cast<int>(audio.channels) + 1};
}

int fromBcd(quint8 value)
{
    // Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
    return (value >> 4) * 10 + (value & 0x0F);
}

// A program chain's playing time: BCD hours, minutes, seconds and frames, the
// frame rate in the two high bits of the frames (1: 25, 3: 29.97 per second).
qint64 playingTimeMs(const dvd_time_t &time)
{
    const int rateBits = time.frame_u >> 6;
    const int framesPerSecond = rateBits == 1 ? 25 : 30;
    const qint64 seconds = (fromBcd(time.hour) * 60 + fromBcd(time.minute)) * 60 + fromBcd(time.second);
    // The rate bits are masked off before the frames are decoded. A frame byte of 0x52 has rate
    // bits 1 and 12 frames, so it adds 12 * 1000 / 25 = 480 ms. The 29.97 rate is counted as 30,
    // and the division rounds down.
    return seconds * 1000 + fromBcd(time.frame_u & 0x3F) * 1000 / framesPerSecond;
}

// A title's playing time: that of the program chains its chapters are in.
qint64 titleLengthInSetMs(const ifo_handle_t *titleSet, int titleInSet)
{
    // Gives -1 for a length that cannot be told, which keeps it apart from a real length of 0.
    const vts_ptt_srpt_t *parts = titleSet->vts_ptt_srpt;
    const pgcit_t *chains = titleSet->vts_pgcit;
    if (!parts || !chains || !parts->title || titleInSet < 1 || titleInSet > parts->nr_of_srpts)
        return -1;
    const ttu_t &title = parts->title[titleInSet - 1];
    // Chapters often share a chain, and a chain's time must be added once: chapters in chains 1, 1
    // and 2 give the time of chain 1 plus that of chain 2.
    QList<int> counted;
    qint64 length = 0;
    for (int part = 0; part < title.nr_of_ptts && title.ptt; ++part) {
        const int chain = title.ptt[part].pgcn;
        if (counted.contains(chain))
            continue;
        // One chain that is not there makes the sum meaningless, so the whole length is given up
        // rather than told too short.
        if (chain < 1 || chain > chains->nr_of_pgci_srp || !chains->pgci_srp[chain - 1].pgc)
            return -1;
        counted.append(chain);
        length += playingTimeMs(chains->pgci_srp[chain - 1].pgc->playback_time);
    }
    return counted.isEmpty() ? -1 : length;
}

// The volume label of an image or a disc; for a folder, the folder's name.
QString volumeNameOf(dvd_reader_t *reader, const QString &path)
{
    // Room for 32 characters and the closing zero.
    char label[33] = {};
    // UDF's label is preferred, and ISO 9660's is asked for when that one is missing or empty.
    if (DVDUDFVolumeInfo(reader, label, sizeof label, nullptr, 0) == 0 && label[0])
        return QString::fromLatin1(label).trimmed();
    if (DVDISOVolumeInfo(reader, label, sizeof label, nullptr, 0) == 0 && label[0])
        return QString::fromLatin1(label).trimmed();
    QFileInfo folder(path);
    // For /films/Trip/VIDEO_TS the name is "Trip", as VIDEO_TS itself would tell discs apart from
    // nothing. An image or a drive without a label gets an empty name.
    if (folder.fileName().compare(QStringLiteral("VIDEO_TS"), Qt::CaseInsensitive) == 0)
        folder = QFileInfo(folder.absolutePath());
    return folder.isDir() ? folder.fileName() : QString();
}

bool titleVideoIsScrambled(dvd_reader_t *reader, int titleSet)
{
    DvdFile file(DVDOpenFile(reader, titleSet, DVD_READ_TITLE_VOBS));
    if (!file)
        return false;
    const ssize_t size = DVDFileSize(file.get());
    // The size is in sectors, and -1 when it cannot be told; the loop then does not run and the
    // answer is false.
    const int sectors = static_cast<int>(std::min<ssize_t>(size, kSectorsToProbe));
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kSectorSize));
    for (int sector = 0; sector < sectors; ++sector) {
        // A sector that cannot be read ends the probe. False therefore means that no scrambling
        // was seen, not that there is none.
        if (DVDReadBlocks(file.get(), sector, 1, buffer.data()) != 1)
            return false;
        if (DiscReader::sectorIsScrambled(buffer.data()))
            return true;
    }
    return false;
}

// Whether a cell is one of another angle than the first in an angle block:
// the title plays the cells of one angle, so its times count those alone.
bool isOtherAngle(const cell_playback_t &cell)
{
    // The type has to be checked as well: a cell outside any block also has a mode other than
    // first, and it does count.
    return cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL;
}

// A title's chapter table and the program chain its first chapter lies in,
// with that chain's cells; nothing where the tables do not hold together.
struct ChaptersChain {
    // Both point into the ifo_handle_t they were found in and are valid only while it is open.
    const ttu_t *unit;
    const pgc_t *pgc;
};

std::optional<ChaptersChain> chaptersChain(const ifo_handle_t *setInfo, int titleNumberInSet)
{
    const vts_ptt_srpt_t *chapters = setInfo->vts_ptt_srpt;
    const pgcit_t *chains = setInfo->vts_pgcit;
    if (!chapters || !chains || !chapters->title || !chains->pgci_srp || titleNumberInSet < 1
        || titleNumberInSet > chapters->nr_of_srpts)
        return std::nullopt;
    const ttu_t &unit = chapters->title[titleNumberInSet - 1];
    if (!unit.ptt || unit.nr_of_ptts < 1)
        return std::nullopt;
    // Chain numbers on the disc start at 1, and the table's index at 0. The chain of the first
    // chapter stands for the title; whether the other chapters share it is for chapterTimes to
    // check.
    const int chain = unit.ptt[0].pgcn;
    if (chain < 1 || chain > chains->nr_of_pgci_srp || !chains->pgci_srp[chain - 1].pgc)
        return std::nullopt;
    const pgc_t *pgc = chains->pgci_srp[chain - 1].pgc;
    // Callers index the cells without a check of their own. The program map is left to
    // chapterTimes, the one that needs it.
    if (!pgc->cell_playback)
        return std::nullopt;
    return ChaptersChain{.unit = &unit, .pgc = pgc};
}

// Where each chapter of a title begins, from the title set's chapter table
// and program chains; nothing when the chapters do not lie in one chain or
// the tables do not hold together.
QList<qint64> chapterTimes(const ifo_handle_t *setInfo, int titleNumberInSet)
{
    const std::optional<ChaptersChain> found = chaptersChain(setInfo, titleNumberInSet);
    if (!found || !found->pgc->program_map)
        return {};
    const ttu_t &unit = *found->unit;
    const pgc_t *pgc = found->pgc;
    const int chain = unit.ptt[0].pgcn;
    QList<qint64> starts;
    for (int chapter = 0; chapter < unit.nr_of_ptts; ++chapter) {
        const int program = unit.ptt[chapter].pgn;
        // One chapter that does not fit empties the whole list. Leaving it out would shift the
        // later ones, and index n - 1 would no longer be chapter n.
        if (unit.ptt[chapter].pgcn != chain || program < 1 || program > pgc->nr_of_programs)
            return {};
        const int firstCell = pgc->program_map[program - 1];
        if (firstCell < 1 || firstCell > pgc->nr_of_cells)
            return {};
        qint64 start = 0;
        // A chapter starts after all the cells before its first one. With cells of 10 s, 20 s
        // (angle 1) and 20 s (angle 2), a chapter whose first cell is number 4 starts at 10 + 20 =
        // 30 s, since angle 2 is skipped.
        for (int cell = 0; cell < firstCell - 1; ++cell) {
            if (!isOtherAngle(pgc->cell_playback[cell]))
                start += playingTimeMs(pgc->cell_playback[cell].playback_time);
        }
        // Starts may be equal but may not go back, so the list can be relied on to be in order.
        if (!starts.isEmpty() && start < starts.last())
            return {};
        starts.append(start);
    }
    return starts;
}

// The cells of angles after the first in the chain of a title's chapters.
QList<OtherAngleCell> otherAngleCells(const ifo_handle_t *setInfo, int titleNumberInSet)
{
    const std::optional<ChaptersChain> found = chaptersChain(setInfo, titleNumberInSet);
    if (!found)
        return {};
    const pgc_t *pgc = found->pgc;
    QList<OtherAngleCell> cells;
    // Set by a block's first cell and kept for the cells that follow it, so the order of the cells
    // matters here. The next block's first cell replaces it.
    qint64 firstAngleMs = 0;
    for (int cell = 0; cell < pgc->nr_of_cells; ++cell) {
        const cell_playback_t &playback = pgc->cell_playback[cell];
        if (playback.block_type != BLOCK_TYPE_ANGLE_BLOCK)
            continue;
        if (playback.block_mode == BLOCK_MODE_FIRST_CELL)
            firstAngleMs = playingTimeMs(playback.playback_time);
        else
            cells.append({.firstSector = playback.first_sector,
                          .lastSector = playback.last_sector,
                          .firstAngleMs = firstAngleMs});
    }
    return cells;
}

} // namespace

std::optional<DiscFacts> DiscReader::read(const QString &path, QString *error)
{
    // Declared before the reader, which holds its address and may still log while it is being
    // closed.
    ReaderLog log;
    const dvd_logger_cb logger = {&logReaderMessage};
    const auto fail = [&](const QString &what) -> std::optional<DiscFacts> {
        if (error) {
            *error = what;
            // The latest message is the one nearest to the failure. It is added in brackets, and
            // left out when nothing in it is fit for the user. A caller that passes no error
            // pointer gets just the empty result.
            const QString detail = log.errors.isEmpty() ? QString() : FailureText::detailForUser(log.errors.last());
            if (!detail.isEmpty())
                *error += QStringLiteral("（") + detail + QStringLiteral("）");
        }
        return std::nullopt;
    };

    DvdReader reader(DVDOpen2(&log, &logger, QFile::encodeName(path).constData()));
    if (!reader)
        return fail(QStringLiteral("DVDとして開けません"));
    Ifo manager(ifoOpen(reader.get(), 0));
    if (!manager || !manager->tt_srpt || !manager->vmgi_mat)
        return fail(QStringLiteral("ナビゲーション情報 VIDEO_TS.IFO が壊れています"));

    DiscFacts info;
    info.hasTitleMenu = hasMenuOfType(manager->pgci_ut, kMenuTypeTitle);
    info.titleMenuWide = manager->vmgi_mat->vmgm_video_attr.display_aspect_ratio == kWideAspect;
    const tt_srpt_t *table = manager->tt_srpt;
    // Titles keep the order of the manager's table, so title n is at index n - 1. An angle count
    // of 0 is told as 1.
    for (int index = 0; index < table->nr_of_srpts; ++index)
        info.titles.append({.chapters = table->title[index].nr_of_ptts,
                            .titleSet = table->title[index].title_set_nr,
                            .angles = std::max<int>(table->title[index].nr_of_angles, 1)});
    // Sized here so that the loop over the title sets can assign by index. A title whose set
    // number matches none of the sets keeps its empty lists.
    info.chapterStartsMs.resize(info.titles.size());
    info.otherAngleCellsOf.resize(info.titles.size());
    if (info.titles.isEmpty())
        return fail(QStringLiteral("再生できるタイトルがありません"));

    const int titleSets = manager->vmgi_mat->vmg_nr_of_title_sets;
    // Sets are numbered from 1 and appended in order, which puts set n at index n - 1. Passing
    // over an unreadable one would break that for the sets after it.
    for (int set = 1; set <= titleSets; ++set) {
        Ifo setInfo(ifoOpen(reader.get(), set));
        if (!setInfo || !setInfo->vtsi_mat)
            return fail(QStringLiteral("ナビゲーション情報 VTS_%1_0.IFO が壊れています").arg(set, 2, 10, QLatin1Char('0')));
        DiscInfo::TitleSet facts;
        facts.hasRootMenu = hasMenuOfType(setInfo->pgci_ut, kMenuTypeRoot);
        // Video format 1 is PAL, with 25 frames per second.
        facts.framesPerSecond = setInfo->vtsi_mat->vts_video_attr.video_format == 1 ? 25 : 30;
        facts.menusWide = setInfo->vtsi_mat->vtsm_video_attr.display_aspect_ratio == kWideAspect;
        facts.titlesWide = setInfo->vtsi_mat->vts_video_attr.display_aspect_ratio == kWideAspect;
        const vtsi_mat_t &attributes = *setInfo->vtsi_mat;
        // The attribute table has room for 8 streams, so a larger count from the disc must not be
        // followed. Each stream adds to both lists, even with an empty language, so that an index
        // means the same stream in either.
        for (int stream = 0; stream < std::min<int>(attributes.nr_of_vts_audio_streams, 8); ++stream) {
            const audio_attr_t &audio = attributes.vts_audio_attr[stream];
            facts.audioLanguages.append(languageCode(audio.lang_type, audio.lang_code));
            facts.audioFormats.append(audioFormat(audio));
        }
        // A subpicture's code extension 9 marks forced captions.
        constexpr int kForcedCaptions = 9;
        // The same holds for subtitles, with room for 32.
        for (int stream = 0; stream < std::min<int>(attributes.nr_of_vts_subp_streams, 32); ++stream) {
            const subp_attr_t &subtitle = attributes.vts_subp_attr[stream];
            facts.subtitleLanguages.append(languageCode(subtitle.type, subtitle.lang_code));
            facts.subtitlesForced.append(subtitle.code_extension == kForcedCaptions);
        }
        info.titleSets.append(facts);
        for (int index = 0; index < table->nr_of_srpts; ++index) {
            // vts_ttn is the title's number within its set, not on the disc: the disc's title 5
            // may be title 1 of set 3. This has to be done while setInfo is open, since its tables
            // go at the end of this round.
            if (table->title[index].title_set_nr == set) {
                info.titles[index].lengthMs = titleLengthInSetMs(setInfo.get(), table->title[index].vts_ttn);
                info.chapterStartsMs[index] = chapterTimes(setInfo.get(), table->title[index].vts_ttn);
                info.otherAngleCellsOf[index] = otherAngleCells(setInfo.get(), table->title[index].vts_ttn);
            }
        }
    }
    info.volumeName = volumeNameOf(reader.get(), path);
    // The same navigation files are the same disc, in a drive, an image or a folder.
    unsigned char id[16] = {};
    // The 16 bytes become 32 hexadecimal digits. On failure discId is left as it was, and the read
    // goes on.
    if (DVDDiscID(reader.get(), id) == 0)
        info.discId = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(id), sizeof id).toHex());
    // Only the set of the disc's first title is sampled, as a stand for the whole disc.
    if (!info.titleSets.isEmpty())
        info.scrambled = titleVideoIsScrambled(reader.get(), info.titles.first().titleSet);
    return info;
}

bool DiscReader::sectorIsScrambled(const unsigned char *sector)
{
    // A pack header (00 00 01 BA) followed by a PES packet of video, audio or
    // private stream 1, whose flags byte carries PES_scrambling_control.
    if (sector[0] != 0 || sector[1] != 0 || sector[2] != 1 || sector[3] != 0xBA)
        return false;
    // A pack header without stuffing is 14 bytes long, so the next start code is at offset 14. The
    // sector must hold at least 21 bytes.
    if (sector[14] != 0 || sector[15] != 0 || sector[16] != 1)
        return false;
    const unsigned char stream = sector[17];
    // 0xBD is private stream 1, 0xC0 to 0xDF are audio and 0xE0 to 0xEF video. A navigation pack
    // has a system header (0xBB) here and says nothing either way, which is why several sectors
    // are looked at.
    const bool carriesMedia = stream == 0xBD || (stream >= 0xC0 && stream <= 0xEF);
    // The two bits of 0x30 are zero for clear data: 0x80 is clear, 0x90 is scrambled.
    return carriesMedia && (sector[20] & 0x30) != 0;
}

bool DiscReader::canDecrypt()
{
    // The library is loaded just to see that it can be and let go at once, so the answer holds for
    // the moment of the call.
    void *library = dlopen("libdvdcss.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    dlclose(library);
    return true;
}

bool DiscReader::driveReportsProtection(const QString &device)
{
    struct stat status {};
    // Only a block device can be asked; images and folders give false. stat follows links, so a
    // link to the drive works as well.
    if (::stat(QFile::encodeName(device).constData(), &status) != 0 || !S_ISBLK(status.st_mode))
        return false;
    // O_NONBLOCK lets a drive be opened even when no disc in it is ready, instead of failing or
    // waiting for one.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    dvd_struct request {};
    request.type = DVD_STRUCT_COPYRIGHT;
    request.copyright.layer_num = 0;
    // A drive that does not answer the request counts as reporting no protection, the same as a
    // cpst of 0.
    const bool protectedDisc = ::ioctl(fd, DVD_READ_STRUCT, &request) == 0 && request.copyright.cpst != 0;
    ::close(fd);
    return protectedDisc;
}
