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

// The requests found sound on one state of imp.db, noted beside the year (where it can be written). One
// line per request: a request read through another index, or for other accounts or another end, is
// checked on its own.
class TableCheck::Mark {
  public:
    Mark(store::Db& db, const std::string& request) {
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

TableCheck::TableCheck(store::Db& db, const std::string& request)
    : db_(db), mark_(std::make_unique<Mark>(db, request)) {}

TableCheck::~TableCheck() = default;

bool TableCheck::needed() const {
    return !mark_->holds();
}

bool TableCheck::agrees(const std::function<std::string()>& differs) {
    if (!needed()) return true;
    const std::uint64_t failures = db_.failures();
    const std::string index = differs();
    db_.releaseReads();
    if (db_.failures() != failures) return false;
    if (!index.empty()) {
        db_.fail(entriesIndexDamagedText(index));
        return false;
    }
    mark_->note();
    return true;
}

namespace {

// A 64-bit hash, finalised so that sums of nearby values do not cancel out.
class Hash {
  public:
    void mix(const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            h_ ^= static_cast<const unsigned char*>(data)[i];
            h_ *= 1099511628211ull;
        }
    }
    void mix(std::string_view text) {
        mix(text.data(), text.size());
        mix("|", 1);
    }
    void mix(std::int64_t value) { mix(&value, sizeof value); }
    std::uint64_t value() const {
        std::uint64_t h = h_;
        h ^= h >> 31;
        h *= 0x7fb5d329728ea185ull;
        h ^= h >> 27;
        return h;
    }

  private:
    std::uint64_t h_ = 14695981039346656037ull; // FNV-1a
};

// Order-free sums per account: each amount weighted by a hash of its account's number, so that an
// amount moved from one account to another changes them as an amount changed does.
struct AccountsDigest {
    std::array<std::uint64_t, 5> sums{};
    void add(std::string_view account, std::int64_t periodLines, std::int64_t periodDebit,
             std::int64_t periodCredit, std::int64_t cumulatedDebit, std::int64_t cumulatedCredit) {
        Hash hash;
        hash.mix(account);
        const std::uint64_t weight = hash.value();
        const std::int64_t fields[] = {periodLines, periodDebit, periodCredit, cumulatedDebit,
                                       cumulatedCredit};
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] += weight * static_cast<std::uint64_t>(fields[i]);
    }
    bool operator==(const AccountsDigest&) const = default;
};

// One read of fimp, every page of it, whatever its indexes say: the lines of accounts first to last
// up to `end`, as account sums (the period's from `start` when `withPeriod`) and, when `lines` is given,
// as the digest of the shown lines from `start` of the accounts `listed` holds (each as many times as it
// says) or of every account.
struct TableRead {
    std::string first, last;
    std::int64_t start = 0, end = 0;
    bool withPeriod = false;
    LinesDigest* lines = nullptr;
    const std::unordered_map<std::string, int>* listed = nullptr;
};

AccountsDigest readTable(store::Db& db, const TableRead& r) {
    AccountsDigest accounts;
    const int conn = store::kEntries;
    const bool lines = r.lines != nullptr;
    std::string sql = "select numcpte,datenum,debit,credit";
    if (lines) sql += std::string(",") + kShownLineColumns;
    sql += " from fimp not indexed where numcpte>=? and numcpte<=? and datenum<=cast(? as integer)";
    if (!db.query(conn, sql, {r.first, r.last, std::to_string(r.end)})) return accounts;
    while (db.next(conn)) {
        const std::string_view account = db.textView(conn, 0);
        const bool inPeriod = db.integer(conn, 1) >= r.start;
        const std::int64_t debit = db.integer(conn, 2), credit = db.integer(conn, 3);
        const bool period = r.withPeriod && inPeriod;
        accounts.add(account, period ? 1 : 0, period ? debit : 0, period ? credit : 0, debit, credit);
        if (!lines || !inPeriod) continue;
        int times = 1;
        if (r.listed) {
            const auto found = r.listed->find(std::string(account));
            times = found == r.listed->end() ? 0 : found->second;
        }
        for (int i = 0; i < times; ++i)
            addShownLine(db, conn, *r.lines, 4);
    }
    return accounts;
}

AccountsDigest digestOf(const std::unordered_map<std::string, AccountSums>& sums, bool withPeriod) {
    AccountsDigest digest;
    for (const auto& [account, s] : sums)
        digest.add(account, withPeriod ? s.periodLines : 0, withPeriod ? s.periodDebit : 0,
                   withPeriod ? s.periodCredit : 0, s.cumulatedDebit, s.cumulatedCredit);
    return digest;
}

} // namespace

