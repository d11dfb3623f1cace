#pragma once
// The audit trail of an exercise (fpiste in imp.db). Every change to the entry lines, the opening
// balances, the journals, the validated folios and the closed period appends one record, in the
// transaction of the change: its sequence number, date and time, operation, the values before and
// after, and the SHA-256 of the previous record's hash followed by this record. A record changed or
// removed outside the program breaks the chain, and replaying the records gives back the books as
// the program left them (integrity.h).
#include "store/db.h"
#include "store/session.h"
#include "store/trail_register.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace store {

inline constexpr const char* kTrailTable = "fpiste";
inline constexpr const char* kValidationTable = "fvalidation";
inline constexpr const char* kLockTable = "fverrou";

// The operations a record names.
namespace trail_op {
inline constexpr const char* kGenesis = "GENESE";
inline constexpr const char* kLineAdded = "SAISIE";
inline constexpr const char* kLineReplaced = "MODIFICATION";
inline constexpr const char* kLineDeleted = "SUPPRESSION";
inline constexpr const char* kFolioCancelled = "ANNULATION";
inline constexpr const char* kFolioValidated = "VALIDATION";
inline constexpr const char* kReversal = "EXTOURNE";
inline constexpr const char* kPeriodClosed = "CLOTURE PERIODE";
inline constexpr const char* kOpening = "SOLDE OUVERTURE";
inline constexpr const char* kJournal = "JOURNAL";
inline constexpr const char* kYearEnd = "CLOTURE";
inline constexpr const char* kCarriedForward = "REPORT";
inline constexpr const char* kRestore = "RESTAURATION";
inline constexpr const char* kInitialisation = "INITIALISATION";
inline constexpr const char* kBalanceImport = "REPRISE";
inline constexpr const char* kAnnex = "ANNEXE";
inline constexpr const char* kSavedFigures = "CHIFFRES N-1";
inline constexpr const char* kLettering = "LETTRAGE";
inline constexpr const char* kUnlettering = "DELETTRAGE";
inline constexpr const char* kDueDate = "ECHEANCE";
inline constexpr const char* kStatementImported = "RELEVE";
inline constexpr const char* kStatementDeleted = "SUPPRESSION RELEVE";
inline constexpr const char* kMatched = "RAPPROCHEMENT";
inline constexpr const char* kMatchUndone = "ANNULATION RAPPROCHEMENT";
inline constexpr const char* kChart = "PLAN COMPTABLE";
inline constexpr const char* kSubAccount = "SOUS-COMPTE";
inline constexpr const char* kIdentity = "IDENTITE";
inline constexpr const char* kTablesState = "ETAT DES TABLES";
inline constexpr const char* kThirdParty = "TIERS";
inline constexpr const char* kThirdPartiesState = "ETAT DES TIERS";
// The year's files rewritten whole so that each of their pages carries its check (page_check.h).
inline constexpr const char* kPagesChecked = "CONTROLE DES PAGES";
// The annual declaration's typed cells, and its filing (store/liasse.h).
inline constexpr const char* kLiasse = "LIASSE";
inline constexpr const char* kLiasseFiled = "LIASSE DEPOSEE";
// The monthly declarations: the company's rules, the boxes typed for a month, a month filed.
inline constexpr const char* kDeclarationSettings = "PARAMETRES DECLARATIONS";
inline constexpr const char* kG50Typed = "G50 SAISIE";
inline constexpr const char* kG50Filed = "G50 DEPOSEE";
} // namespace trail_op

