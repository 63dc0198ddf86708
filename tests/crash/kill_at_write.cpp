// Preloaded into the crash driver: kills the process (SIGKILL) at the Nth
// write, sync or rename that touches the folder CORVALE_KILL_DIR, before the
// call is made. CORVALE_KILL_AT=N; without it nothing is killed.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by all the wrappers, so N is a position in one combined sequence of writes, syncs and
// renames. Being atomic, it gives calls from different threads different numbers, and just one of
// them can match N.
std::atomic<long> g_calls{0};

const char* folder()
{
    static const char* f = std::getenv("CORVALE_KILL_DIR");
    return f;
}

long killAt()
{
    // Unset, zero, negative or non-numeric text all leave killing off, since atol yields 0 for
    // text without a number.
    static const long n = std::getenv("CORVALE_KILL_AT") ? std::atol(std::getenv("CORVALE_KILL_AT")) : 0;
    return n;
}

bool inFolder(const char* path)
{
    const char* f = folder();
    return f && path && std::strncmp(path, f, std::strlen(f)) == 0;
}

bool fdInFolder(int fd)
{
    if (!folder())
        return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // The /proc link turns a descriptor back into its path. readlink adds no terminator, hence the
    // byte held back for it.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return inFolder(target);
}

void count(bool touches)
{
    // The tests run left to right, so calls outside the folder do not advance the counter. With
    // N=3, two matching calls go through and the third dies before reaching the real function.
    if (touches && killAt() > 0 && ++g_calls == killAt())
        ::kill(::getpid(), SIGKILL);
}

template <class F>
F next(const char* name)
{
    // RTLD_NEXT searches the libraries after this one; finding the wrapper itself would recurse
    // without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    // Standard input, output and error are left out, so console output never shifts the count,
    // even when redirected into the folder.
    count(fd > 2 && fdInFolder(fd));
    return real(fd, buf, n);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    count(fdInFolder(fd));
    return real(fd, buf, n, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    count(fdInFolder(fd));
    return real(fd, buf, n, offset);
}

int fsync(int fd)
{
    static auto real = next<int (*)(int)>("fsync");
    count(fdInFolder(fd));
    return real(fd);
}

int fdatasync(int fd)
{
    static auto real = next<int (*)(int)>("fdatasync");
    count(fdInFolder(fd));
    return real(fd);
}

int rename(const char* from, const char* to)
{
    static auto real = next<int (*)(const char*, const char*)>("rename");
    // A rename counts once, whether one end or both lie in the folder.
    count(inFolder(to) || inFolder(from));
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    count(inFolder(to) || inFolder(from));
    return real(fromDir, from, toDir, to);
}

} // extern "C"
