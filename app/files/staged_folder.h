#pragma once
// A folder replaced whole or not at all: the new content is copied into a hidden folder beside it,
// checked, and only then put in its place by renaming. A copy that fails or is killed midway leaves the
// folder as it was (the hidden copy is never listed, and the next copy clears it).
#include "files/copy_folder.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace files {

// Looks at a finished copy; returns the reason to refuse it, or nullopt when it may be put in place.
using CopyCheck = std::function<std::optional<std::string>(const std::filesystem::path& copy)>;
// Fills the hidden folder (which exists, empty); false with the reason in `error`.
using Build = std::function<bool(const std::filesystem::path& copy, std::string& error)>;

class StagedFolder {
  public:
    // Copies `from` into a hidden folder beside `to` and checks it; ok() tells whether it may replace
    // `to`, error() why not (nothing is then left beside `to`).
    StagedFolder(const std::filesystem::path& from, const std::filesystem::path& to, const CopyCheck& check,
                 const OnFile& onFile = {});
    // The same with a folder made by `build` instead of a copy.
    StagedFolder(const std::filesystem::path& to, const Build& build, const CopyCheck& check);
    // Removes what is left beside `to`: the copy, or the folder the copy replaced.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Puts the copy in place of `to` (a folder already there is exchanged with it in one rename where
    // the file system allows). The replaced folder stays beside until destruction, so that undo() can
    // put it back.
    bool replace();
    bool undo();

    // Hidden names beside a folder: its copy in progress, and where a replaced folder waits when the
    // file system cannot exchange two folders in one rename.
    static std::filesystem::path copyPath(const std::filesystem::path& to);
    static std::filesystem::path replacedPath(const std::filesystem::path& to);

  private:
    bool exchange(const std::filesystem::path& a, const std::filesystem::path& b);

    std::filesystem::path to_, copy_;
    bool ok_ = false;
    bool replaced_ = false; // `copy_` now holds the folder that was at `to_` (or nothing)
    std::string error_;
};

// After a replacement interrupted between its two renames (on a file system that cannot exchange),
// `folder` is missing and its former content waits beside it: it is put back. True when it did.
bool recoverReplacedFolder(const std::filesystem::path& folder);

// What an interrupted replacement of `folder` left beside it, settled: a replaced folder without
// successor is put back, a copy never put in place and a replaced folder that has its successor go.
// Only for a folder no other program is replacing now.
void settleLeftovers(const std::filesystem::path& folder);
// The same for every folder of `parent` that has leftovers beside it.
void settleLeftoversIn(const std::filesystem::path& parent);

} // namespace files
