#pragma once
// Detailed opening items: what some accounts carry into the next year line by line instead of as one
// balance: each line, or earlier opening item, still open at the year's end, with its origin. Which
// accounts, and which of their lines are settled, is the caller's: the lettrage leaves out the lines of a
// full code and keeps partial codes; another matching (the bank) leaves out its matched lines. The items
// of an account always add up to its opening balance.
#include "store/matches.h"
#include "store/trail.h"
#include "store/year_end.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace store {

inline constexpr const char* kOpeningItemsTable = "fouverture";
// Creates the table in `schema` (imp.db) when it is missing: years made before it do not have it.
std::string openingItemsTableSql(const std::string& schema);

// Where a carried item comes from: the year, folio and line of the line; folio 0 and line 0 for that
// year's opening balance carried as one amount.
struct Origin {
    int year = 0;
    std::int64_t folio = 0;
    std::int64_t ligne = 0;
    auto operator<=>(const Origin&) const = default;
};

// A line of an account as lettering, carrying and the third-party reports read it: an entry line, an
// opening item of the year (folio 0, its number), or the opening balance as one amount (folio 0, line 0).
struct BookLine {
    LineKey key;
    std::string account;
    Origin origin;
    std::string date; // dd/mm/yyyy
    std::int64_t datenum = 0;
    std::string journal, piece, label;
    std::string dueDate; // dd/mm/yyyy, or empty
    std::int64_t debit = 0, credit = 0;
    // An opening item: the partial code it kept from its year. A listing: the line's lettrage code.
    std::string code;
    bool partial = false;
    bool opening() const { return key.folio == 0; }
    std::int64_t net() const { return debit - credit; }
};
using OpeningItem = BookLine;

// The label an opening balance carried as one amount shows: « SOLDE D'OUVERTURE 2025 ».
std::string openingBalanceLabel(int year);
// What lettering and the ledger show for an opening item: « A NOUVEAU - FACTURE 12 ».
std::string openingItemLabel(const BookLine& item);

// The lines of `account` in the books at `books` of `year`, each with its due date: first its opening
// items (or, without any, its opening balance as one amount when it is not zero), then its entry lines,
// in date order. Only the lines dated up to `upTo` when given; the entry lines' due dates left empty
// without `dueDates`. nullopt when a read broke off.
std::optional<std::vector<BookLine>> bookLinesOf(Db& db, const BooksPlace& books, int year,
                                                 const std::string& account,
                                                 std::optional<std::int64_t> upTo = std::nullopt,
                                                 bool dueDates = true);

// How an account carries its lines in detail.
enum class CarryRule {
    // Lettered in the year: its lines and items of no full code; those of a partial code keep it.
    Unlettered,
    // Lettrable but never lettered in the year: payments settle the oldest invoices first, so what is
    // still open is the latest lines on its balance's side that make the balance, the oldest of them cut
    // to what is left. Carrying every line instead would pile them up year after year.
    Latest,
    // A bank account with statements: its lines not matched, and what they leave of the balance as one
    // amount beside them; an opening carried as one amount is in the bank's balance.
    Unmatched,
};
struct CarriedAccount {
    CarryRule rule = CarryRule::Unlettered;
};
using DetailedCarry = std::map<std::string, CarriedAccount>; // by account

// Every detailed carry of the books at `books`: the lettrage's (its lettrable accounts); another matching
// merges its own here (an account listed twice keeps the first). nullopt when a read broke off.
std::optional<DetailedCarry> detailedCarry(Db& db, const BooksPlace& books);

// The items the books at `books` (of `year`) carry into the next year for the accounts of `carry`, by
// each account's rule, in date order, keeping their origin and due date. Classes 6 and 7 are closed into
// the result and carry nothing; an account whose open lines do not add up to its balance in `balances`
// (120000 or 129000 after the result) is carried as one amount. Each account's lines are read by a
// query that leaves out what is settled, so memory follows what is carried, not the year. The items have
// no number yet. nullopt when a read broke off.
std::optional<std::vector<OpeningItem>> itemsToCarry(Db& db, const BooksPlace& books, int year,
                                                     const DetailedCarry& carry,
                                                     const std::vector<CarriedBalance>& balances);

// The opening items of the year at `place` (imp.db), by number, of one account or of all; none when the
// table is missing; nullopt when a read broke off.
std::optional<std::vector<OpeningItem>> openingItemsOf(Db& db, const TrailPlace& place,
                                                       const std::string& account = {});

// "N|number|account|origin year|origin folio|origin line|date|datenum|journal|piece|label|due date|debit|
// credit|code"
std::string openingItemItem(const OpeningItem& item);

struct ItemsChange {
    std::vector<std::string> before, after; // N items gone and added
    std::vector<std::int64_t> gone;         // the numbers of the items gone
    std::vector<OpeningItem> goneItems;     // the same items, whole
    std::vector<OpeningItem> added;         // with their numbers
};
// Inside the caller's transaction: the items of the year at `place` become `items`. An item the year has
// with the same origin and content keeps its number (and what matches it); the others go, and the new
// ones take numbers never given before. nullopt when a statement failed (reported).
std::optional<ItemsChange> replaceOpeningItems(Db& db, const TrailPlace& place,
                                               const std::vector<OpeningItem>& items);

// Whether the items of the year at `place` are `items` (the same origins and contents, numbers aside);
// nullopt when a read broke off.
std::optional<bool> openingItemsAre(Db& db, const TrailPlace& place, const std::vector<OpeningItem>& items);

} // namespace store
