#pragma once
// Sub-accounts of a number range and their entry sums, each read with one statement for the whole
// range: a year can hold hundreds of thousands of lines and one statement per account is too slow.
#include "store/db.h"
#include "store/progress.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reports {

struct SubAccount {
    std::string number;
    std::string title;
    std::int64_t openingDebit = 0;
    std::int64_t openingCredit = 0;
};

// fpcd rows with first <= numcpte <= last, in number order.
std::vector<SubAccount> readSubAccounts(store::Db& db, const std::string& first, const std::string& last);

struct AccountSums {
    std::int64_t periodLines = 0;
    std::int64_t periodDebit = 0;
    std::int64_t periodCredit = 0;
    std::int64_t cumulatedDebit = 0; // every line up to the period end, earlier ones included
    std::int64_t cumulatedCredit = 0;
};

// fimp sums per account number of the range: the period runs from start to end (datenums, both
// included), the cumulated sums have no lower bound. Accounts without a line are absent.
std::unordered_map<std::string, AccountSums> sumEntries(store::Db& db, const std::string& first,
                                                        const std::string& last, std::int64_t start,
                                                        std::int64_t end);

// Said instead of figures when the account index of fimp does not give the table's lines.
inline constexpr const char* kEntriesIndexDamaged =
    "Fichier endommagé : imp.db, index fimp_account. Les écritures lues par cet index diffèrent de celles "
    "du fichier : les chiffres ne sont pas affichés. Restaurez une sauvegarde saine.";
// The same of another index of fimp.
std::string entriesIndexDamagedText(const std::string& index);

// What a report read through an index of fimp, checked against a full read of the table: a damaged
// index gives other lines or sums without any read error. The full read runs once per state of imp.db
// and request: a mark beside the year notes the requests found sound on those books, so that the next
// report of the same books, in this program or another, spares it.
class TableCheck {
  public:
    // `request`: what was read (which lines, accounts, period, index): each is checked on its own.
    TableCheck(store::Db& db, const std::string& request);
    ~TableCheck();
    TableCheck(const TableCheck&) = delete;
    TableCheck& operator=(const TableCheck&) = delete;
    // False when these books were found sound for this request: what was read need not be kept.
    bool needed() const;
    // When needed, runs `differs` (the full read, compared with what was read: the index that differs,
    // or "" when both agree). A difference is reported (db.fail), an agreement noted; a failed read
    // was reported by the store.
    bool agrees(const std::function<std::string()>& differs);

  private:
    class Mark;
    store::Db& db_;
    std::unique_ptr<Mark> mark_;
};

// Whether the sums of `sums` (read through the account index, accounts first to last, lines up to
// `end`) are those of a full read of fimp, account by account: the cumulated ones, and with
// `periodStart` the period's (lines, debit and credit from that day) too. A difference is reported.
bool entriesAgreeWithTable(store::Db& db, const std::string& first, const std::string& last, std::int64_t end,
                           const std::unordered_map<std::string, AccountSums>& sums,
                           std::optional<std::int64_t> periodStart = std::nullopt);

// An order-free digest of entry lines: a line changed, missing, added, or moved to another folio or
// account changes it.
struct LinesDigest {
    std::uint64_t sum = 0;
    std::int64_t lines = 0;
    void add(std::int64_t folio, std::string_view account, std::int64_t debit, std::int64_t credit);
    // A line as the ledger and the journals show it: folio, date, journal, piece, label and account as
    // their text, then the amounts.
    void add(const std::array<std::string_view, 6>& texts, std::int64_t debit, std::int64_t credit);
    bool operator==(const LinesDigest&) const = default;
};

// Whether the lines up to `end` read through the folio index (fimp_folio_lines) give the digest of a
// full read of fimp; a difference is reported (db.fail). Once per state of imp.db, as above.
bool folioLinesAgreeWithTable(store::Db& db, std::int64_t end, const LinesDigest& read);

// The columns of fimp the shown-line digest takes, in its order, then debit and credit.
inline constexpr const char* kShownLineColumns = "folio,datefolio,jl,piece,libop,numcpte,debit,credit";
// Adds the current row of `conn`, whose columns from `from` on are kShownLineColumns, to `digest`.
void addShownLine(store::Db& db, int conn, LinesDigest& digest, int from = 0);

// What a general ledger read: the sums of accounts first to last through the account index, and the
// lines from start to end (datenums) of the sub-accounts it lists through its own index, each account's
// lines once per sub-account row of that number.
struct LedgerRead {
    std::string first, last;
    std::int64_t start = 0, end = 0;
    const std::unordered_map<std::string, AccountSums>& sums;
    const std::unordered_map<std::string, int>& listed; // sub-account number: its rows in fpcd
    const LinesDigest& lines;
};
// Both against a full read of fimp, for TableCheck::agrees: the index that gave other sums or lines, or "".
std::string ledgerDiffersFromTable(store::Db& db, const LedgerRead& read);