// A record's "before" and "after" are lists of items, one per line of text: a kind letter, then its
// fields, each after a "|" ("\", "|" and line breaks inside a value are escaped with "\"). "Before"
// holds what the change removed, "after" what it added.
enum class ItemKind : char {
    Line = 'L',          // an entry line: the ten columns of fimp in their order
    Opening = 'O',       // a sub-account's opening balance: number, debit, credit (non-zero only)
    Journal = 'J',       // a journal: code, title
    Validation = 'V',    // a validated folio: folio, validation number, date
    Lock = 'P',          // the closed period: last closed day, its datenum
    Lines = 'D',         // every line of the exercise at once: their count and digest (linesDigest)
    Head = 'H',          // a chain head: sequence number and hash (the abandoned head of a restore, the
                         // previous exercise's head of a genesis)
    Sealed = 'S',        // every line of the exercise as its closing found them, all kept: their count and
                         // digest (sealedLinesItem)
    Closed = 'C',        // the exercise closed: its year and the day of the closing
    Account = 'K',       // a sub-account: number, title
    ChartAccount = 'G',  // an account of the general chart (fpcg): number, title, opening debit, credit
    Identity = 'I',      // the company's identity (fsociete): the eight fields of company.h in order
    Figures = 'F',       // a closed year's figures of one sub-account (bil.db's fcloture): the year, number,
                         // title, opening debit and credit, debits, credits, cash debits and credits (empty
                         // when the year's movements are not known)
    Annex = 'A',         // a typed cell of an annex schedule: exercise, schedule, row, column, value
    Match = 'M',         // a lettered line: folio, line, account, code, partial (1) or full (0), day lettered
    DueDate = 'E',       // a line's due date: folio, line, date
    OpeningItem = 'N',   // a detailed opening item: number, account, origin year, folio and line, date,
                         // datenum, journal, piece, label, due date, debit, credit, partial code kept
    Statement = 'B',     // a bank statement: id, account, number, first and last day, the last day's
                         // datenum, opening and closing balances, matching window, origin (bank_books.h)
    StatementLine = 'Q', // a line of a bank statement: statement, line, date, datenum, label,
                         // reference, debit, credit
    BankMatch = 'R',     // a member of a bank match: code, folio, line (an entry line) or statement,
                         // line (a statement line), the day it was matched
    ThirdParty = 'T',    // a sub-account's third party (ftiers): number, lettrable flag, name, address,
                         // NIF, NIS, RC, article, telephone, e-mail, payment delay
    BankDetails = 'X',   // a bank account's details (fbanque): number, bank, agency, RIB
    LiasseCell = 'Y',    // a cell of the annual declaration (fliasse): exercise, table, row, column, value
    LiasseFiled = 'U',   // the annual declaration marked filed (fliasse_depot): exercise, date
    DeclarationSetting = 'Z', // a rule of the declarations (fdeclaration): nature, key, two values,
                              // rate, choice
    MonthlyBox = 'W',         // a box of a month's declaration (fg50): exercise, month, typed (S) or
                              // filed (D), code, value
};

struct Item {
    ItemKind kind{};
    std::vector<std::string> fields;
};

std::string encodeItem(ItemKind kind, const std::vector<std::string>& fields);
std::optional<Item> decodeItem(std::string_view text);
std::string joinItems(const std::vector<std::string>& items);
std::vector<std::string> splitItems(std::string_view text);

// The columns of an entry line in the order of its item.
inline constexpr const char* kLineColumns =
    "folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit";
// The line items a query of kLineColumns returns.
std::vector<std::string> queryLineItems(Db& db, int conn, std::string_view sql, const Params& params = {});
// The line item of the current row of a query of kLineColumns from column `first`, appended to `out`
// as encodeItem writes it.
void appendLineItem(std::string& out, Db& db, int conn, int first);
void appendLineItem(std::string& out, const Db::Row& row, int first);
std::string openingItem(const std::string& account, const std::string& debit, const std::string& credit);
// Whether an opening balance is worth an item: either side holds something other than zero.
bool hasOpening(const std::string& debit, const std::string& credit);
std::string journalItem(const std::string& code, const std::string& title);
std::string validationItem(const std::string& folio, const std::string& number, const std::string& date);
std::string lockItem(const std::string& date, const std::string& datenum);
std::string accountItem(const std::string& account, const std::string& title);
// The "D" item of a set of lines in any order: their count and the SHA-256 of the sorted items, each
// followed by a line break.
std::string linesDigest(std::vector<std::string> lineItems);
// The same of the lines a query of kLineColumns returns, read without keeping each line apart: the
// closing takes it over every line of a large year. When `stop` becomes true the reading ends and
// the result is empty.
std::string linesDigest(Db& db, int conn, std::string_view sql, const std::atomic<bool>* stop = nullptr);

// The "S" item of the lines a closing seals: their count and the SHA-256 of their items folio by folio,
// the folios in increasing number and each folio's items sorted, each item followed by a line break.
// Read as it goes, one folio at a time: the closing takes it over every line of a large year. The query
// gives kLineColumns ordered by folio. When `stop` becomes true the reading ends and the result is empty.
std::string sealedLinesItem(Db& db, int conn, std::string_view sql, const std::atomic<bool>* stop = nullptr);
// The same of lines held by folio (the integrity check's replay).
std::string sealedLinesItem(const std::unordered_map<std::string, std::vector<std::string>>& byFolio);
std::string closedItem(const std::string& year, const std::string& date);

// SHA-256 through libcrypto, in lower-case hexadecimal.
std::string sha256Hex(std::string_view data);

struct TrailRecord {
    std::int64_t seq = 0;
    std::string when; // dd/mm/yyyy hh:mm:ss
    std::string operation, before, after;
    std::string hash;
};
// The hash of a record: SHA-256 of the previous record's hash (empty for the first), then the
// sequence number, date and time, operation, before and after, each written as its length in bytes,
// ":" and its bytes.
std::string recordHash(std::string_view previousHash, const TrailRecord& record);
// Whether `record.hash` is recordHash(previousHash, record), asked without a copy of either.
bool hasRecordHash(std::string_view previousHash, const TrailRecord& record);

