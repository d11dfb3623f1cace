/*
 * Wraps SQLite's default VFS so that the pages of a main database that reserves kPageCheckBytes at
 * their end carry a check over their contents and page number. The check is written with each
 * whole page and verified when the page is read back. Each file's state comes from the header read
 * at open or from the first page written. Pages written while the state is still unknown are
 * queued and sealed once that first page lands. A damaged page fails its read with
 * SQLITE_IOERR_DATA and leaves the file name for lastDamagedFile. Callers run usePageChecks once,
 * then query files through private file controls.
 */
#include "store/page_check.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace store {

namespace {

// The file control that asks whether a file's pages are checked (outside SQLite's own opcodes).
constexpr int kPagesCheckedControl = 0x5658;
// Answered with the number of the first page whose check fails, 0 when every page holds, and -1
// when it cannot tell.
constexpr int kFirstDamagedControl = 0x5659;
// Takes an int: zero lets reads through unchecked, and anything else restores verification.
constexpr int kVerifyControl = 0x565a;

// Set once by usePageChecks to the default VFS found before ours is registered; every forwarding
// call below goes to it.
sqlite3_vfs* root = nullptr; // the system's own layer, under ours

// Kept per thread, so lastDamagedFile reports the file named by the calling thread's own failed
// read.
thread_local std::string lastDamaged;

// Unknown until a header has been read or written; Unchecked for files without the SQLite magic or
// with a different reserve.
enum class State { Unknown, Unchecked, Checked };

// SQLite allocates szOsFile bytes per open file: this struct sits at their start, and the default
// layer's file follows at kHead.
struct CheckedFile {
    // checkedOpen leaves it null, zeroed by memset, when the open fails, so SQLite never calls
    // these methods for that file.
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file* real;
    bool mainDb;
    const char* name; // SQLite keeps it until the file is closed
    State state;
    bool unverified; // reads given as they are (verifyPages)
    int pageSize;
    // Pages of a new file written before its first page said whether they carry checks.
    std::vector<sqlite3_int64>* pending;
    // Allocated at the first sealed write with 64 KiB, which fits any page size, and freed in
    // checkedClose.
    unsigned char* scratch; // a page with its check, as written
};

// Both helpers rely on base being the first member, so the pointer SQLite passes is the
// CheckedFile itself.
const sqlite3_io_methods* realMethods(sqlite3_file* file) {
    return reinterpret_cast<CheckedFile*>(file)->real->pMethods;
}
sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<CheckedFile*>(file)->real;
}

// Reads the first 100 bytes of a database: the 16-byte magic including its terminating NUL, the
// big-endian page size at bytes 16-17, and the reserved bytes per page at byte 20.
void readHeader(CheckedFile* f, const unsigned char* header) {
    if (std::memcmp(header, "SQLite format 3", 16) != 0) {
        f->state = State::Unchecked;
        return;
    }
    // Example: bytes 0x10 0x00 give 4096; 0x00 0x01 gives 1, which the file format uses for 65536.
    const int size = header[16] << 8 | header[17];
    f->pageSize = size == 1 ? 65536 : size;
    // A file is Checked only when its per-page reserve equals kPageCheckBytes; any other reserve
    // leaves its pages unverified.
    f->state = header[20] == kPageCheckBytes ? State::Checked : State::Unchecked;
}

// A page-shaped access is a power of two from 512 to 65536, at an offset that is a multiple of it.
// For example, 4096 bytes at 8192 passes, while the 100-byte header alone does not.
bool isPage(int amount, sqlite3_int64 offset) {
    return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0 && offset % amount == 0;
}

