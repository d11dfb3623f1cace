#pragma once
// Recursive folder copy that says why it failed (used by the program and by the installer).
#include <filesystem>
#include <functional>
#include <string>

namespace files {

// Copies one file over `to` (a read-only file in the way is made writable first). Returns false with a
// French reason in `error`.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// Copies every file and subfolder of `from` into `to` (created when missing), overwriting files of the
// same name and keeping the others. Returns false with a French reason in `error` on the first failure.
// `onFile` (optional) is told each file copied, for progress.
bool copyFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
                const std::function<void(const std::filesystem::path&)>& onFile = {});

} // namespace files
