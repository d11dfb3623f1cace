#include "files/output_file.h"

#include "files/remove_tree.h"
#include "files/system.h"

#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {

std::optional<std::uintmax_t> simulatedFreeBytes;

std::error_code lastErrno() {
    return {errno ? errno : EIO, std::generic_category()};
}

// Only a plain file, or none yet, is replaced by a rename.
bool replaceable(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !fs::exists(status) || fs::is_regular_file(status);
}

int counter = 0;

// A name as UTF-8 text, the way paths are read back with utf8Path.
std::string nameText(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
    through_ = !replaceable(target_);
    const std::string unique = std::to_string(currentProcessId()) + "-" + std::to_string(++counter) + ".part";
    // Beside the file, so that the rename stays on its disk; a device's part waits in the temporary folder.
    std::error_code ec;
    prefix_ = through_ ? "vexcal-export-" : "." + nameText(target_) + ".";
    part_ = (through_ ? fs::temp_directory_path(ec) : target_.parent_path()) / utf8Path(prefix_ + unique);
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::fail(std::error_code ec) {
    if (!error_) error_ = ec;
    return false;
}

bool OutputFile::open() {
    removeLeftovers(part_.parent_path(), prefix_);
    // Those of other files too: a folder of exports keeps no part file of a killed export.
    if (!through_) removeDeadPartFiles(part_.parent_path());
    errno = 0;
    file_ = openForWriting(part_);
    if (!file_) return fail(lastErrno());
    return true;
}

bool OutputFile::write(const char* data, std::size_t size) {
    if (!file_ || error_) return false;
    std::size_t allowed = size;
    if (simulatedFreeBytes)
        allowed = std::size_t(std::min<std::uintmax_t>(
            size, *simulatedFreeBytes > written_ ? *simulatedFreeBytes - written_ : 0));
    errno = 0;
    const std::size_t n = std::fwrite(data, 1, allowed, file_);
    written_ += n;
    if (n != allowed) return fail(lastErrno());
    if (allowed != size) return fail(std::make_error_code(std::errc::no_space_on_device));
    return true;
}

bool OutputFile::finish(const Check& check) {
    if (!file_) return fail(std::make_error_code(std::errc::bad_file_descriptor));
    errno = 0;
    if (!error_)
        if (std::error_code ec = syncOpenFile(file_)) fail(ec);
    errno = 0;
    if (std::fclose(file_) != 0) fail(lastErrno());
    file_ = nullptr;
    if (!error_ && check)
        if (auto refusal = check(part_)) refusal_ = *refusal;
    if (failed()) {
        discard();
        return false;
    }
    return true;
}

bool OutputFile::commit() {
    if (failed() || file_) return false;
    std::error_code ec;
    if (through_) {
        ec = copyFileBytes(part_, target_, false);
    } else {
        ec = renameDurably(part_, target_);
        // The new name is written to the disk with the folder.
        if (!ec) syncToDisk(target_.parent_path().empty() ? fs::path(".") : target_.parent_path(), true);
    }
    discard();
    if (ec) return fail(ec);
    return true;
}

void OutputFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    fs::remove(part_, ec);
}

bool OutputFile::openForName() {
    if (!open()) return false;
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed || fail(lastErrno());
}

bool OutputFile::finishNamed(std::error_code writeError, const Check& check) {
    if (file_ || error_) return false;
    if (writeError) fail(writeError);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(part_, ec);
    if (!error_ && ec) fail(ec);
    // The simulated disk holds what OutputFile::write would have let through.
    if (!error_ && simulatedFreeBytes && size > *simulatedFreeBytes)
        fail(std::make_error_code(std::errc::no_space_on_device));
    if (!error_)
        if (std::error_code synced = syncToDisk(part_, false)) fail(synced);
    if (!error_ && check)
        if (auto refusal = check(part_)) refusal_ = *refusal;
    if (failed()) {
        discard();
        return false;
    }
    return true;
}

std::string OutputFile::failureText() const {
    return writeFailureText(target_.string(), error_ ? reasonText(error_) : refusal_);
}