// Where imp.db is: connection 1, or attached under `schema` to another connection.
struct TrailPlace {
    int conn = kEntries;
    std::string schema = "main";
    std::string table(const char* name) const { return schema + "." + name; }
};

// How records are stored in fpiste. Format 1 (the first records of older trails): text date and time,
// the operation's name, before and after as text, the hash in hexadecimal. Format 2 (version = 2):
// the date and time as seconds from 01/01/1970 on the same clock (instant), the operation's one-byte
// code, the hash as 32 bytes, and the record's line (the first item of after, else of before, when it
// is a line) in typed columns l_folio … l_credit (integers as integers, the date as yyyymmdd), its side
// keeping only what followed it. Each compact field falls back to its text when the text would not
// come back exactly, so both formats give the same record and the same hash: nothing is recomputed.
inline constexpr int kTrailFormat = 2;
// A column's value with its storage class.
struct TrailValue {
    enum class Type { Null, Integer, Text, Blob };
    Type type = Type::Null;
    std::int64_t integer = 0;
    std::string bytes; // Text and Blob
    static TrailValue null() { return {}; }
    static TrailValue of(std::int64_t v) { return {Type::Integer, v, {}}; }
    static TrailValue text(std::string v) { return {Type::Text, 0, std::move(v)}; }
    static TrailValue blob(std::string v) { return {Type::Blob, 0, std::move(v)}; }
};
// The columns a record is written to, and their values for a record in the current format (the
// bench's generator writes its trail through them too).
extern const char* const kTrailRowColumns;
std::vector<TrailValue> trailRow(const TrailRecord& record);
// Writes a record already dated and chained, in the current format.
bool insertTrailRecord(Db& db, const TrailPlace& place, const TrailRecord& record);

// Reads the records from `fromSeq` on, in sequence order, whatever their format; `each` returns false
// to stop. False when the trail could not be read.
bool forEachTrailRecord(Db& db, const TrailPlace& place, std::int64_t fromSeq,
                        const std::function<bool(const TrailRecord&)>& each);
// Every record (tests, the trail's export).
std::vector<TrailRecord> readTrail(Db& db, const TrailPlace& place = {});

struct TrailHead {
    std::int64_t seq = 0;
    std::string hash;
};
TrailHead trailHead(Db& db, const TrailPlace& place = {});
// "Empreinte : " and the head's first 16 hexadecimal characters, as printed pages show it.
std::string fingerprintText(const TrailHead& head);

// Appends a record after the head, inside the caller's transaction; false (reported) when it fails.
bool appendTrail(Db& db, const TrailPlace& place, std::string_view operation, const std::string& before,
                 const std::string& after);
inline bool appendTrail(Db& db, std::string_view operation, const std::string& before,
                        const std::string& after) {
    return appendTrail(db, TrailPlace{}, operation, before, after);
}

// Appends records one after the other inside the caller's transaction, the head read once: a bulk
// operation writes, item by item, the records the single operation writes, without reading the trail
// back before each of them. Nothing else may append to the place meanwhile.
class TrailWriter {
  public:
    explicit TrailWriter(Db& db, const TrailPlace& place = {});
    bool append(std::string_view operation, const std::string& before, const std::string& after);

  private:
    Db& db_;
    TrailPlace place_;
    TrailHead head_;
    std::optional<YearKey> register_; // the year whose entry in the register follows the records
};

// The trail, validation and lock tables, created when missing (folders made before them).
bool ensureTrailTables(Db& db, const TrailPlace& place = {});

// The books of an exercise: table.db on `tablesConn` under `tables`, imp.db at `entries`, and bil.db
// (the typed annex schedules) on `sheetConn` under `sheet`.
struct BooksPlace {
    int tablesConn = kTables;
    std::string tables = "main";
    TrailPlace entries;
    int sheetConn = kSheet;
    std::string sheet = "main";
};
// The non-zero opening balances of `tables`.fpcd on `conn`, as items.
std::vector<std::string> openingItems(Db& db, int conn, const std::string& tables);
// What a genesis record holds: the journals, the non-zero opening balances, the entry lines and the
// typed cells of the annex schedules.
std::string booksItems(Db& db, const BooksPlace& place);
// Appends a genesis record over the books as they are, chained to `previous` (another exercise's
// head; none for books that start here), inside the caller's transaction.
bool appendGenesis(Db& db, const BooksPlace& place, const std::optional<TrailHead>& previous);

// At the opening of an exercise: an exercise without a trail (books from before it) gets a genesis
// over its current state, once: a year the register knows, or that has validated folios or a closed
// period, keeps its missing or emptied trail, an alteration the integrity check reports.
bool startTrailIfMissing(Db& db);

// Runs `change` in one transaction on connection 0 (table.db) with imp.db attached as "imp": a change
// to the reference tables and its record commit together or not at all. False when it was rolled back.
bool changeTablesWithTrail(Db& db, const std::function<bool(const TrailPlace& trail)>& change);

} // namespace store
