/*
 * Puts a SQLite VFS in front of the default one and moves the offsets and sizes of main database
 * files by HeaderSize, so that SQLite's byte 0 lies right behind the header. xOpen fixes the shift
 * of a file once, and the I/O methods add it on the way in or take it off a size on the way out.
 * All other work goes to the default VFS unchanged. ShiftedVfsName fills in and registers the VFS
 * once per process, and has to run before anything else initialises SQLite, because its
 * configuration calls are refused afterwards.
 */
#include "platform/dao/shifted_vfs.h"

#include "platform/dao/file_header.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace dao::detail {

namespace {

constexpr char VfsName[] = "corvale-shifted";
constexpr int StatementJournalInMemory = 4 * 1024 * 1024;

// SQLite knows this only as a sqlite3_file*, so base has to stay the first member for the cast in
// self() to hold.
struct ShiftedFile {
    sqlite3_file base;      // our methods
    sqlite3_int64 shift;    // HeaderSize for a main database file, 0 otherwise
    sqlite3_file* inner;    // the default VFS's file, allocated right behind us
};

// Both are set once, inside ShiftedVfsName. SQLite keeps the pointer to shiftedVfs after
// registration, so it must live as long as the process.
sqlite3_vfs* innerVfs = nullptr;
sqlite3_vfs shiftedVfs;

ShiftedFile* self(sqlite3_file* f) { return reinterpret_cast<ShiftedFile*>(f); }
const sqlite3_io_methods* in(sqlite3_file* f) { return self(f)->inner->pMethods; }

int xClose(sqlite3_file* f)
{
    int rc = SQLITE_OK;
    // Null methods mean the inner file never opened, and then there is nothing to close.
    if (self(f)->inner->pMethods)
        rc = in(f)->xClose(self(f)->inner);
    return rc;
}

int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
{
    return in(f)->xRead(self(f)->inner, buf, n, off + self(f)->shift);
}

int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    return in(f)->xWrite(self(f)->inner, buf, n, off + self(f)->shift);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    // A truncation to 0 still leaves the header's bytes in the file.
    return in(f)->xTruncate(self(f)->inner, size + self(f)->shift);
}

int xSync(sqlite3_file* f, int flags) { return in(f)->xSync(self(f)->inner, flags); }

int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    const int rc = in(f)->xFileSize(self(f)->inner, size);
    if (rc == SQLITE_OK) {
        *size -= self(f)->shift;
        // A file shorter than the header, such as one just created, would give a negative size. It
        // counts as empty, which SQLite takes for a new database.
        if (*size < 0)
            *size = 0;
    }
    return rc;
}

