/* The memory a group of processes holds, each physical page counted once
 * however many of them map it, and whoever else maps it too: what their PSS
 * would add up to with nothing else running. Reads /proc/PID/pagemap, which
 * tells the pages only to root (CAP_SYS_ADMIN); prints the figure in kB, or
 * nothing and status 1 where the pages are not told.
 *
 *   resident-pages PID...
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static uint64_t *frames;
static size_t count, capacity;

static void add_frame(uint64_t frame)
{
    if (count == capacity) {
        capacity = capacity ? capacity * 2 : 65536;
        frames = realloc(frames, capacity * sizeof *frames);
        if (!frames)
            exit(1);
    }
    frames[count++] = frame;
}

static int by_value(const void *a, const void *b)
{
    const uint64_t x = *(const uint64_t *)a, y = *(const uint64_t *)b;
    return x < y ? -1 : x > y;
}

/* Adds the physical pages of one process; 0 when none could be told. */
static int read_process(const char *pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/maps", pid);
    FILE *maps = fopen(path, "r");
    snprintf(path, sizeof path, "/proc/%s/pagemap", pid);
    const int pagemap = open(path, O_RDONLY);
    if (!maps || pagemap < 0)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    int told = 0;
    char line[4096];
    uint64_t entries[512];
    while (fgets(line, sizeof line, maps)) {
        unsigned long start, end;
        if (sscanf(line, "%lx-%lx", &start, &end) != 2 || strstr(line, "[vsyscall]"))
            continue;
        for (unsigned long at = start; at < end;) {
            size_t pages = (end - at) / page;
            if (pages > 512)
                pages = 512;
            const ssize_t got = pread(pagemap, entries, pages * sizeof *entries, (off_t)(at / page * sizeof *entries));
            if (got <= 0)
                break;
            for (size_t i = 0; i < (size_t)got / sizeof *entries; ++i) {
                const uint64_t frame = entries[i] & ((UINT64_C(1) << 55) - 1);
                if (!(entries[i] >> 63 & 1))
                    continue;
                if (frame)
                    told = 1;
                add_frame(frame);
            }
            at += (unsigned long)got / sizeof *entries * page;
        }
    }
    fclose(maps);
    close(pagemap);
    return told;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: resident-pages PID...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        if (!read_process(argv[i]))
            return 1;
    qsort(frames, count, sizeof *frames, by_value);
    size_t distinct = 0;
    for (size_t i = 0; i < count; ++i)
        distinct += i == 0 || frames[i] != frames[i - 1];
    printf("%zu\n", distinct * (size_t)sysconf(_SC_PAGESIZE) / 1024);
    return 0;
}
