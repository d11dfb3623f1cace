#include "files/copy_folder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {

bool failed(std::string& error, const std::string& what, const fs::path& path, const std::error_code& ec) {
    error = what + " " + path.string() + " : " + ec.message();
    return false;
}

// Copies one file and writes it to the disk before saying it is done. The system's own reason is kept
// (a full disk says so; the library's copy turned it into an input/output error).
std::error_code copyBytes(const fs::path& from, const fs::path& to, Sync sync) {
    const auto lastError = [] { return std::error_code(errno, std::generic_category()); };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return lastError();
    struct stat info {};
    std::error_code ec;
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
    if (!ec && sync == Sync::EachFile && ::fsync(out) != 0) ec = lastError();
    if (::close(out) != 0 && !ec) ec = lastError();
    ::close(in);
    return ec;
}

} // namespace

bool copyFile(const fs::path& from, const fs::path& to, std::string& error, Sync sync) {
    std::error_code ec;
    // A read-only file in the way is made writable first, so that it can be replaced.
    if (fs::exists(fs::symlink_status(to, ec)))
        fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, ec);
    ec = copyBytes(from, to, sync);
    if (ec) return failed(error, "Impossible de copier le fichier", from, ec);
    return true;
}

bool copyFolder(const fs::path& from, const fs::path& to, std::string& error, const OnFile& onFile,
                const Skip& skip, Sync sync) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        error = "Dossier introuvable : " + from.string();
        return false;
    }
    fs::create_directories(to, ec);
    if (!fs::is_directory(to)) return failed(error, "Impossible de créer le dossier", to, ec);
    // Listed first and copied in name order: the same copy, and the same progress, every time.
    std::vector<fs::path> entries;
    fs::recursive_directory_iterator it(from, ec), end;
    if (ec) return failed(error, "Impossible de lire le dossier", from, ec);
    for (; it != end; it.increment(ec)) {
        if (ec) return failed(error, "Impossible de lire le dossier", from, ec);
        const fs::path relative = fs::relative(it->path(), from);
        if (skip && skip(relative)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        entries.push_back(relative);
    }
    if (ec) return failed(error, "Impossible de lire le dossier", from, ec);
    std::sort(entries.begin(), entries.end());
    for (const fs::path& relative : entries) {
        const fs::path source = from / relative;
        const fs::path target = to / relative;
        if (fs::is_directory(source, ec)) {
            fs::create_directories(target, ec);
            if (!fs::is_directory(target)) return failed(error, "Impossible de créer le dossier", target, ec);
        } else {
            if (!copyFile(source, target, error, sync)) return false;
            if (onFile) onFile(source);
        }
    }
    return true;
}

bool syncFolder(const fs::path& folder, std::string& error) {
    const auto syncPath = [&error](const fs::path& path, int flags) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        const bool done = fd >= 0 && ::fsync(fd) == 0;
        const std::error_code ec(errno, std::generic_category());
        if (fd >= 0) ::close(fd);
        if (!done) failed(error, "Impossible d'écrire sur le disque", path, ec);
        return done;
    };
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && !syncPath(entry.path(), O_RDONLY)) return false;
    if (ec) return failed(error, "Impossible de lire le dossier", folder, ec);
#ifdef O_DIRECTORY
    return syncPath(folder, O_RDONLY | O_DIRECTORY); // the folder's entries (a system without it keeps them)
#else
    return true;
#endif
}

} // namespace files
