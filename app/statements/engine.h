#pragma once
// The statement engine: the figures of every sub-account for a period, prefix rules that add an
// account's figures to rows of the accumulator tables, subtotal formulas, and the formatted rows.
// Every statement is a table of data (statement_tables.h) run through this one engine, once on the
// year's figures (N) and once on the previous year's (N - 1).
// The engine computes debit minus credit; each statement's rules turn it into the sign its reader
// expects (a credit balance read as a positive amount is `minus(...)`).
#include "store/db.h"
#include "store/progress.h"
#include "ui/grid_data.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace statements {

inline constexpr int kTableRows = 51;
// One table per value column; the widest statement (changes in equity) has five before its total.
inline constexpr int kValueTables = 5;
// The progress bar of every tab runs from 0 to this.
inline constexpr int kProgressRange = 22;

using LineTotals = std::array<std::array<std::int64_t, kTableRows>, kValueTables>;

// The paragraphs of the "Attention" box, each followed by the numbers it names.
inline constexpr const char* kUnknownAccountsWarning =
    "Des écritures portent sur des comptes absents de la table des sous-comptes : ";
inline constexpr const char* kUnbalancedCashFoliosWarning =
    "Folios déséquilibrés mouvementant la trésorerie : ";

// The days a statement reads, as datenums: its lines are those from `start` to `end`, both included;
// the lines before `start` only bring the balances forward.
struct Period {
    int year = 0; // the exercise
    std::int64_t start = 0;
    std::int64_t end = 0;
};
// A period given as dd/mm/yyyy texts already checked.
Period periodOf(const std::string& exercise, const std::string& start, const std::string& end);

// One sub-account with its opening balances and the sums of its entry lines, in centimes.
struct AccountRecord {
    std::string numcpte;
    std::int64_t openingDebit = 0;  // SoldeouvD
    std::int64_t openingCredit = 0; // SoldeOuvC
    std::int64_t before = 0;        // debit - credit of its lines dated before the period
    std::int64_t totalDebit = 0;    // its lines of the period
    std::int64_t totalCredit = 0;
    std::int64_t cashDebit = 0; // its lines of the period in the folios that move cash
    std::int64_t cashCredit = 0;
    std::string lib;
    bool operator==(const AccountRecord&) const = default;
};

// A record as a closing saves it for the next year's N - 1: its openings brought to the first day of the
// year (on one side), then the year's lines.
AccountRecord savedFormOf(const AccountRecord& record);

// The figures a computation reads: the year's records and the previous year's.
struct YearFigures {
    std::vector<AccountRecord> current;
    std::vector<AccountRecord> previous;
    // The previous year's figures are known: saved by its closing, or read from its own books while it is
    // still open (then `previousProvisional`).
    bool previousSaved = false;
    bool previousProvisional = false;
    // False when they were taken over from a trial balance: its balances only, not the year's movements.
    bool previousMovements = true;
    bool closedInPlace = false; // closed before its lines were kept: `current` are its saved figures
    std::vector<std::string> unknownAccounts;
    std::vector<std::int64_t> unbalancedCashFolios;
};

// What a computation works in; each computation clears it first, so nothing of an earlier one leaks.
struct Workspace {
    LineTotals lineTotals{};     // year N
    LineTotals previousTotals{}; // year N - 1
    std::array<std::string, kTableRows> rowLabels;
    YearFigures figures;
};

enum Figure {
    None,
    Movement, // totalDebit - totalCredit
    TotalDebit,
    TotalCredit,
    OpeningNet,     // the balance the day before the period: openings + lines before it
    ClosingBalance, // openingNet + movement
    CashMovement,   // debit - credit of its lines in the folios that move cash
    OtherDebit,     // its debits outside those folios
    OtherCredit,    // its credits outside those folios
};

// Which part of an account's cash-folio lines a set of figures stands for.
enum class Part { Whole, Debits, Credits };

// The signed figures of one record (debit minus credit).
struct Figures {
    std::int64_t movement = 0, totalDebit = 0, totalCredit = 0, openingNet = 0, closingBalance = 0;
    std::int64_t cashMovement = 0, otherDebit = 0, otherCredit = 0;
    Part part = Part::Whole;
    std::int64_t value(Figure figure) const;
};
Figures figuresOf(const AccountRecord& record);
// The debits, or the credits, of an account's lines in the folios that move cash, as a movement.
Figures cashPartOf(const AccountRecord& record, Part part);

// A figure, or its opposite (a credit balance read as a positive amount).
struct Source {
    Figure figure = None;
    bool negated = false;
    Source(Figure f = None) : figure(f) {}
    std::int64_t of(const Figures& figures) const;
};
Source minus(Figure figure);

enum class Guard { Always, DebitBalance, CreditBalance, Debits, Credits };

// The condition on a sub-account number: prefixes (any of), prefixes excepted, number ranges, and
// a guard on its figures.
struct Condition {
    std::vector<std::string> prefixes;
    std::vector<std::string> excepted;
    std::optional<std::pair<std::int64_t, std::int64_t>> range; // numbers a to b, both included
    Guard guard = Guard::Always;

    Condition except(std::initializer_list<const char*> prefixes) const;
    // Only a closing balance of 0 or more, or only one below 0.
    Condition debitBalance() const;
    Condition creditBalance() const;
    // Only the debits, or only the credits, of the cash-folio lines.
    Condition debits() const;
    Condition credits() const;

    bool matches(std::string_view numcpte) const;
    bool holds(std::string_view numcpte, const Figures& figures) const;
};
template <typename... P> Condition prefix(P... p) {
    Condition c;
    c.prefixes = {std::string(p)...};
    return c;
}
Condition numbers(std::int64_t from, std::int64_t to);
// Every sub-account.
Condition anyAccount();

