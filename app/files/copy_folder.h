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

// Copies every file and subfolder of `from` into `to` (created when missing), in name order,
// overwriting files of the same name and keeping the others. Returns false with a French reason in
// `error` on the first failure.
bool copyFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
                const OnFile& onFile = {}, const Skip& skip = {});

} // namespace files
