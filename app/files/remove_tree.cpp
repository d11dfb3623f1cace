#include "files/remove_tree.h"

#include "files/system.h"

#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {

// Whether `path` is no longer there (a failure on a vanished entry is no failure).
bool vanished(const fs::path& path) {
    std::error_code ec; // set for a missing path too, whose type then says so
    return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

} // namespace

std::error_code removeTree(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return ec;
    std::error_code first;
    if (fs::is_directory(status)) {
        // The names first, the listing closed: a folder is not read while it is emptied.
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        if (ec && !vanished(path)) first = ec;
        for (const fs::path& entry : entries)
            if (std::error_code failed = removeTree(entry); failed && !first) first = failed;
    }
    ec.clear();
    if (!fs::remove(path, ec) && ec && !vanished(path) && !first) first = ec;
    return first;
}

Removal claimAndRemove(const fs::path& path, const fs::path& claim) {
    if (vanished(path)) return Removal::Gone;
    if (std::error_code ec = renameDurably(path, claim)) {
        // Taken by another process first; otherwise held (Windows will not rename a folder one of whose
        // files is open) or not ours to remove.
        return vanished(path) ? Removal::Gone : Removal::Left;
    }
    return removeTree(claim) ? Removal::Left : Removal::Removed;
}

} // namespace files