// The bytes of a page before its check, and where it lies: a page read from another place, or zeroed,
// does not match.
std::uint64_t pageCheck(const unsigned char* page, int size, sqlite3_int64 number) {
    // Seeded with the page number, so the same bytes at another page give another check.
    std::uint64_t h = 0x6a09e667f3bcc908ULL ^ (std::uint64_t(number) * 0x9e3779b97f4a7c15ULL);
    // Reads 8-byte little-endian words only up to the reserved tail, so the check never covers its
    // own bytes.
    for (int at = 0; at + 8 <= size - kPageCheckBytes; at += 8) {
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i)
            word |= std::uint64_t(page[at + i]) << (8 * i);
        h = (h ^ word) * 0xff51afd7ed558ccdULL;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

// Writes the 8 check bytes little-endian at the start of the reserved tail, the same place
// holdsCheck compares.
void storeCheck(unsigned char* page, int size, sqlite3_int64 number) {
    const std::uint64_t check = pageCheck(page, size, number);
    for (int i = 0; i < 8; ++i)
        page[size - kPageCheckBytes + i] = static_cast<unsigned char>(check >> (8 * i));
}

// A zeroed page, or a page copied from another page number, fails this comparison.
bool holdsCheck(const unsigned char* page, int size, sqlite3_int64 number) {
    const std::uint64_t check = pageCheck(page, size, number);
    for (int i = 0; i < 8; ++i)
        if (page[size - kPageCheckBytes + i] != static_cast<unsigned char>(check >> (8 * i))) return false;
    return true;
}

// Seals a copy in scratch, because the buffer SQLite hands to xWrite is const.
int writeChecked(CheckedFile* f, const void* data, int amount, sqlite3_int64 offset) {
    if (!f->scratch) f->scratch = static_cast<unsigned char*>(sqlite3_malloc(65536));
    if (!f->scratch) return SQLITE_NOMEM;
    std::memcpy(f->scratch, data, std::size_t(amount));
    // Page numbers start at 1: with a page size of 4096, offset 8192 is page 3.
    storeCheck(f->scratch, amount, offset / amount + 1);
    return f->real->pMethods->xWrite(f->real, f->scratch, amount, offset);
}

// The pages of a new file written before its first page: given their checks now that it says so.
int settlePending(CheckedFile* f) {
    int rc = SQLITE_OK;
    if (f->state == State::Checked && f->pending) {
        std::vector<unsigned char> page;
        for (sqlite3_int64 offset : *f->pending) {
            page.resize(std::size_t(f->pageSize));
            rc = f->real->pMethods->xRead(f->real, page.data(), f->pageSize, offset);
            if (rc != SQLITE_OK) break;
            rc = writeChecked(f, page.data(), f->pageSize, offset);
            if (rc != SQLITE_OK) break;
        }
    }
    // Cleared on every outcome, including a failed re-read, so no page is settled twice.
    if (f->pending) f->pending->clear();
    return rc;
}

// Scans each whole page from the start through the default layer, bypassing checkedRead, so the
// unverified flag has no effect. Returns -1 for a non-main file, an unchecked file or a failed
// read, and 0 when every page holds.
long firstDamaged(CheckedFile* f) {
    sqlite3_int64 size = 0;
    if (!f->mainDb || f->state != State::Checked ||
        f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK)
        return -1;
    std::vector<unsigned char> page(std::size_t(f->pageSize));
    for (sqlite3_int64 offset = 0; offset + f->pageSize <= size; offset += f->pageSize) {
        if (f->real->pMethods->xRead(f->real, page.data(), f->pageSize, offset) != SQLITE_OK) return -1;
        if (!holdsCheck(page.data(), f->pageSize, offset / f->pageSize + 1)) return long(offset / f->pageSize + 1);
    }
    return 0;
}

// Frees what this layer allocated, and closes the inner file only when it still has methods.
int checkedClose(sqlite3_file* file) {
    auto* f = reinterpret_cast<CheckedFile*>(file);
    delete f->pending;
    sqlite3_free(f->scratch);
    f->pending = nullptr;
    f->scratch = nullptr;
    return f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
}

int checkedRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    auto* f = reinterpret_cast<CheckedFile*>(file);
    const int rc = f->real->pMethods->xRead(f->real, data, amount, offset);
    // Journals and other non-main files, and failed reads, pass through untouched.
    if (!f->mainDb || rc != SQLITE_OK) return rc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Any read of the header refreshes the state, so the file is judged by its header as it
    // currently stands.
    if (offset == 0 && amount >= 100) readHeader(f, bytes);
    // Only reads of exactly one whole page are checked, since the check covers the full page; the
    // 100-byte header read passes unchecked.
    if (f->state == State::Checked && !f->unverified && amount == f->pageSize && isPage(amount, offset) &&
        !holdsCheck(bytes, amount, offset / amount + 1)) {
        lastDamaged = f->name ? f->name : "";
        // SQLite's extended error code for data that fails an integrity check.
        return SQLITE_IOERR_DATA;
    }
    return rc;
}

int checkedWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    auto* f = reinterpret_cast<CheckedFile*>(file);
    // Only the main database carries checks; its journal and WAL are written as given.
    if (!f->mainDb) return f->real->pMethods->xWrite(f->real, data, amount, offset);
    const bool firstPage = offset == 0 && amount >= 100;
    // The state follows the header being written, so a new database takes its state from its first
    // page.
    if (firstPage) readHeader(f, static_cast<const unsigned char*>(data));
    if (!isPage(amount, offset)) return f->real->pMethods->xWrite(f->real, data, amount, offset);
    // While no header is known, pages go out unsealed and their offsets are queued for
    // settlePending.
    if (f->state == State::Unknown) {
        if (!f->pending) f->pending = new (std::nothrow) std::vector<sqlite3_int64>;
        if (!f->pending) return SQLITE_NOMEM;
        f->pending->push_back(offset);
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    }
    // Only writes of exactly the file's page size are sealed.
    const int rc = f->state == State::Checked && amount == f->pageSize
                       ? writeChecked(f, data, amount, offset)
                       : f->real->pMethods->xWrite(f->real, data, amount, offset);
    // Once the first page is out and the state is known, the pages queued earlier are sealed.
    return rc == SQLITE_OK && firstPage ? settlePending(f) : rc;
}

int checkedTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return realMethods(file)->xTruncate(realOf(file), size);
}
int checkedSync(sqlite3_file* file, int flags) {
    return realMethods(file)->xSync(realOf(file), flags);
}
int checkedFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realMethods(file)->xFileSize(realOf(file), size);
}
int checkedLock(sqlite3_file* file, int level) {
    return realMethods(file)->xLock(realOf(file), level);
}
int checkedUnlock(sqlite3_file* file, int level) {
    return realMethods(file)->xUnlock(realOf(file), level);
}
int checkedReservedLock(sqlite3_file* file, int* out) {
    return realMethods(file)->xCheckReservedLock(realOf(file), out);
}
// Answers this layer's three opcodes itself and passes every other opcode down to the default
// layer.
int checkedFileControl(sqlite3_file* file, int op, void* arg) {
    auto* f = reinterpret_cast<CheckedFile*>(file);
    if (op == kPagesCheckedControl) {
        *static_cast<int*>(arg) = f->mainDb && f->state == State::Checked;
        return SQLITE_OK;
    }
    if (op == kVerifyControl) {
        f->unverified = *static_cast<int*>(arg) == 0;
        return SQLITE_OK;
    }
    if (op == kFirstDamagedControl) {
        *static_cast<long*>(arg) = firstDamaged(f);
        return SQLITE_OK;
    }
    return f->real->pMethods->xFileControl(f->real, op, arg);
}
int checkedSectorSize(sqlite3_file* file) {
    return realMethods(file)->xSectorSize(realOf(file));
}
int checkedDeviceCharacteristics(sqlite3_file* file) {
    return realMethods(file)->xDeviceCharacteristics(realOf(file));
}
// Forwards only when the inner methods are version 2 or later and provide the call; otherwise it
// returns an I/O error.
int checkedShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    const sqlite3_io_methods* m = realMethods(file);
    return m->iVersion >= 2 && m->xShmMap ? m->xShmMap(realOf(file), region, size, extend, out) : SQLITE_IOERR;
}
int checkedShmLock(sqlite3_file* file, int offset, int n, int flags) {
    const sqlite3_io_methods* m = realMethods(file);
    return m->iVersion >= 2 && m->xShmLock ? m->xShmLock(realOf(file), offset, n, flags) : SQLITE_IOERR;
}
void checkedShmBarrier(sqlite3_file* file) {
    const sqlite3_io_methods* m = realMethods(file);
    if (m->iVersion >= 2 && m->xShmBarrier) m->xShmBarrier(realOf(file));
}
int checkedShmUnmap(sqlite3_file* file, int deleteFlag) {
    const sqlite3_io_methods* m = realMethods(file);
    // With no unmap call below, there is nothing to release, so it reports success.
    return m->iVersion >= 2 && m->xShmUnmap ? m->xShmUnmap(realOf(file), deleteFlag) : SQLITE_OK;
}
// No memory-mapped page escapes the check: every page is read through xRead.
int checkedFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
// Nothing was ever mapped, so there is nothing to release.
int checkedUnfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// Version 3 makes SQLite consult xFetch and xUnfetch, which here never map a page.
const sqlite3_io_methods kMethods = {
    3,
    checkedClose,
    checkedRead,
    checkedWrite,
    checkedTruncate,
    checkedSync,
    checkedFileSize,
    checkedLock,
    checkedUnlock,
    checkedReservedLock,
    checkedFileControl,
    checkedSectorSize,
    checkedDeviceCharacteristics,
    checkedShmMap,
    checkedShmLock,
    checkedShmBarrier,
    checkedShmUnmap,
    checkedFetch,
    checkedUnfetch,
};

// The file's own structure first, its system file right after (aligned as SQLite aligns both).
constexpr int kHead = int((sizeof(CheckedFile) + 7) & ~std::size_t(7));

// Opens the default layer's file in the bytes after kHead, and sets base.pMethods only on success.
int checkedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<CheckedFile*>(file);
    std::memset(f, 0, sizeof *f);
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHead);
    const int rc = root->xOpen(root, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // An inner layer may leave its methods set after a failed open; that file is closed here,
        // since SQLite will not call checkedClose.
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        f->real->pMethods = nullptr;
        return rc;
    }
    f->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->name = name;
    f->state = State::Unknown;
    f->base.pMethods = &kMethods;
    if (f->mainDb) {
        unsigned char header[100];
        // Reads the header at once, so an existing file's state is known before its first page is
        // read. A new empty file gives a failed short read and stays Unknown until its first page
        // is written.
        if (f->real->pMethods->xRead(f->real, header, sizeof header, 0) == SQLITE_OK) readHeader(f, header);
    }
    return SQLITE_OK;
}

