/*
 * Builds a throwaway copy of the program's template folder for one test and gives tests helpers
 * that open its databases, write rows directly, start the trail over, validate folios and damage
 * an index in a database file. A ProgramFolder is made first: session and openExercise point a
 * store::Session at its path, and the row writers then work on the Db opened through it. The two
 * damage helpers find an index's leaf pages through SQLite's dbstat view. They overwrite bytes in
 * the file, which must not be open, then move its write time on.
 */
#include "support/program_folder.h"

#include "files/copy_folder.h"
#include "files/system.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/locks.h"
#include "store/tables_trail.h"
#include "store/trail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

ProgramFolder::ProgramFolder(Tables tables) {
    // The process id keeps parallel test processes apart, and the counter keeps apart the folders
    // made one after another in one process; being atomic, it also gives distinct numbers to
    // folders built on several threads.
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("vexcal-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // A folder name with accents, as a company's own often has: every test goes through UTF-8 paths.
    path_ = root_ / files::utf8Path("Société Générale Béjaïa");
    // Clears whatever an earlier process with the same id and counter left behind, so the copy
    // starts from nothing.
    fs::remove_all(root_);
    fs::create_directories(path_);
    const fs::path program = VX_TEMPLATE_ROOT;
    std::string error;
    // A failed copy is reported with copyFolder's own message, and the steps after it still run.
    EXPECT_TRUE(files::copyFolder(program / "Data", path_ / "Data", error)) << error;
    fs::copy_file(program / "param.db", path_ / "param.db");
    // Only the shipped rows of fjl (the table addJournal writes) and fpcg are deleted; the file
    // itself and its other tables stay as copied.
    if (tables == Tables::Empty) {
        store::Db db;
        EXPECT_TRUE(db.open(store::kTables, (path_ / "Data" / "table.db").string()));
        EXPECT_TRUE(db.update(store::kTables, "delete from fjl"));
        EXPECT_TRUE(db.update(store::kTables, "delete from fpcg"));
    }
}

ProgramFolder::~ProgramFolder() {
    std::error_code ec;
    // Owner permissions are added back first, because a test may leave the folder read-only and
    // remove_all would then fail. The error_code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

store::Session ProgramFolder::session(const std::string& dossier, const std::string& exercise) const {
    store::Session s;
    s.programDir = path_;
    s.dossier = dossier;
    s.exercise = exercise;
    return s;
}

void ProgramFolder::openParams(store::Db& db) const {
    EXPECT_TRUE(db.open(store::kParams, (path_ / "param.db").string()));
}

store::Session ProgramFolder::openExercise(store::Db& db, const std::string& dossier,
                                           const std::string& exercise) const {
    // Returns the session even when preparing or opening failed: the EXPECTs only mark the test as
    // failed.
    store::Session s = session(dossier, exercise);
    std::string error;
    EXPECT_TRUE(store::prepareExerciseFolder(s, error)) << error;
    EXPECT_TRUE(store::openExerciseDatabases(db, s, error)) << error;
    return s;
}

std::string nativePath(std::string path) {
    // "Dossier 1/2020" becomes "Dossier 1\2020" where the preferred separator is a backslash, and
    // is returned unchanged where it is "/".
    std::replace(path.begin(), path.end(), '/', char(fs::path::preferred_separator));
    return path;
}

void restartTrail(store::Db& db) {
    // The steps run in order: drop the trail, the register's rows and both state tables, then
    // start the trail, register its head, and record the state once more. Each ASSERT stops the
    // helper at the first step that fails.
    ASSERT_TRUE(db.update(store::kEntries, "drop table fpiste"));
    ASSERT_TRUE(db.update(store::kEntries, std::string("delete from ") + store::kRegisterSchema + "." +
                                               store::kRegisterTable));
    ASSERT_TRUE(db.update(store::kEntries, std::string("drop table if exists ") + store::kTablesStateTable));
    ASSERT_TRUE(
        db.update(store::kEntries, std::string("drop table if exists ") + store::kThirdPartiesStateTable));
    ASSERT_TRUE(store::startTrailIfMissing(db));
    ASSERT_TRUE(store::registerHead(db, true));
    // As the opening does: the reference tables followed from here.
    ASSERT_TRUE(store::recordTablesStateIfMissing(db));
    ASSERT_TRUE(store::recordThirdPartiesStateIfMissing(db));
}

void addJournal(store::Db& db, const std::string& code, const std::string& title) {
    EXPECT_TRUE(db.update(store::kTables, "insert into fjl (codejl,lib) values (?,?)", {code, title}));
}

void addSubAccount(store::Db& db, const std::string& number, const std::string& title, long long openingDebit,
                   long long openingCredit) {
    // The amounts are bound as text, like every other value these writers pass.
    const std::string debit = std::to_string(openingDebit), credit = std::to_string(openingCredit);
    auto insert = [&] {
        return db.update(store::kTables,
                         "insert into fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) values (?,?,?,?)",
                         {number, title, debit, credit});
    };
    // As the sub-account table writes it: with its records, once the year has a trail. Rows written in
    // a test's own transaction (a year written in bulk, its trail started over it after) go as they are.
    if (db.inTransaction(store::kTables) || db.inTransaction(store::kEntries) ||
        !db.isOpen(store::kEntries) || !store::hasTable(db, store::kEntries, "main", store::kTrailTable)) {
        // This is the plain insert: the write is inside the test's own transaction, or there is no
        // entries connection or trail table to record it in.
        EXPECT_TRUE(insert());
        return;
    }
    // Otherwise the insert, its sub-account record and, only when hasOpening accepts the amounts,
    // the opening record run in one changeTablesWithTrail callback. The && chain stops at the
    // first step that returns false.
    EXPECT_TRUE(store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
        return insert() &&
               store::recordTablesChange(db, trail, store::trail_op::kSubAccount, {},
                                         store::subAccountItemsOf(db, store::kTables, "main", number)) &&
               (!store::hasOpening(debit, credit) ||
                store::appendTrail(db, trail, store::trail_op::kOpening, "",
                                   store::openingItem(number, debit, credit)));
    }));
}