// Where a rule adds, and what.
struct Target {
    int table = 0;
    int row = 0;
    Source source;
};

// A rule adds its sources to its targets each time its condition holds.
struct Rule {
    Condition when;
    std::vector<Target> adds;
    bool fallback = false; // takes what no other rule takes: its accounts are named in the warning
};

// Statements whose rules all add the same sources write each rule as (condition, row); the sources
// go to tables 0, 1, ... of that row.
struct RowRule {
    Condition when;
    int row = 0;
};
std::vector<Rule> rulesAdding(const std::vector<Source>& sources, std::initializer_list<RowRule> lines);
// The same rules, as fallbacks.
std::vector<Rule> fallbacks(std::vector<Rule> rules);
// The rules of several lists, in order.
std::vector<Rule> join(std::initializer_list<std::vector<Rule>> lists);

// row = sum of `plus` - sum of `minus`, in every table the statement's subtotals cover.
struct Subtotal {
    int row = 0;
    std::vector<int> plus;
    std::vector<int> minus = {};
};
// rows(0, 9) = {0, 1, ..., 9}
std::vector<int> rows(int first, int last);

struct RowColour {
    std::vector<int> rows;
    std::optional<ui::Rgb> background;
    ui::Rgb text;
};

// A grid column of amounts: the sum of the `plus` tables less the `minus` tables, of year N or of
// year N - 1.
struct ValueColumn {
    int gridColumn = 0;
    std::vector<int> plus;
    std::vector<int> minus = {};
    bool previousYear = false;
};

// Accounts that some rule must take: the others, and those a fallback rule takes, are named in the
// warning when their `figure` is not zero.
struct Classification {
    Condition accounts;
    Figure figure = ClosingBalance;
    std::string warning;
};

// What year N - 1 shows when the previous year's figures were not saved by a closing: no amount (they
// are not known), or the statement of the opening balances.
enum class WithoutSavedYear { Blank, OpeningBalances };

// Rows `from` to `to` of year N - 1 shown `shift` rows away, in the columns of year N.
struct PreviousRows {
    int from = 0, to = 0, shift = 0;
};

struct Statement {
    std::vector<std::string> captions;
    int gridColumns = 0;
    std::vector<RowColour> colours;
    std::vector<Rule> rules;
    bool exclusive = false;    // an account is taken by the first rule that holds, not by every one
    bool byCashFolios = false; // the rules read the debits and the credits of the cash-folio lines
    // Applied to every whole record as well (in the cash flow, to both its parts): the first rule
    // that holds.
    std::vector<Rule> wholeRules;
    std::optional<Classification> classification;
    std::vector<Subtotal> subtotals;
    std::vector<int> subtotalTables;
    std::vector<ValueColumn> columns;
    WithoutSavedYear withoutSavedYear = WithoutSavedYear::Blank;
    std::optional<PreviousRows> previousRows;
    // Year N - 1 is made of that year's movements: taken over from a trial balance, it is not available.
    bool previousNeedsMovements = false;
    // Rows of year N - 1 that its balances alone give: shown even then.
    std::vector<int> previousFromBalances;
    // Rows that head a group, and rows only consolidated statements fill: no amount in any column.
    std::vector<int> blankRows;
    // Cells (row, grid column) that have no figure of their own.
    std::vector<std::pair<int, int>> blankCells;
    // Captions that name the period's days, in place of `captions`.
    std::function<std::vector<std::string>(const Period&)> captionsOf;
    std::vector<std::string> captionsFor(const Period& period) const {
        return captionsOf ? captionsOf(period) : captions;
    }
};

// What a figure of year N - 1 shows when the statement cannot be made from what is known of that year.
inline constexpr const char* kNotAvailable = "non disponible";

// What the tab's grid shows after a computation, and what its "Attention" box says (empty: none).
struct StatementView {
    ui::GridRows rows;
    std::vector<int> rightAligned;
    std::string warning;
};

void resetLineTotals(LineTotals& totals);

// The figures of the period: every fpcd row in table order with its opening balances and the sums of
// its lines, one grouped query over fimp (`byFolio`: one pass over fimp in folio order, which also
// gives the lines of the folios that move cash); year N - 1 from the closed years' table, or, while the
// previous year is open, from its own books in the folder beside (read, never written).
// Reports progress 1..22 as the records come in.
YearFigures loadYearFigures(store::Db& db, const Period& period, bool byFolio,
                            const store::Progress& progress = {});
// Whether a number is a cash account (the folios that move cash have a line on one).
bool isCashAccount(std::string_view numcpte);

// Adds the record's figures by the statement's rules; the numbers of the accounts left unclassified
// go to `unclassified`.
void applyRules(const Statement& statement, const AccountRecord& record, LineTotals& totals,
                std::vector<std::string>* unclassified = nullptr);
void computeSubtotals(const Statement& statement, LineTotals& totals);
// Writes the formatted amounts of rows 0 to n - 1 into the value columns, none in the blank rows nor,
// when `previousKnown` is false and the statement has no other figures for it, in year N - 1's cells;
// year N - 1's as kNotAvailable when `previousUnavailable`. Returns the columns to right-align.
std::vector<int> showStatementRows(const Statement& statement, const LineTotals& current,
                                   const LineTotals& previous, ui::GridRows& rows, bool previousKnown = true,
                                   bool previousUnavailable = false);
// "Title : a, b, c" with at most 20 items, then "…".
std::string listWarning(const std::string& title, const std::vector<std::string>& items);

// The whole computation of a tab: captions, colours, figures, rules, subtotals, amounts, warning.
StatementView runStatement(const Statement& statement, Workspace& workspace, store::Db& db,
                           const Period& period, const store::Progress& progress = {});

} // namespace statements
