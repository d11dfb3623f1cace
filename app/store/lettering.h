#pragma once
// Lettrage: lines of one account matched together under a code (AA, AB … ZZ, AAA … per account and
// exercise), kept in imp.db's flettrage beside the lines, never in them: the hashed lines do not change,
// and lettering is no change of the books (validated folios and closed periods take it). A partial code
// (an unbalanced set the user chose to letter) is shown in small letters. The due dates of lines live
// beside them too (fecheance), and the third parties' identity and the « Lettrable » flag of other
// sub-accounts in table.db's ftiers.
#include "store/matches.h"
#include "store/opening_items.h"
#include "store/trail.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace store {

inline constexpr const char* kLetteringTable = "flettrage";
inline constexpr const char* kDueDateTable = "fecheance";
inline constexpr const char* kThirdPartyTable = "ftiers";

// Creates in imp.db at `place` the lettrage, due date and opening item tables a year made before them
// lacks; false (reported) when one cannot be made.
bool ensureLetteringTables(Db& db, const TrailPlace& place);
// The same of table.db's third parties, in `schema` on `conn`.
bool ensureThirdPartyTable(Db& db, int conn, const std::string& schema);
// Both, on connections 0 and 1 (at sign-in).
bool ensureLetteringTables(Db& db);

inline constexpr const char* kNotLettrableText = "Ce compte n'est pas lettrable (comptes 40 et 41, ou cochés "
                                                 "« Lettrable » dans la table des sous-comptes) !";

// 40x and 41x: suppliers and customers, always lettrable.
bool isThirdPartyAccount(std::string_view number);
// The sub-accounts that may be lettered, in number order: 40x, 41x and those flagged « Lettrable ».
// nullopt when a read broke off.
std::optional<std::vector<std::string>> lettrableAccounts(Db& db, int conn = kTables,
                                                          const std::string& schema = "main");
std::optional<bool> isLettrable(Db& db, const std::string& account);

// The code after `code`: "" → AA, AZ → BA, ZZ → AAA, ZZZ → AAAA.
std::string nextLetteringCode(std::string_view code);
// AA < AB < ZZ < AAA.
bool codeBefore(std::string_view a, std::string_view b);
// A partial code in small letters.
std::string shownCode(const std::string& code, bool partial);

struct Match {
    LineKey line;
    std::string account, code;
    bool partial = false;
    std::string date; // dd/mm/yyyy: the day it was lettered
    bool operator==(const Match&) const = default;
};
// "M|folio|line|account|code|partial|date"
std::string matchItem(const Match& match);
// The matches of `account` in the year at `place`, by code then line; nullopt when a read broke off.
std::optional<std::vector<Match>> matchesOf(Db& db, const std::string& account, const TrailPlace& place = {});
// The code the next lettrage of `account` takes: after the highest it has in the year, among its
// matches and the codes its opening items kept (a code carried from the year before is never given
// again). nullopt when a read broke off.
std::optional<std::string> nextCodeOf(Db& db, const std::string& account, const TrailPlace& place = {});

// Inside the caller's transaction: the `removed` matches go and the `added` ones are written, with one
// LETTRAGE record (or DELETTRAGE when nothing is added) through `writer`. False when a statement failed.
bool writeLettering(Db& db, TrailWriter& writer, const TrailPlace& place, const std::vector<Match>& removed,
                    const std::vector<Match>& added);

// Many accounts lettered in one transaction (the automatic lettrage): each account's matches are recorded
// at once, with one LETTRAGE record, but go into flettrage only at the end, in the order of its key. Written
// account after account they would land at random places of a table larger than the page cache on a large
// year, each costing a page read and write. False when a statement failed.
class LetteringBatch {
  public:
    LetteringBatch(Db& db, TrailWriter& writer, const TrailPlace& place = {});
    bool add(const std::vector<Match>& added);
    bool finish();

  private:
    Db& db_;
    TrailWriter& writer_;
    TrailPlace place_;
    bool ok_ = true;
};

