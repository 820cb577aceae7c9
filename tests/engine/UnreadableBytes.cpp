// A stretch of a file that the operating system cannot read, as a scratched
// disc's or a damaged image's: preloaded into the engine's helper
// (LD_PRELOAD), it answers every read of the file that touches the stretch
// with EIO, after a delay as a drive that retries a bad block takes it.
//
//   LUMBREL_UNREADABLE_FILE      the file
//   LUMBREL_UNREADABLE_BYTES     FROM-TO, the stretch's bytes (TO not included)
//   LUMBREL_UNREADABLE_DELAY_MS  how long each failing read takes (0 if unset)
//   LUMBREL_UNREADABLE_LOG       a file that gets a line for each failing read:
//                                the monotonic clock's milliseconds, the offset
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

struct Stretch {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t from = 0;
    off_t to = 0;
    long delayMs = 0;
    const char *log = nullptr;
};

const Stretch &stretch()
{
    static const Stretch told = [] {
        Stretch s;
        const char *file = std::getenv("LUMBREL_UNREADABLE_FILE");
        const char *bytes = std::getenv("LUMBREL_UNREADABLE_BYTES");
        struct stat info {};
        long long from = 0;
        long long to = 0;
        if (!file || !bytes || stat(file, &info) != 0 || std::sscanf(bytes, "%lld-%lld", &from, &to) != 2)
            return s;
        s.known = true;
        s.device = info.st_dev;
        s.inode = info.st_ino;
        s.from = from;
        s.to = to;
        if (const char *delay = std::getenv("LUMBREL_UNREADABLE_DELAY_MS"))
            s.delayMs = std::atol(delay);
        s.log = std::getenv("LUMBREL_UNREADABLE_LOG");
        return s;
    }();
    return told;
}

// Whether a read of count bytes at offset of the file behind fd touches the
// stretch; if so, it has taken its time and been logged.
bool fails(int fd, off_t offset, size_t count)
{
    const Stretch &s = stretch();
    if (!s.known || count == 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_dev != s.device || info.st_ino != s.inode)
        return false;
    if (offset + static_cast<off_t>(count) <= s.from || offset >= s.to)
        return false;
    if (s.delayMs > 0) {
        const timespec delay{s.delayMs / 1000, (s.delayMs % 1000) * 1000000};
        nanosleep(&delay, nullptr);
    }
    if (s.log) {
        static std::mutex logMutex;
        std::lock_guard lock(logMutex);
        if (FILE *log = std::fopen(s.log, "a")) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(log, "%lld %lld\n", static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                         static_cast<long long>(offset));
            std::fclose(log);
        }
    }
    errno = EIO;
    return true;
}

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto own = next<ssize_t (*)(int, void *, size_t)>("read");
    if (stretch().known) {
        const int saved = errno;
        const off_t at = lseek(fd, 0, SEEK_CUR);
        errno = saved;
        if (at >= 0 && fails(fd, at, count))
            return -1;
    }
    return own(fd, buffer, count);
}

extern "C" ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    static const auto own = next<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    if (fails(fd, offset, count))
        return -1;
    return own(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void *buffer, size_t count, off64_t offset)
{
    static const auto own = next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
    if (fails(fd, static_cast<off_t>(offset), count))
        return -1;
    return own(fd, buffer, count, offset);
}
