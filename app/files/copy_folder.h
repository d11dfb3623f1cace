#pragma once
// Recursive folder copy that says why it failed (used by the program and by the installer).
#include <filesystem>
#include <functional>
#include <string>

namespace files {

// Told each file as it is copied, for progress.
using OnFile = std::function<void(const std::filesystem::path&)>;
// Whether an entry of the source (its path relative to the source) is left out of the copy.
using Skip = std::function<bool(const std::filesystem::path& relative)>;

// Whether each file copied is written to the disk before the copy goes on, or left to syncFolder once
// the whole folder is made (a folder built aside and renamed into place only then).
enum class Sync { EachFile, Later };

// Copies one file over `to` (a read-only file in the way is made writable first) and writes it to the
// disk before returning. Returns false with a French reason in `error`.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
              Sync sync = Sync::EachFile);

// Copies every file and subfolder of `from` into `to` (created when missing), in name order,
// overwriting files of the same name and keeping the others. Returns false with a French reason in
// `error` on the first failure.
bool copyFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
                const OnFile& onFile = {}, const Skip& skip = {}, Sync sync = Sync::EachFile);

// Writes every file of `folder` (not its subfolders), then the folder itself, to the disk.
bool syncFolder(const std::filesystem::path& folder, std::string& error);

} // namespace files
