#include "reports/account_sums.h"

#include "store/accounts.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/year_state.h"

#include "files/system.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace reports {

std::vector<SubAccount> readSubAccounts(store::Db& db, const std::string& first, const std::string& last) {
    std::vector<SubAccount> accounts;
    if (!db.query(store::kTables,
                  "select numcpte,lib,SoldeouvD,SoldeOuvC from fpcd where numcpte>=? and numcpte<=? "
                  "order by numcpte,rowid",
                  {first, last}))
        return accounts;
    while (db.next(store::kTables))
        accounts.push_back({db.text(store::kTables, 0), db.text(store::kTables, 1),
                            db.integer(store::kTables, 2), db.integer(store::kTables, 3)});
    return accounts;
}

namespace {

// The groups come in account order through the index: an account that comes twice means entries filed
// out of their order, and figures that would be wrong.
std::unordered_map<std::string, AccountSums>
repeatedAccount(store::Db& db, std::unordered_map<std::string, AccountSums>& sums) {
    db.releaseReads();
    db.fail(kEntriesIndexDamaged);
    sums.clear();
    return sums;
}

// What identifies the state of imp.db: its size, its last write and the commit counter of its header.
std::string entriesFileState(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return {};
    const auto written = files::lastWriteStamp(file);
    if (!written) return {};
    std::ifstream in(file, std::ios::binary);
    unsigned char counter[4] = {};
    in.seekg(24);
    in.read(reinterpret_cast<char*>(counter), 4);
    if (in.gcount() != 4) return {};
    return std::to_string(size) + " " + std::to_string(*written) + " " +
           std::to_string((counter[0] << 24) | (counter[1] << 16) | (counter[2] << 8) | counter[3]);
}

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string entriesIndexDamagedText(const std::string& index) {
    std::string text = kEntriesIndexDamaged;
    const std::string named = "index fimp_account";
    return text.replace(text.find(named), named.size(), "index " + index);
}

namespace {

// The requests found sound on one state of imp.db, noted beside the year (where it can be written) so
// that the next report of the same books, in this program or another, spares the full read. One line per
// request: a request read through another index, or for other accounts or another end, is checked on its
// own.
class SoundMark {
  public:
    SoundMark(store::Db& db, const std::string& request) {
        const fs::path year = store::exerciseFolderOf(db);
        mark_ = year.parent_path() / ("." + year.filename().string() + ".controle");
        const std::string fileState = entriesFileState(files::utf8Path(db.fileName(store::kEntries)));
        if (fileState.empty()) return;
        line_ = fileState + " " + request + "\n";
        std::istringstream lines(readWhole(mark_));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(fileState + " ")) kept_.push_back(line + "\n");
    }
    bool holds() const {
        return !line_.empty() && std::find(kept_.begin(), kept_.end(), line_) != kept_.end();
    }
    // Written whole or not at all.
    void note() const {
        if (line_.empty()) return;
        std::error_code ec;
        fs::path part = mark_; // appended to as a path: its text is not in the system's code page on Windows
        part += ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            constexpr std::size_t kKept = 15;
            for (std::size_t i = kept_.size() > kKept ? kept_.size() - kKept : 0; i < kept_.size(); ++i)
                out << kept_[i];
            out << line_;
            out.close();
            if (!out) {
                fs::remove(part, ec);
                return;
            }
        }
        fs::rename(part, mark_, ec);
        if (ec) fs::remove(part, ec);
    }

  private:
    fs::path mark_;
    std::string line_;
    std::vector<std::string> kept_;
};

} // namespace

bool entriesAgreeWithTable(store::Db& db, const std::string& first, const std::string& last, std::int64_t end,
                           const std::unordered_map<std::string, AccountSums>& sums,
                           const std::string& index) {
    const SoundMark mark(db, first + " " + last + " " + std::to_string(end) + " " + index);
    if (mark.holds()) return true;
    std::int64_t debit = 0, credit = 0;
    for (const auto& entry : sums) {
        debit = store::add(debit, entry.second.cumulatedDebit);
        credit = store::add(credit, entry.second.cumulatedCredit);
    }
    const std::uint64_t failures = db.failures();
    std::int64_t scannedDebit = 0, scannedCredit = 0;
    // The table itself, every page of it, whatever its indexes say.
    if (db.query(store::kEntries,
                 "select coalesce(sum(debit),0),coalesce(sum(credit),0) from fimp not indexed "
                 "where numcpte>=? and numcpte<=? and datenum<=cast(? as integer)",
                 {first, last, std::to_string(end)}) &&
        db.next(store::kEntries)) {
        scannedDebit = db.integer(store::kEntries, 0);
        scannedCredit = db.integer(store::kEntries, 1);
    }
    db.releaseReads();
    if (db.failures() != failures) return false;
    if (scannedDebit != debit || scannedCredit != credit) {
        db.fail(entriesIndexDamagedText(index));
        return false;
    }
    mark.note();
    return true;
}

void LinesDigest::add(std::int64_t folio, std::string_view account, std::int64_t debit, std::int64_t credit) {
    // FNV-1a over the fields, then a finaliser so that sums of nearby lines do not cancel out.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            h ^= static_cast<const unsigned char*>(data)[i];
            h *= 1099511628211ull;
        }
    };
    mix(&folio, sizeof folio);
    mix(account.data(), account.size());
    mix("|", 1);
    mix(&debit, sizeof debit);
    mix(&credit, sizeof credit);
    h ^= h >> 31;
    h *= 0x7fb5d329728ea185ull;
    h ^= h >> 27;
    sum += h;
    ++lines;
}

