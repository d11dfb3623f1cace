#pragma once
// Removing files and folders in our own bounded loop. The standard library's remove_all retries an
// entry for ever on Windows when another process removes the same folder's files under it (two
// exports clearing a dead run's work folder at once hung that way): here every entry is tried once.
#include <filesystem>
#include <string>
#include <system_error>

namespace files {

// Removes a file, a link or a folder with all it holds, never following links. Each entry is tried
// once; one that vanished meanwhile counts as removed, one another program holds open stays. The
// first failure, or none when nothing is left.
std::error_code removeTree(const std::filesystem::path& path);

enum class Removal {
    Removed, // this process removed it
    Gone,    // it was not there, or another process took it first
    Left,    // a file inside is held open (or cannot be removed): left whole or in part for a later run
};

// Takes `path` for this process alone by renaming it to `claim` (a free name in the same folder, that a
// later run knows as a leftover of this process), then removes it. Two removers never share a folder.
Removal claimAndRemove(const std::filesystem::path& path, const std::filesystem::path& claim);

} // namespace files