// The rest goes to the system's layer as it is.
int rootDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return root->xDelete(root, name, syncDir);
}
int rootAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return root->xAccess(root, name, flags, out);
}
int rootFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return root->xFullPathname(root, name, size, out);
}
void* rootDlOpen(sqlite3_vfs*, const char* name) {
    return root->xDlOpen(root, name);
}
void rootDlError(sqlite3_vfs*, int size, char* out) {
    root->xDlError(root, size, out);
}
void (*rootDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return root->xDlSym(root, handle, symbol);
}
void rootDlClose(sqlite3_vfs*, void* handle) {
    root->xDlClose(root, handle);
}
int rootRandomness(sqlite3_vfs*, int size, char* out) {
    return root->xRandomness(root, size, out);
}
int rootSleep(sqlite3_vfs*, int microseconds) {
    return root->xSleep(root, microseconds);
}
int rootCurrentTime(sqlite3_vfs*, double* out) {
    return root->xCurrentTime(root, out);
}
int rootGetLastError(sqlite3_vfs*, int size, char* out) {
    // Reports 0 when the inner layer has no such call.
    return root->xGetLastError ? root->xGetLastError(root, size, out) : 0;
}
int rootCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    // Falls back to the floating day count when the inner layer lacks the 64-bit form: 2.0 days
    // times 86400000 gives 172800000 milliseconds.
    if (root->iVersion >= 2 && root->xCurrentTimeInt64) return root->xCurrentTimeInt64(root, out);
    double days = 0;
    const int rc = root->xCurrentTime(root, &days);
    *out = sqlite3_int64(days * 86400000.0);
    return rc;
}

// Filled by usePageChecks and registered with SQLite, so it has to outlive every connection.
sqlite3_vfs checkedVfs;

} // namespace

// Registers the layer once per process as SQLite's default, so connections opened afterwards go
// through it unless they name another VFS. When no default VFS exists, it registers nothing.
void usePageChecks() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        root = sqlite3_vfs_find(nullptr);
        if (!root) return;
        checkedVfs = {};
        checkedVfs.iVersion = 2;
        // Each open file gets room for CheckedFile followed by the default layer's own file, as
        // checkedOpen lays them out.
        checkedVfs.szOsFile = kHead + root->szOsFile;
        checkedVfs.mxPathname = root->mxPathname;
        checkedVfs.zName = "vx-pages";
        checkedVfs.xOpen = checkedOpen;
        checkedVfs.xDelete = rootDelete;
        checkedVfs.xAccess = rootAccess;
        checkedVfs.xFullPathname = rootFullPathname;
        checkedVfs.xDlOpen = rootDlOpen;
        checkedVfs.xDlError = rootDlError;
        checkedVfs.xDlSym = rootDlSym;
        checkedVfs.xDlClose = rootDlClose;
        checkedVfs.xRandomness = rootRandomness;
        checkedVfs.xSleep = rootSleep;
        checkedVfs.xCurrentTime = rootCurrentTime;
        checkedVfs.xGetLastError = rootGetLastError;
        checkedVfs.xCurrentTimeInt64 = rootCurrentTimeInt64;
        // The 1 makes this layer the default VFS.
        sqlite3_vfs_register(&checkedVfs, 1);
    });
}

bool pagesChecked(sqlite3* handle, const char* schema) {
    int checked = 0;
    // False when the file control fails, for example for an unknown schema, as well as when the
    // file reports it is not checked.
    return sqlite3_file_control(handle, schema, kPagesCheckedControl, &checked) == SQLITE_OK && checked;
}

// Lets code that builds pages itself seal them with the same check this layer verifies.
void sealPage(unsigned char* page, int size, long number) {
    storeCheck(page, size, number);
}

std::string lastDamagedFile() {
    // Returns a copy; a later successful read does not clear it.
    return lastDamaged;
}

long firstDamagedPage(sqlite3* handle, const char* schema) {
    long page = -1;
    // Also returns -1 when the file control itself fails.
    return sqlite3_file_control(handle, schema, kFirstDamagedControl, &page) == SQLITE_OK ? page : -1;
}

void verifyPages(sqlite3* handle, const char* schema, bool on) {
    int value = on ? 1 : 0;
    // Its result is ignored; with this layer in place it only flips the file's unverified flag.
    sqlite3_file_control(handle, schema, kVerifyControl, &value);
}

bool requestPageChecks(sqlite3* handle, const char* schema) {
    // The reserve is SQLite's own setting, recorded in header byte 20; readHeader marks the file
    // Checked once a header with that value is read or written.
    int reserve = kPageCheckBytes;
    return sqlite3_file_control(handle, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve) == SQLITE_OK;
}

} // namespace store