bool folioLinesAgreeWithTable(store::Db& db, std::int64_t end, const LinesDigest& read) {
    const SoundMark mark(db, "lignes " + std::to_string(end) + " fimp_folio_lines");
    if (mark.holds()) return true;
    const std::uint64_t failures = db.failures();
    LinesDigest scanned;
    if (db.query(store::kEntries,
                 "select folio,numcpte,debit,credit from fimp not indexed where datenum<=cast(? as integer)",
                 {std::to_string(end)}))
        while (db.next(store::kEntries))
            scanned.add(db.integer(store::kEntries, 0), db.textView(store::kEntries, 1),
                        db.integer(store::kEntries, 2), db.integer(store::kEntries, 3));
    db.releaseReads();
    if (db.failures() != failures) return false;
    if (!(scanned == read)) {
        db.fail(entriesIndexDamagedText("fimp_folio_lines"));
        return false;
    }
    mark.note();
    return true;
}

std::unordered_map<std::string, AccountSums> sumEntries(store::Db& db, const std::string& first,
                                                        const std::string& last, std::int64_t start,
                                                        std::int64_t end) {
    std::unordered_map<std::string, AccountSums> sums;
    const std::string from = std::to_string(start);
    const std::string to = std::to_string(end);
    // Datenums are cast once: compared as text, they would be converted again on every line of the year.
    // When no line comes before the period (a period from the first day of the exercise, the usual
    // case), the period's sums are the cumulated ones and one plain sum does for both.
    bool earlierLines = false;
    if (db.query(store::kEntries, "select 1 from fimp where datenum<cast(? as integer) limit 1", {from}))
        while (db.next(store::kEntries))
            earlierLines = true;
    if (!earlierLines) {
        if (!db.query(store::kEntries,
                      "select numcpte,count(*),coalesce(sum(debit),0),coalesce(sum(credit),0) from fimp "
                      "where numcpte>=? and numcpte<=? and datenum<=cast(? as integer) group by numcpte",
                      {first, last, to}))
            return sums;
        while (db.next(store::kEntries)) {
            const std::int64_t debit = db.integer(store::kEntries, 2),
                               credit = db.integer(store::kEntries, 3);
            if (!sums.emplace(db.text(store::kEntries, 0),
                              AccountSums{db.integer(store::kEntries, 1), debit, credit, debit, credit})
                     .second)
                return repeatedAccount(db, sums);
        }
        return sums;
    }
    // One pass over the covering index (numcpte, datenum, debit, credit).
    if (!db.query(
            store::kEntries,
            "select numcpte,count(case when datenum>=cast(? as integer) then 1 end),"
            "coalesce(sum(case when datenum>=cast(? as integer) then debit end),0),"
            "coalesce(sum(case when datenum>=cast(? as integer) then credit end),0),"
            "coalesce(sum(debit),0),coalesce(sum(credit),0) "
            "from fimp where numcpte>=? and numcpte<=? and datenum<=cast(? as integer) group by numcpte",
            {from, from, from, first, last, to}))
        return sums;
    while (db.next(store::kEntries))
        if (!sums.emplace(db.text(store::kEntries, 0),
                          AccountSums{db.integer(store::kEntries, 1), db.integer(store::kEntries, 2),
                                      db.integer(store::kEntries, 3), db.integer(store::kEntries, 4),
                                      db.integer(store::kEntries, 5)})
                 .second)
            return repeatedAccount(db, sums);
    return sums;
}

namespace {

bool inExercise(const std::string& date, const std::string& exercise) {
    if (!store::isValidDate(date)) return false;
    const std::string year = store::trim(exercise);
    const std::int64_t day = store::dateToDatenum(date);
    return day >= store::dateToDatenum("01/01/" + year) && day <= store::dateToDatenum("31/12/" + year);
}

bool isRangeBound(store::Db& db, const std::string& number) {
    if (store::isSubAccountNumber(number)) return true;
    if (number.empty()) return false;
    db.query(store::kTables, "select 1 from fpcd where numcpte=? limit 1", {number});
    bool stored = false;
    while (db.next(store::kTables))
        stored = true;
    return stored;
}

} // namespace

const char* periodRefusal(const Period& period) {
    if (!inExercise(period.start, period.exercise)) return kStartDateWrong;
    if (!inExercise(period.end, period.exercise)) return kEndDateWrong;
    return nullptr;
}

const char* accountRangeRefusal(store::Db& db, const std::string& first, const std::string& last) {
    if (!isRangeBound(db, first)) return kFirstAccountWrong;
    if (!isRangeBound(db, last)) return kLastAccountWrong;
    return nullptr;
}

std::pair<std::string, std::string> everySubAccount(store::Db& db) {
    std::pair<std::string, std::string> range{"000000", "999999"};
    // Two reads of the index's ends; read to their end so that no statement stays open.
    db.query(store::kTables, "select numcpte from fpcd order by numcpte limit 1");
    while (db.next(store::kTables))
        range.first = db.text(store::kTables, 0);
    db.query(store::kTables, "select numcpte from fpcd order by numcpte desc limit 1");
    while (db.next(store::kTables))
        range.second = db.text(store::kTables, 0);
    return range;
}

OneSided oneSided(std::int64_t balance) {
    return balance >= 0 ? OneSided{balance, 0} : OneSided{0, store::negate(balance)};
}

} // namespace reports
