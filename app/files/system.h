#pragma once
// What the folder copy and the staged replacement need from the operating system, one implementation
// per platform (system_posix.cpp, system_windows.cpp). Paths are UTF-8 on every platform.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace files {

// A path from UTF-8 text. Texts hold paths in UTF-8 everywhere (path::string() gives UTF-8), but a path
// made from a plain string reads it in the system's code page on Windows.
inline std::filesystem::path utf8Path(std::string_view text) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// Copies the bytes of `from` over `to` (created or emptied) and, when `sync`, writes them to the disk
// before returning (otherwise syncToDisk does it later).
std::error_code copyFileBytes(const std::filesystem::path& from, const std::filesystem::path& to,
                              bool sync = true);

// Writes a file, or a folder's entries, to the disk. A folder's entries need nothing where the system's
// renames write through.
std::error_code syncToDisk(const std::filesystem::path& path, bool folder);

// Renames a file or folder to a name that is free, the change written to the disk before returning.
std::error_code renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Swaps two folders in one step; std::errc::not_supported where the file system cannot.
std::error_code exchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b);

// A new empty folder of a unique name beginning with `prefix` in the temporary folder; empty on failure.
std::filesystem::path makeTemporaryFolder(const std::string& prefix, std::error_code& ec);

// Why an operation failed, in French: « Disque plein », « Accès refusé », a file another program holds
// open (an antivirus, a second window)... A reason without its own text gives the system's number and words.
std::string reasonText(const std::error_code& ec);

// An exclusive lock on a file (made when missing), held until release() or the end of the process, even
// one that is killed. Two locks on one file conflict also inside one process.
class ProcessLock {
  public:
    ProcessLock() = default;
    ~ProcessLock() { release(); }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
    ProcessLock(ProcessLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
    ProcessLock& operator=(ProcessLock&& other) noexcept {
        if (this != &other) {
            release();
            handle_ = other.handle_;
            other.handle_ = kNone;
        }
        return *this;
    }

    // Takes the lock without waiting; false when another holder has it (or the file cannot be made).
    bool take(const std::filesystem::path& file);
    void release();
    bool held() const { return handle_ != kNone; }

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};
// The path as a library that opens files by a narrow name (the C library's open) reads it: its UTF-8 text
// where the system takes it so; on Windows, the ANSI code page's text, or the short name of a path that
// page cannot spell (a user name in another alphabet). nullopt when there is no such name.
std::optional<std::string> narrowPath(const std::filesystem::path& path);

// Opens a file for writing (created or emptied) with a UTF-8-safe path; nullptr with errno set on failure.
std::FILE* openForWriting(const std::filesystem::path& path);

// Writes a file's buffered bytes and then the file itself to the disk.
std::error_code syncOpenFile(std::FILE* file);

// A file's last write time at the finest step the system keeps (the standard library's reads whole
// seconds on Windows, where two writes of the same second would look alike); nullopt if unreadable.
std::optional<std::int64_t> lastWriteStamp(const std::filesystem::path& file);

// This process's number, and whether a process of that number runs (work files left by one that died
// are removed).
long currentProcessId();
bool processRuns(long pid);

// The text said for a file or folder that another program holds open.
inline constexpr const char* kBusyReason =
    "fichier occupé par un autre programme, fermez-le puis recommencez";

// While it lives, this thread writes numbers with a decimal point whatever the user's locale: a library
// that prints numbers with printf (libxlsxwriter) puts them into files that are read the same everywhere.
class ClassicNumbers {
  public:
    ClassicNumbers();
    ~ClassicNumbers();
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

  private:
    void* previous_ = nullptr;
    void* classic_ = nullptr;
};

namespace detail {
// The French words for the portable reasons, shared by both systems' reasonText.
std::string genericReasonText(const std::error_code& ec);
} // namespace detail

} // namespace files