bool entriesAgreeWithTable(store::Db& db, const std::string& first, const std::string& last, std::int64_t end,
                           const std::unordered_map<std::string, AccountSums>& sums,
                           std::optional<std::int64_t> periodStart) {
    const std::string from = periodStart ? std::to_string(*periodStart) : "-";
    TableCheck check(db, "comptes " + first + " " + last + " " + from + " " + std::to_string(end) +
                             " fimp_account");
    return check.agrees([&]() -> std::string {
        const bool period = periodStart.has_value();
        const AccountsDigest scanned = readTable(db, {first, last, periodStart.value_or(0), end, period});
        return scanned == digestOf(sums, period) ? "" : "fimp_account";
    });
}

std::string ledgerDiffersFromTable(store::Db& db, const LedgerRead& read) {
    LinesDigest lines;
    const AccountsDigest scanned =
        readTable(db, {read.first, read.last, read.start, read.end, true, &lines, &read.listed});
    if (!(scanned == digestOf(read.sums, true))) return "fimp_account";
    return lines == read.lines ? "" : "fimp_ledger";
}

void LinesDigest::add(std::int64_t folio, std::string_view account, std::int64_t debit, std::int64_t credit) {
    Hash h;
    h.mix(folio);
    h.mix(account);
    h.mix(debit);
    h.mix(credit);
    sum += h.value();
    ++lines;
}

void LinesDigest::add(const std::array<std::string_view, 6>& texts, std::int64_t debit, std::int64_t credit) {
    Hash h;
    for (std::string_view text : texts)
        h.mix(text);
    h.mix(debit);
    h.mix(credit);
    sum += h.value();
    ++lines;
}

void addShownLine(store::Db& db, int conn, LinesDigest& digest, int from) {
    digest.add({db.textView(conn, from), db.textView(conn, from + 1), db.textView(conn, from + 2),
                db.textView(conn, from + 3), db.textView(conn, from + 4), db.textView(conn, from + 5)},
               db.integer(conn, from + 6), db.integer(conn, from + 7));
}

bool folioLinesAgreeWithTable(store::Db& db, std::int64_t end, const LinesDigest& read) {
    TableCheck check(db, "lignes " + std::to_string(end) + " fimp_folio_lines");
    return check.agrees([&]() -> std::string {
        LinesDigest scanned;
        if (db.query(
                store::kEntries,
                "select folio,numcpte,debit,credit from fimp not indexed where datenum<=cast(? as integer)",
                {std::to_string(end)}))
            while (db.next(store::kEntries))
                scanned.add(db.integer(store::kEntries, 0), db.textView(store::kEntries, 1),
                            db.integer(store::kEntries, 2), db.integer(store::kEntries, 3));
        return scanned == read ? "" : "fimp_folio_lines";
    });
}

std::string journalDiffersFromTable(store::Db& db, std::int64_t start, std::int64_t end,
                                    const LinesDigest& read, const std::string& index) {
    LinesDigest scanned;
    if (db.query(
            store::kEntries,
            std::string("select ") + kShownLineColumns +
                " from fimp not indexed where datenum>=cast(? as integer) and datenum<=cast(? as integer)",
            {std::to_string(start), std::to_string(end)}))
        while (db.next(store::kEntries))
            addShownLine(db, store::kEntries, scanned);
    return scanned == read ? "" : index;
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

std::string outsideExercise(bool start, const std::string& exercise) {
    return std::string(start ? "Date début" : "Date fin") + " hors de l'exercice " + store::trim(exercise) +
           " !";
}

std::optional<std::string> periodRefusal(const Period& period) {
    const std::pair<bool, const std::string*> dates[] = {{true, &period.start}, {false, &period.end}};
    for (const auto& [start, date] : dates) {
        // A day of another year is a date all the same (isValidDate refuses the years to come).
        if (store::dateToDatenum(*date) < 0) return start ? kStartDateWrong : kEndDateWrong;
        if (!inExercise(*date, period.exercise)) return outsideExercise(start, period.exercise);
    }
    return std::nullopt;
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
