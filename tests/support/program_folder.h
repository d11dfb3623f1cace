#pragma once
// A temporary program folder made from the real template (Data/, param.db), removed afterwards,
// and small writers for the rows tests need.
#include "store/db.h"
#include "store/session.h"

#include <filesystem>
#include <string>

namespace testing_support {

// Tests that stop a process midway run the operation in a forked copy of the test, which shares its
// program folder. Windows has no fork: its death tests start the test program anew, in a folder of its own.
#if defined(_WIN32)
inline constexpr bool kNoFork = true;
#else
inline constexpr bool kNoFork = false;
#endif
inline constexpr const char* kNoForkReason =
    "Windows has no fork(): a process stopped midway would work in a program folder of its own";

// Windows makes symbolic links only with an administrator's privilege (or in developer mode), and
// MinGW's C++ library makes none at all: there, a file reached through a link cannot be set up.
#if defined(_WIN32)
inline constexpr bool kNoSymlinks = true;
#else
inline constexpr bool kNoSymlinks = false;
#endif
inline constexpr const char* kNoSymlinksReason =
    "Windows makes symbolic links only with an administrator's privilege";

class ProgramFolder {
  public:
    // The template ships a general chart and journals; tests start without them and write the rows
    // they need, unless they check what ships.
    enum class Tables { Empty, Shipped };
    explicit ProgramFolder(Tables tables = Tables::Empty);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    store::Session session(const std::string& dossier = "1", const std::string& exercise = "2020") const;

    // Opens param.db as connection 9.
    void openParams(store::Db& db) const;
    // Prepares the exercise folder and opens connections 0 to 5 on it (fails the test otherwise).
    store::Session openExercise(store::Db& db, const std::string& dossier = "1",
                                const std::string& exercise = "2020") const;

  private:
    std::filesystem::path root_, path_;
};

// A relative path written with "/" as the system writes it in messages ("Dossier 1\\2020" on Windows).
std::string nativePath(std::string path);

// Rows written directly, as the windows would have written them.
void addJournal(store::Db& db, const std::string& code, const std::string& title);
// A sub-account, with its SOUS-COMPTE record (and SOLDE OUVERTURE for an opening) once the year has a trail.
void addSubAccount(store::Db& db, const std::string& number, const std::string& title,
                   long long openingDebit = 0, long long openingCredit = 0);
// Validates, with their trail records, every folio not validated yet (the closing takes no other).
void validateEveryFolio(store::Db& db);
// Starts the trail over the books as a test wrote them directly (as for books older than the trail):
// the trail and the year's entry in the register of trail heads go, then the first opening's genesis
// and its record of the reference tables.
void restartTrail(store::Db& db);
void addLine(store::Db& db, int folio, const std::string& date, const std::string& journal,
             const std::string& piece, int line, const std::string& account, const std::string& label,
             long long debit, long long credit);

// A real fault for read tests: garbage over the cell pointers of a leaf page of `index` in the
// database file (the leaf in the middle of the index, so that reads through it break off midway).
// The file must not be open, or be opened again afterwards: open connections keep pages in memory.
void damageIndexLeaf(const std::filesystem::path& file, const std::string& index);
// A file name as the Db gives it is UTF-8 text: it becomes a path through files::utf8Path, never through
// the implicit conversion (which reads it in the system's code page on Windows).
void damageIndexLeaf(const std::string& file, const std::string& index) = delete;

// A damage only a full check sees: the first key bytes `from` in the leaves of `index` (from the middle
// of its middle leaf, then every leaf) become `to` (as long), the page's check rewritten. The page stays well
// formed, but an entry is filed under another key: reads through the index give other figures, and
// quick_check passes. Same
// conditions as above.
void misfileIndexEntry(const std::filesystem::path& file, const std::string& index, const std::string& from,
                       const std::string& to);
void misfileIndexEntry(const std::string& file, const std::string& index, const std::string& from,
                       const std::string& to) = delete;

} // namespace testing_support
