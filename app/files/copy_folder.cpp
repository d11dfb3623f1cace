#include "files/copy_folder.h"

namespace fs = std::filesystem;

namespace files {

namespace {

bool failed(std::string& error, const std::string& what, const fs::path& path, const std::error_code& ec) {
    error = what + " " + path.string() + " : " + ec.message();
    return false;
}

} // namespace

bool copyFile(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    // A read-only file in the way is made writable first, so that it can be replaced.
    if (fs::exists(fs::symlink_status(to, ec)))
        fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return failed(error, "Impossible de copier le fichier", from, ec);
    return true;
}

bool copyFolder(const fs::path& from, const fs::path& to, std::string& error,
                const std::function<void(const fs::path&)>& onFile) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        error = "Dossier introuvable : " + from.string();
        return false;
    }
    fs::create_directories(to, ec);
    if (!fs::is_directory(to)) return failed(error, "Impossible de créer le dossier", to, ec);
    fs::recursive_directory_iterator it(from, ec), end;
    if (ec) return failed(error, "Impossible de lire le dossier", from, ec);
    for (; it != end; it.increment(ec)) {
        if (ec) return failed(error, "Impossible de lire le dossier", from, ec);
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory()) {
            fs::create_directories(target, ec);
            if (!fs::is_directory(target)) return failed(error, "Impossible de créer le dossier", target, ec);
        } else {
            if (!copyFile(it->path(), target, error)) return false;
            if (onFile) onFile(it->path());
        }
    }
    return true;
}

} // namespace files
