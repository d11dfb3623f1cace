#include "files/copy_folder.h"

#include "files/system.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {

bool failed(std::string& error, const std::string& what, const fs::path& path, const std::error_code& ec) {
    error = what + " " + path.string() + " : " + reasonText(ec);
    return false;
}

} // namespace

bool copyFile(const fs::path& from, const fs::path& to, std::string& error, Sync sync) {
    std::error_code ec;
    // A read-only file in the way is made writable first, so that it can be replaced.
    if (fs::exists(fs::symlink_status(to, ec)))
        fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, ec);
    ec = copyFileBytes(from, to, sync == Sync::EachFile);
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
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        if (const std::error_code failure = syncToDisk(entry.path(), false))
            return failed(error, "Impossible d'écrire sur le disque", entry.path(), failure);
    }
    if (ec) return failed(error, "Impossible de lire le dossier", folder, ec);
    if (const std::error_code failure = syncToDisk(folder, true))
        return failed(error, "Impossible d'écrire sur le disque", folder, failure);
    return true;
}

} // namespace files
