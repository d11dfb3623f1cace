/*
 * Implements the system layer with POSIX calls, each failure returned as errno in the generic
 * category so that genericReasonText can word it. Reads and writes cut by a signal are retried,
 * and ClassicNumbers changes only the calling thread's numeric locale.
 */
#include "files/system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

} // namespace

// The system's own reason is kept (a full disk says so; the library's copy turned it into an
// input/output error).
std::error_code copyFileBytes(const fs::path& from, const fs::path& to, bool sync) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return lastError();
    struct stat info {};
    std::error_code ec;
    // Only the permission bits of the source are passed, and they apply only when `to` is created;
    // an existing file keeps its own.
    const int out = ::fstat(in, &info) == 0
                        ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777)
                        : -1;
    if (out < 0) {
        ec = lastError();
        ::close(in);
        return ec;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ec = lastError();
        if (got <= 0) break;
        // write may take fewer bytes than asked, so the loop goes on from where it stopped until
        // the block is out or an error is kept.
        for (ssize_t written = 0; written < got && !ec;) {
            const ssize_t n = ::write(out, buffer.data() + written, std::size_t(got - written));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                ec = lastError();
            else
                written += n;
        }
        if (ec) break;
    }
    if (!ec && sync && ::fsync(out) != 0) ec = lastError();
    // A failed close can report a delayed write error, so it counts unless an earlier error was
    // already kept.
    if (::close(out) != 0 && !ec) ec = lastError();
    ::close(in);
    return ec;
}

std::optional<std::int64_t> lastWriteStamp(const fs::path& file) {
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return std::int64_t(written.time_since_epoch().count());
}

std::error_code syncToDisk(const fs::path& path, bool folder) {
    int flags = O_RDONLY | O_CLOEXEC;
#ifdef O_DIRECTORY
    if (folder) flags |= O_DIRECTORY;
#else
    if (folder) return {}; // a system without it keeps a folder's entries
#endif
    // fsync on a folder opened read-only writes its entries, so that a rename inside it survives a
    // crash.
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return lastError();
    std::error_code ec;
    if (::fsync(fd) != 0) ec = lastError();
    ::close(fd);
    return ec;
}

std::error_code renameDurably(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

std::error_code exchangeFolders(const fs::path& a, const fs::path& b) {
#if defined(RENAME_EXCHANGE)
    // Swaps both names in one step; EINVAL, ENOSYS and ENOTSUP mean the kernel or file system
    // cannot, which StagedFolder::exchange answers with two renames.
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return lastError();
#endif
    return std::make_error_code(std::errc::not_supported);
}

fs::path makeTemporaryFolder(const std::string& prefix, std::error_code& ec) {
    std::string pattern = (fs::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
    if (ec) return {};
    if (!mkdtemp(pattern.data())) {
        ec = lastError();
        return {};
    }
    return pattern;
}

bool ProcessLock::take(const fs::path& file) {
    release();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // flock belongs to this open file: a second open, in this process or another, is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void ProcessLock::release() {
    if (handle_ == kNone) return;
    ::close(int(handle_)); // lets go of the lock
    handle_ = kNone;
}

std::string reasonText(const std::error_code& ec) {
    return detail::genericReasonText(ec);
}

std::FILE* openForWriting(const fs::path& path) {
    return std::fopen(path.c_str(), "wbe");
}

std::error_code syncOpenFile(std::FILE* file) {
    // Order matters: fflush hands the stdio buffer to the kernel, then fsync writes the kernel's
    // copy to the disk.
    if (std::fflush(file) != 0) return lastError();
    if (::fsync(::fileno(file)) != 0) return lastError();
    return {};
}

std::optional<std::string> narrowPath(const fs::path& path) {
    return path.string();
}

long currentProcessId() {
    return long(::getpid());
}

// Signal 0 only checks the process. A pid of 0 or below is refused, since kill would then address
// a group of processes; for example, pid 0 gives false.
bool processRuns(long pid) {
    // EPERM: it runs, under another user.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The program's locale (Qt takes the user's) stays as it is for every other thread.
ClassicNumbers::ClassicNumbers() {
    locale_t base = duplocale(uselocale(locale_t(0)));
    // newlocale takes over `base` when it succeeds, so only a failure leaves `base` to free here.
    // The new locale differs from the thread's only in numbers.
    locale_t classic = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(0);
    if (!classic) {
        if (base) freelocale(base);
        return;
    }
    classic_ = classic;
    previous_ = uselocale(classic);
}

ClassicNumbers::~ClassicNumbers() {
    if (!classic_) return;
    // Puts back whatever locale the thread had, which may be the global one, before freeing the
    // classic one it no longer uses.
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(classic_));
}

} // namespace files