void addLine(store::Db& db, int folio, const std::string& date, const std::string& journal,
             const std::string& piece, int line, const std::string& account, const std::string& label,
             long long debit, long long credit) {
    // The date is stored twice, as given and as the number dateToDatenum makes of it.
    EXPECT_TRUE(
        db.update(store::kEntries,
                  "insert into fimp (folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit) "
                  "values (?,?,?,?,?,?,?,?,?,?)",
                  {std::to_string(folio), date, std::to_string(store::dateToDatenum(date)), journal, piece,
                   std::to_string(line), account, label, std::to_string(debit), std::to_string(credit)}));
}

namespace {

// The leaf pages of `index` in key order (dbstat lists them so), and the page size.
void indexLeaves(const fs::path& file, const std::string& index, std::vector<std::int64_t>& leaves,
                 std::int64_t& pageSize) {
    store::Db db;
    // Connection 0 of a Db of its own, opened on the file itself rather than through a test's
    // connections.
    ASSERT_TRUE(db.open(0, file.string()));
    pageSize = db.scalar(0, "pragma page_size");
    ASSERT_TRUE(db.query(0, "select pageno from dbstat where name=? and pagetype='leaf'", {index}));
    while (db.next(0))
        leaves.push_back(db.integer(0, 0));
    // At least three leaves, so that the middle leaf has a leaf on each side.
    ASSERT_GE(leaves.size(), 3u) << "the index needs several leaves";
}

// A damage comes after the books were last written, as outside a test: the file's time is moved on so
// that a mark of its earlier state (reports' full read spared) never holds by a shared clock tick.
void markWrittenLater(const fs::path& file) {
    std::error_code ec;
    // Two seconds past the file's current time. A failure to set it stops the test.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2), ec);
    ASSERT_FALSE(ec) << ec.message();
}

} // namespace

void damageIndexLeaf(const fs::path& file, const std::string& index) {
    std::vector<std::int64_t> leaves;
    std::int64_t pageSize = 0;
    ASSERT_NO_FATAL_FAILURE(indexLeaves(file, index, leaves, pageSize));
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1: with a page size of 4096, leaf 7 starts at 6 × 4096 = 24576,
    // and the write begins at 24584, after the page's 8-byte leaf header.
    out.seekp((leaves[leaves.size() / 2] - 1) * pageSize + 8);
    // The rest of the page: 4088 bytes of 0xFF for a page of 4096.
    const std::string garbage(std::size_t(pageSize - 8), '\xff');
    out.write(garbage.data(), std::streamsize(garbage.size()));
    ASSERT_TRUE(out.good());
    out.close();
    markWrittenLater(file);
}

void misfileIndexEntry(const fs::path& file, const std::string& index, const std::string& from,
                       const std::string& to) {
    // Equal lengths keep every byte after the match at its offset, so only the key's content
    // changes.
    ASSERT_EQ(from.size(), to.size());
    std::vector<std::int64_t> leaves;
    std::int64_t pageSize = 0;
    ASSERT_NO_FATAL_FAILURE(indexLeaves(file, index, leaves, pageSize));
    // The middle leaf from its middle first, then every leaf whole.
    std::rotate(leaves.begin(), leaves.begin() + std::ptrdiff_t(leaves.size() / 2), leaves.end());
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string page(std::size_t(pageSize), '\0');
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const std::int64_t start = (leaves[i] - 1) * pageSize;
        io.seekg(start);
        io.read(page.data(), std::streamsize(page.size()));
        // In the first (middle) leaf the search starts at the page's middle byte, in the others at
        // byte 0. Only the first match found is rewritten.
        const std::size_t at = page.find(from, i == 0 ? page.size() / 2 : 0);
        if (at == std::string::npos) continue;
        io.seekp(start + std::int64_t(at));
        io.write(to.data(), std::streamsize(to.size()));
        ASSERT_TRUE(io.good());
        io.close();
        markWrittenLater(file);
        return;
    }
    // Reached only when no leaf holds `from` past those starting points.
    FAIL() << "no leaf of " << index << " holds the bytes";
}

} // namespace testing_support

namespace testing_support {

void validateEveryFolio(store::Db& db) {
    std::vector<std::string> folios;
    db.query(store::kEntries,
             "select distinct folio from fimp where folio not in (select folio from fvalidation) "
             "order by folio");
    while (db.next(store::kEntries))
        folios.push_back(db.text(store::kEntries, 0));
    // "begin immediate" takes the write lock before the first validation, so all the records are
    // committed together.
    ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
    for (const std::string& folio : folios)
        ASSERT_TRUE(store::recordValidation(db, folio)) << folio;
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
}

} // namespace testing_support
