#pragma once
// A file written for the user (an export, a print to a file) that takes its place whole or not at all:
// its bytes go to a hidden part file of this process, which is written to the disk, checked, and only
// then renamed over the file named. A failure at any step (a full disk, a closed device) leaves the
// earlier file as it was and no part file behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>

namespace files {

class OutputFile {
  public:
    // Looks at the finished part file: the reason to refuse it, or nullopt.
    using Check = std::function<std::optional<std::string>(const std::filesystem::path& part)>;

    explicit OutputFile(std::filesystem::path target);
    ~OutputFile(); // a part file not put in place is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the part file (after removing those of this name that an export killed midway left).
    bool open();
    // False once any write has failed.
    bool write(const char* data, std::size_t size);
    // Flushes, writes to the disk and closes the part file, then runs `check`.
    bool finish(const Check& check = {});
    // For a writer that writes a file by its name (a spreadsheet library): open() and then closed, so
    // the name is taken and the folder known writable; the writer writes partPath() itself.
    bool openForName();
    // finish() for such a writer, with the error its writing met (none: it wrote the whole file).
    bool finishNamed(std::error_code writeError, const Check& check = {});
    // Puts the finished part file in place of the target: renamed over a plain file (or none), copied
    // into a device, a pipe or a link, which are never replaced.
    bool commit();
    void discard();

    bool failed() const { return bool(error_) || !refusal_.empty(); }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& partPath() const { return part_; }
    // « Impossible d'écrire le fichier <target> : Disque plein ! »
    std::string failureText() const;

  private:
    bool fail(std::error_code ec);

    std::filesystem::path target_, part_;
    std::string prefix_;   // of this file's part files, before the process number
    bool through_ = false; // the target is not a plain file: written into, never replaced
    std::FILE* file_ = nullptr;
    std::uintmax_t written_ = 0;
    std::error_code error_;
    std::string refusal_; // what the check said
};

// The failure text without a known reason (the file could not be made at all).
std::string writeFailureText(const std::string& path, const std::string& reason = {});

// An output stream into an OutputFile; it goes bad when a write fails.
class OutputFileStream : public std::ostream {
  public:
    explicit OutputFileStream(OutputFile& file);
    ~OutputFileStream() override;

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(OutputFile& file);
        int sync() override;
        int_type overflow(int_type ch) override;

      private:
        OutputFile& file_;
        char data_[1 << 16];
    };
    Buffer buffer_;
};

// Removes what a process that died left in `folder`: entries named `prefix` + <pid> + "-" ... whose
// process no longer runs, and any of `prefix` older than a day (a number the system gave again, or
// a name without one). Each is renamed to a name of this process before it is removed, so that two
// processes never remove the same folder; what a file held open keeps back is left for a later run.
void removeLeftovers(const std::filesystem::path& folder, const std::string& prefix);

// The name of the file that `name` is a part file of (« .<file>.<pid>-<n>.part », or the
// « .<file>.<pid>-suppr<n> » a removal takes it under), or nullopt when it is no such name.
std::optional<std::string> partFileTarget(const std::string& name);

// The same removal for the part files of every file of `folder`: an export killed midway leaves one
// beside the file it was writing, whatever later exports into that folder are named.
void removeDeadPartFiles(const std::filesystem::path& folder);

// A disk with only `bytesFree` left for each output file, so that a full disk can be tried without
// one; nullopt gives the real disk back.
void simulateFullDisk(std::optional<std::uintmax_t> bytesFree);

} // namespace files