// Every line of `account` of the open exercise (its opening items first, or its opening balance as one
// amount) with its due date and lettrage code, in date order; only those dated up to `upTo` when given.
// Without `dueDates` the lines' due dates are left empty (what lettrage alone needs: their lookup is a
// random read per line). nullopt when a read broke off.
std::optional<std::vector<BookLine>> letteredLinesOf(Db& db, const std::string& account,
                                                     std::optional<std::int64_t> upTo = std::nullopt,
                                                     bool dueDates = true);

// Due dates: any day that exists (it may fall in a later year).
bool isValidDueDate(std::string_view text);
// "E|folio|line|date"
std::string dueDateItem(const LineKey& line, const std::string& date);
// The due date items of the lines that `where` (on fecheance) selects.
std::vector<std::string> dueDateItems(Db& db, const std::string& where, const Params& params,
                                      const TrailPlace& place = {});
// The items of the matches of real lines (folio > 0) that `where` (on flettrage) selects.
std::vector<std::string> matchItems(Db& db, const std::string& where, const Params& params,
                                    const TrailPlace& place = {});

// A third party's identity and the « Lettrable » flag, as the sub-account table types them.
struct ThirdParty {
    std::string account;
    bool lettrable = false; // the flag (40x and 41x are lettrable without it)
    std::string name, address, nif, nis, rc, article, phone, email;
    std::string delay; // payment delay in days, empty when none
    bool operator==(const ThirdParty&) const = default;
};
// What is kept for `account` (an empty record when nothing is); nullopt when a read broke off.
std::optional<ThirdParty> thirdPartyOf(Db& db, const std::string& account);
// Writes or replaces the record of `party.account`; false (reported) when it failed.
bool saveThirdParty(Db& db, const ThirdParty& party);
// The due date a line of `account` dated `date` gets by default: the date plus the account's payment
// delay, or nothing without a delay.
std::string defaultDueDate(Db& db, const std::string& account, const std::string& date);

// The lettrage's detailed carry of the books at `books`: its lettrable accounts, those lettered in the
// year by their unlettered lines, the others by their latest lines. nullopt when a read broke off.
std::optional<DetailedCarry> letteringCarry(Db& db, const BooksPlace& books);
// Inside the caller's transaction: the opening items just added to the year at `place` keep the partial
// codes they carried (a code the account already uses there gives way to its next one); their match items
// go to `after`.
bool carryItemCodes(Db& db, const TrailPlace& place, const std::vector<OpeningItem>& added,
                    std::vector<std::string>& after);
// A lettrage of a year that lost lines when its openings were carried again.
struct LetteringChange {
    std::string account, code;
    struct Lost {
        std::string item;     // « F12 du 03/12/2025 » (« du 01/01/2025 » without a piece)
        bool changed = false; // the line is still carried, with other amounts; else no longer carried
    };
    std::vector<Lost> lost;
    std::size_t left = 0; // the lines it keeps; none when it went (fewer than two were left)
    bool partial = false; // what it kept does not balance
};
// Inside the caller's transaction, when recomputed openings replaced the items `change` names in the year
// at `place`: each lettrage that held a gone item keeps its other lines, and takes the new item standing
// for a gone one when that item is the same line with the same amounts and the same partial code of the
// year before (only its label or due date changed). What it keeps stays whole when it balances, becomes
// partial when it does not, and goes when fewer than two lines are left. The match items go to `before` and
// `after`, the new items that joined a lettrage to `joined` (they take no carried code of their own), and
// every lettrage that lost a line to `changes`.
bool followLetteringOfItems(Db& db, const TrailPlace& place, const ItemsChange& change,
                            std::vector<std::string>& before, std::vector<std::string>& after,
                            std::set<std::int64_t>& joined, std::vector<LetteringChange>& changes);
// The box's lines for `changes`, the lines having come from `previousYear`: « Compte 411000 : le lettrage AC
// est retiré : l'à-nouveau F12 du 03/12/2025 a changé dans l'exercice 2025. », « … : le lettrage AC reste
// sur 2 lignes, partiel (ac) : … », « … n'est plus reporté de l'exercice 2025. »; empty without changes.
std::string letteringChangesText(const std::vector<LetteringChange>& changes, int previousYear);

} // namespace store