int xLock(sqlite3_file* f, int level) { return in(f)->xLock(self(f)->inner, level); }
int xUnlock(sqlite3_file* f, int level) { return in(f)->xUnlock(self(f)->inner, level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return in(f)->xCheckReservedLock(self(f)->inner, out); }

int xFileControl(sqlite3_file* f, int op, void* arg)
{
    switch (op) {
    case SQLITE_FCNTL_SIZE_HINT: {
        // The hint is shifted in a copy, so the caller's own value stays as SQLite set it.
        sqlite3_int64 hint = *static_cast<sqlite3_int64*>(arg) + self(f)->shift;
        return in(f)->xFileControl(self(f)->inner, op, &hint);
    }
    case SQLITE_FCNTL_MMAP_SIZE:
        // Mapped pages would bypass the shift.
        *static_cast<sqlite3_int64*>(arg) = 0;
        return SQLITE_OK;
    default:
        return in(f)->xFileControl(self(f)->inner, op, arg);
    }
}

int xSectorSize(sqlite3_file* f) { return in(f)->xSectorSize(self(f)->inner); }
int xDeviceCharacteristics(sqlite3_file* f) { return in(f)->xDeviceCharacteristics(self(f)->inner); }

// Shared memory holds the WAL index and not file content, so its regions and lock offsets take no
// shift.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** pp)
{
    return in(f)->xShmMap(self(f)->inner, region, size, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return in(f)->xShmLock(self(f)->inner, offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { in(f)->xShmBarrier(self(f)->inner); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return in(f)->xShmUnmap(self(f)->inner, deleteFlag); }

// SQLITE_OK with a null pointer tells SQLite that no mapped page is available, and it falls back
// to xRead.
int xFetch(sqlite3_file*, sqlite3_int64, int, void** pp)
{
    *pp = nullptr;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The entries follow the member order of sqlite3_io_methods. Version 3 is the one that includes
// xFetch and xUnfetch.
const sqlite3_io_methods shiftedMethods = {
    3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock,
    xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap,
    xFetch, xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    ShiftedFile* file = self(f);
    file->base.pMethods = nullptr;
    // The memory behind us belongs to the same allocation, which szOsFile makes large enough for
    // both files.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    file->shift = (flags & SQLITE_OPEN_MAIN_DB) ? HeaderSize : 0;
    const int rc = innerVfs->xOpen(innerVfs, name, file->inner, flags, outFlags);
    // SQLite calls xClose after a failed open too if the methods are set. Following the inner file
    // here gets it closed exactly when it asks for that.
    if (file->inner->pMethods)
        file->base.pMethods = &shiftedMethods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return innerVfs->xDelete(innerVfs, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return innerVfs->xAccess(innerVfs, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return innerVfs->xFullPathname(innerVfs, name, n, out); }
void* xDlOpen(sqlite3_vfs*, const char* name) { return innerVfs->xDlOpen(innerVfs, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { innerVfs->xDlError(innerVfs, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return innerVfs->xDlSym(innerVfs, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { innerVfs->xDlClose(innerVfs, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return innerVfs->xRandomness(innerVfs, n, out); }
int xSleep(sqlite3_vfs*, int us) { return innerVfs->xSleep(innerVfs, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return innerVfs->xCurrentTime(innerVfs, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) { return innerVfs->xGetLastError ? innerVfs->xGetLastError(innerVfs, n, msg) : 0; }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return innerVfs->xCurrentTimeInt64(innerVfs, t); }

} // namespace

const char* ShiftedVfsName()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the VFS is registered.
    std::call_once(once, [] {
        // A savepoint's copies of the pages it changes stay in memory up to
        // this size instead of going to a temporary file (an import keeps
        // one savepoint per line). Only possible before SQLite starts.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, StatementJournalInMemory);
        // No count of SQLite's memory is kept (nothing reads it), so that its
        // allocations go without taking the counting lock.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
        innerVfs = sqlite3_vfs_find(nullptr);
        std::memset(&shiftedVfs, 0, sizeof shiftedVfs);
        // Version 2 ends with xCurrentTimeInt64, so the system call members of version 3 are not
        // offered.
        shiftedVfs.iVersion = 2;
        shiftedVfs.szOsFile = int(sizeof(ShiftedFile)) + innerVfs->szOsFile;
        shiftedVfs.mxPathname = innerVfs->mxPathname;
        shiftedVfs.zName = VfsName;
        shiftedVfs.xOpen = xOpen;
        shiftedVfs.xDelete = xDelete;
        shiftedVfs.xAccess = xAccess;
        shiftedVfs.xFullPathname = xFullPathname;
        shiftedVfs.xDlOpen = xDlOpen;
        shiftedVfs.xDlError = xDlError;
        shiftedVfs.xDlSym = xDlSym;
        shiftedVfs.xDlClose = xDlClose;
        shiftedVfs.xRandomness = xRandomness;
        shiftedVfs.xSleep = xSleep;
        shiftedVfs.xCurrentTime = xCurrentTime;
        shiftedVfs.xGetLastError = xGetLastError;
        shiftedVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps the default VFS as default, so a connection gets the shift only by naming
        // this VFS when it opens.
        sqlite3_vfs_register(&shiftedVfs, 0);
    });
    return VfsName;
}

namespace {
// Registered as the program loads, before anything else can start SQLite.
const char* const kRegisteredAtLoad = ShiftedVfsName();
} // namespace

} // namespace dao::detail
