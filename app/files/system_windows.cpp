#include "files/system.h"

#include <windows.h>

#include <io.h>

#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {

std::error_code lastError() {
    return {int(GetLastError()), std::system_category()};
}

// Closes a handle when it goes out of scope.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h != INVALID_HANDLE_VALUE; }
};

} // namespace

std::error_code copyFileBytes(const fs::path& from, const fs::path& to, bool sync) {
    // The source may be a database the program itself holds open for writing.
    Handle in(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.valid()) return lastError();
    Handle out(CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) return lastError();
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in.h, buffer.data(), DWORD(buffer.size()), &got, nullptr)) return lastError();
        if (got == 0) break;
        for (DWORD written = 0; written < got;) {
            DWORD n = 0;
            if (!WriteFile(out.h, buffer.data() + written, got - written, &n, nullptr)) return lastError();
            written += n;
        }
    }
    if (sync && !FlushFileBuffers(out.h)) return lastError();
    return {};
}

std::optional<std::int64_t> lastWriteStamp(const fs::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return std::int64_t((std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime);
}

std::error_code syncToDisk(const fs::path& path, bool folder) {
    if (folder) return {}; // renames are made with MOVEFILE_WRITE_THROUGH
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastError();
    if (!FlushFileBuffers(file.h)) return lastError();
    return {};
}

std::error_code renameDurably(const fs::path& from, const fs::path& to) {
    // A file takes the place of one of that name, as rename does on POSIX; a folder never replaces
    // anything (the flag cannot be given for one).
    std::error_code fromFolder;
    const DWORD replace = fs::is_directory(from, fromFolder) ? 0 : MOVEFILE_REPLACE_EXISTING;
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH | replace)) return {};
    std::error_code ec = lastError();
    if (ec.value() != ERROR_ACCESS_DENIED) return ec;
    // Windows says access denied where another program holds the file (a PDF reader showing the earlier
    // export) or a file of the folder: said as busy. A file nobody holds keeps the access refusal.
    std::error_code isFolder;
    const bool busy = fs::is_directory(from, isFolder) || [&] {
        Handle target(CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return !target.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
    }();
    return busy ? std::error_code(ERROR_SHARING_VIOLATION, std::system_category()) : ec;
}

std::error_code exchangeFolders(const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::not_supported);
}

fs::path makeTemporaryFolder(const std::string& prefix, std::error_code& ec) {
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return {};
    std::random_device seed;
    std::mt19937_64 random(seed());
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 8; ++i)
            name += digits[random() % 36];
        const fs::path folder = temp / name;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ec = lastError();
            return {};
        }
    }
    ec = std::make_error_code(std::errc::file_exists);
    return {};
}

bool ProcessLock::take(const fs::path& file) {
    release();
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // A byte far past the file's end: the lock then never stops a copy reading the (empty) file.
    OVERLAPPED at{};
    at.Offset = 0;
    at.OffsetHigh = 1;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        CloseHandle(h);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

void ProcessLock::release() {
    if (handle_ == kNone) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_)); // the system lets go of the lock with the handle
    handle_ = kNone;
}

std::string reasonText(const std::error_code& ec) {
    if (ec.category() == std::system_category() &&
        (ec.value() == ERROR_SHARING_VIOLATION || ec.value() == ERROR_LOCK_VIOLATION ||
         ec.value() == ERROR_USER_MAPPED_FILE))
        return kBusyReason;
    if (ec.category() == std::system_category()) {
        switch (ec.value()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return detail::genericReasonText(std::make_error_code(std::errc::no_space_on_device));
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return detail::genericReasonText(std::make_error_code(std::errc::permission_denied));
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return detail::genericReasonText(std::make_error_code(std::errc::no_such_file_or_directory));
        default:
            break;
        }
    }
    if (ec.category() != std::system_category()) return detail::genericReasonText(ec);
    // In the system's language, as UTF-8 like every other text of the program.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(ec.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || !text) return ec.message();
    std::wstring wide(text, length);
    LocalFree(text);
    while (!wide.empty() &&
           (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    return fs::path(wide).string();
}

std::FILE* openForWriting(const fs::path& path) {
    return _wfopen(path.c_str(), L"wb");
}

std::error_code syncOpenFile(std::FILE* file) {
    if (std::fflush(file) != 0) return {errno, std::generic_category()};
    if (_commit(_fileno(file)) != 0) return {errno, std::generic_category()};
    return {};
}

namespace {

// The wide text in the ANSI code page, when every character has its own there.
std::optional<std::string> ansiText(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr,
                                         0, nullptr, &lossy);
    if (size <= 0 || lossy) return std::nullopt;
    std::string text(std::size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), text.data(), size,
                        nullptr, &lossy);
    if (lossy) return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> narrowPath(const fs::path& path) {
    if (auto text = ansiText(path.native())) return text;
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring shortName(size, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), shortName.data(), size);
    if (written == 0 || written >= size) return std::nullopt;
    shortName.resize(written);
    return ansiText(shortName);
}

long currentProcessId() {
    return long(GetCurrentProcessId());
}

bool processRuns(long pid) {
    if (pid <= 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED; // it runs, under another user
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// Neither Qt nor the program changes the C runtime's locale on Windows: it stays « C ».
ClassicNumbers::ClassicNumbers() = default;
ClassicNumbers::~ClassicNumbers() = default;

} // namespace files