std::string writeFailureText(const std::string& path, const std::string& reason) {
    return "Impossible d'écrire le fichier " + path + (reason.empty() ? "" : " : " + reason) + " ! ";
}

OutputFileStream::Buffer::Buffer(OutputFile& file) : file_(file) {
    setp(data_, data_ + sizeof data_);
}

int OutputFileStream::Buffer::sync() {
    const bool ok = file_.write(pbase(), std::size_t(pptr() - pbase()));
    setp(data_, data_ + sizeof data_);
    return ok ? 0 : -1;
}

OutputFileStream::Buffer::int_type OutputFileStream::Buffer::overflow(int_type ch) {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

OutputFileStream::OutputFileStream(OutputFile& file) : std::ostream(nullptr), buffer_(file) {
    rdbuf(&buffer_);
}

OutputFileStream::~OutputFileStream() {
    buffer_.pubsync();
}

namespace {

// The prefix a part file's name carries before its process number (« .<file>. »), or "" for another name.
std::string partPrefix(const std::string& name) {
    const auto digitsBefore = [&name](std::size_t end) {
        std::size_t at = end;
        while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9')
            --at;
        return at;
    };
    const bool part = name.ends_with(".part");
    const std::size_t end = name.size() - (part ? 5 : 0);
    const std::size_t count = digitsBefore(end);
    const std::string_view dash = part ? "-" : "-suppr";
    if (count == end || count < dash.size() || name.compare(count - dash.size(), dash.size(), dash) != 0)
        return {};
    const std::size_t pidEnd = count - dash.size(), pid = digitsBefore(pidEnd);
    // « . », a name of one character at least, « . », then the process number.
    if (pid == pidEnd || pidEnd - pid >= 10 || pid < 3 || name[0] != '.' || name[pid - 1] != '.') return {};
    return name.substr(0, pid);
}

// Removes the entries of `folder` that `prefixOf` gives a prefix for (the name's beginning before a
// process number) and that a process which died left, as removeLeftovers says.
void removeOwnedBy(const fs::path& folder, const std::function<std::string(const std::string&)>& prefixOf) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    std::vector<std::pair<fs::path, std::string>> gone;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = nameText(it->path());
        const std::string prefix = prefixOf(name);
        if (prefix.empty()) continue;
        std::size_t digits = prefix.size();
        while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
            ++digits;
        const bool numbered = digits > prefix.size() && digits - prefix.size() < 10 && digits < name.size() &&
                              name[digits] == '-';
        std::error_code timeError;
        const auto age = now - fs::last_write_time(it->path(), timeError);
        const bool old = !timeError && age > std::chrono::hours(24);
        const long pid = numbered ? std::stol(name.substr(prefix.size(), digits - prefix.size())) : 0;
        // What this process claimed earlier and could not remove then (a file was held open) is tried again.
        const bool ownClaim = pid == currentProcessId() && name.compare(digits, 6, "-suppr") == 0;
        if (old || (numbered && (!processRuns(pid) || ownClaim))) gone.emplace_back(it->path(), prefix);
    }
    // Each taken under a name of this process before it is emptied: another export clearing the same
    // leftovers at the same moment never works in the same folder, and what a held file keeps back
    // is cleared by a later run once this process is gone.
    for (const auto& [path, prefix] : gone)
        claimAndRemove(path, path.parent_path() / utf8Path(prefix + std::to_string(currentProcessId()) +
                                                           "-suppr" + std::to_string(++counter)));
}

} // namespace

void removeLeftovers(const fs::path& folder, const std::string& prefix) {
    removeOwnedBy(folder, [&prefix](const std::string& name) {
        return name.starts_with(prefix) ? prefix : std::string();
    });
}

std::optional<std::string> partFileTarget(const std::string& name) {
    const std::string prefix = partPrefix(name);
    if (prefix.empty()) return std::nullopt;
    return prefix.substr(1, prefix.size() - 2);
}

void removeDeadPartFiles(const fs::path& folder) {
    removeOwnedBy(folder, partPrefix);
}

void simulateFullDisk(std::optional<std::uintmax_t> bytesFree) {
    simulatedFreeBytes = bytesFree;
}

} // namespace files
