/*
 * Prepares a folder's new content in a hidden sibling and swaps it in by renaming. The constructor
 * first settles what an earlier run left, then creates the empty copy, fills it through `build`
 * and runs the check, setting ok_ only if all of these succeed. replace() and undo() move content
 * between copy_ and to_ through exchange(), and the destructor removes both hidden names.
 */
#include "files/staged_folder.h"

#include "files/remove_tree.h"
#include "files/system.h"

#include <vector>

namespace fs = std::filesystem;

namespace files {

fs::path StagedFolder::copyPath(const fs::path& to) {
    // Example: to = /a/Export gives /a/.Export.copie, and replacedPath gives /a/.Export.ancien;
    // settleLeftoversIn reads these names back.
    return to.parent_path() / ("." + to.filename().string() + ".copie");
}

fs::path StagedFolder::replacedPath(const fs::path& to) {
    return to.parent_path() / ("." + to.filename().string() + ".ancien");
}

StagedFolder::StagedFolder(const fs::path& from, const fs::path& to, const CopyCheck& check,
                           const OnFile& onFile)
    : StagedFolder(
          to, [&](const fs::path& copy, std::string& error) { return copyFolder(from, copy, error, onFile); },
          check) {}

StagedFolder::StagedFolder(const fs::path& to, const Build& build, const CopyCheck& check)
    : to_(to), copy_(copyPath(to)) {
    std::error_code ec;
    if (fs::exists(to, ec) && !fs::is_directory(to, ec)) {
        error_ = "Impossible de créer le dossier " + to.string() + " : " +
                 std::make_error_code(std::errc::file_exists).message();
        return;
    }
    // What a killed copy left behind goes first; a replacement cut between its renames is put back.
    recoverReplacedFolder(to);
    removeTree(copy_);
    // Only after the recovery above: when `to` was missing, the folder waiting under this name
    // held its only content.
    removeTree(replacedPath(to));
    if (fs::exists(copy_, ec)) {
        error_ = "Impossible de supprimer le dossier " + copy_.string();
        return;
    }
    fs::create_directories(copy_, ec);
    if (!fs::is_directory(copy_, ec)) {
        error_ = "Impossible de créer le dossier " + copy_.string() + " : " + ec.message();
        return;
    }
    // On failure `build` has put its reason in error_; the half-filled copy goes, so that nothing
    // stays beside `to`.
    if (!build(copy_, error_)) {
        removeTree(copy_);
        return;
    }
    if (check) {
        if (auto refusal = check(copy_)) {
            error_ = *refusal;
            removeTree(copy_);
            return;
        }
    }
    ok_ = true;
}

StagedFolder::~StagedFolder() {
    removeTree(copy_);
    removeTree(replacedPath(to_));
}

bool StagedFolder::exchange(const fs::path& a, const fs::path& b) {
    std::error_code ec = exchangeFolders(a, b);
    if (!ec) return true;
    if (ec != std::errc::not_supported) {
        error_ = "Impossible de remplacer le dossier " + b.string() + " : " + reasonText(ec);
        return false;
    }
    // Two renames: an interruption between them is mended by recoverReplacedFolder.
    const fs::path aside = replacedPath(to_);
    ec = renameDurably(b, aside);
    if (!ec) {
        ec = renameDurably(a, b);
        if (!ec) {
            renameDurably(aside, a);
            return true;
        }
        // The second rename failed: the old folder goes back to its name, so that `to` is not left
        // missing.
        renameDurably(aside, b);
    }
    error_ = "Impossible de remplacer le dossier " + b.string() + " : " + reasonText(ec);
    return false;
}

bool StagedFolder::replace() {
    if (!ok_ || replaced_) return false;
    std::error_code ec;
    if (fs::exists(to_, ec)) {
        if (!exchange(copy_, to_)) return false;
    } else {
        fs::create_directories(to_.parent_path(), ec);
        ec = renameDurably(copy_, to_);
        if (ec) {
            error_ = "Impossible de créer le dossier " + to_.string() + " : " + reasonText(ec);
            return false;
        }
    }
    replaced_ = true;
    return true;
}

bool StagedFolder::undo() {
    if (!replaced_) return false;
    std::error_code ec;
    // An empty copy_ means nothing was at `to_` before replace(), so the new folder simply goes
    // back to copy_.
    if (fs::exists(copy_, ec)) {
        if (!exchange(copy_, to_)) return false;
    } else {
        if (renameDurably(to_, copy_)) return false;
    }
    replaced_ = false;
    return true;
}

bool recoverReplacedFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::path aside = StagedFolder::replacedPath(folder);
    if (fs::exists(folder, ec) || !fs::is_directory(aside, ec)) return false;
    return !renameDurably(aside, folder);
}

} // namespace files

namespace files {

void settleLeftovers(const fs::path& folder) {
    recoverReplacedFolder(folder);
    std::error_code ec;
    removeTree(StagedFolder::copyPath(folder));
    // Removed only while `folder` exists: when the recovery failed, the replaced folder is the
    // only content left.
    if (fs::is_directory(folder, ec)) removeTree(StagedFolder::replacedPath(folder));
}

void settleLeftoversIn(const fs::path& parent) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Example: « .Export.copie » has 13 characters; taking away the dot and the 6 of the
        // suffix leaves « Export ». The length test refuses a bare « .copie ».
        for (const std::string suffix : {".copie", ".ancien"})
            if (name.size() > suffix.size() + 1 && name.starts_with(".") && name.ends_with(suffix))
                folders.push_back(parent / name.substr(1, name.size() - 1 - suffix.size()));
    }
    for (const fs::path& folder : folders)
        settleLeftovers(folder);
}

} // namespace files