// The lines from start to end (datenums) read through `index` against the shown-line digest of a full
// read of fimp, for TableCheck::agrees: `index` when they differ, or "".
std::string journalDiffersFromTable(store::Db& db, std::int64_t start, std::int64_t end,
                                    const LinesDigest& read, const std::string& index);

// The eight figures under a ledger or a trial balance, in the order of the tab's frames.
enum TotalIndex {
    kOpeningDebit,
    kOpeningCredit,
    kPeriodDebit,
    kPeriodCredit,
    kCumulatedDebit,
    kCumulatedCredit,
    kBalanceDebit,
    kBalanceCredit,
};
using Totals = std::array<std::string, 8>;

// A report's period as its tab's fields give it, with the open exercise it must lie in.
struct Period {
    std::string exercise; // yyyy
    std::string start;    // dd/mm/yyyy
    std::string end;
};

// Why a report refuses its period, if it does: each date must be a day of the exercise (a period of
// another year would give the openings with no movement, which reads like a quiet year). A date that is
// no date is told as such, a day of another year as outside the exercise. The two dates are not
// compared with each other.
std::optional<std::string> periodRefusal(const Period& period);
// "Date début hors de l'exercice 2026 !", "Date fin hors de l'exercice 2026 !".
std::string outsideExercise(bool start, const std::string& exercise);

// Why a report refuses a bound of its account range, or nullptr. Each bound is six digits, or the
// number of a stored sub-account (one made before six digits were required can start or end the range
// that covers every account).
const char* accountRangeRefusal(store::Db& db, const std::string& first, const std::string& last);

// The range every report opens on: the first and the last stored sub-account number, so that none
// falls outside it; 000000 to 999999 when there is none.
std::pair<std::string, std::string> everySubAccount(store::Db& db);

// Texts of the refusals shared by the reports.
inline constexpr const char* kErrorTitle = "Erreur";
inline constexpr const char* kFirstAccountWrong = "N° de compte début incorrect! ";
inline constexpr const char* kLastAccountWrong = "N° de compte fin incorrect! ";
inline constexpr const char* kStartDateWrong = "Date début incorrecte ! ";
inline constexpr const char* kEndDateWrong = "Date fin incorrecte ! ";
inline constexpr const char* kRangeOrderWrong =
    "N° de compte fin doit être supérieur (ou égal) au compte début! ";
// The four groups of a balance's amounts, each a debit and a credit: on screen over the columns and on
// the frames of the totals, on paper over the columns, in a file before each column's title.
inline constexpr const char* kBalanceGroups[4] = {"SOLDE D'OUVERTURE", "MVTS DE LA PÉRIODE", "MVTS CUMULÉS",
                                                  "NOUVEAU SOLDE"};

// Scratch tables are refilled inside one transaction: one write to disk instead of one per row. When
// anything failed meanwhile (a write, a read, a total too large) the refill is rolled back whole.
class ScratchTransaction {
  public:
    ScratchTransaction(store::Db& db, int conn)
        : db_(db), conn_(conn), failures_(db.failures()), exceptions_(std::uncaught_exceptions()) {
        db_.update(conn_, "begin");
    }
    ~ScratchTransaction() {
        const bool whole = db_.failures() == failures_ && std::uncaught_exceptions() == exceptions_;
        db_.update(conn_, whole ? "commit" : "rollback");
    }
    ScratchTransaction(const ScratchTransaction&) = delete;
    ScratchTransaction& operator=(const ScratchTransaction&) = delete;

  private:
    store::Db& db_;
    int conn_;
    std::uint64_t failures_;
    int exceptions_;
};

// A balance on its side: debit when it is 0 or more, otherwise its absolute value as credit.
struct OneSided {
    std::int64_t debit = 0;
    std::int64_t credit = 0;
};
OneSided oneSided(std::int64_t balance);

// Feeds a window's bar from a counter; the bar never receives more than its maximum.
class ProgressCounter {
  public:
    ProgressCounter(const store::Progress& progress, int maximum) : progress_(progress), maximum_(maximum) {}
    void start() { show(count_ = 1); }
    void step() { show(++count_); }
    void finish() { show(maximum_); }

  private:
    void show(int value) {
        if (progress_) progress_(value < maximum_ ? value : maximum_, maximum_);
    }
    const store::Progress& progress_;
    int maximum_;
    int count_ = 0;
};

} // namespace reports
