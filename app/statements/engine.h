#pragma once
// The statement engine: one scan of the sub-accounts with their sums, prefix rules that add an
// account's figures to rows of the accumulator tables, subtotal formulas, and the formatted rows.
// Every statement is a table of data (statement_tables.h) run through this one engine.
#include "store/db.h"
#include "store/progress.h"
#include "ui/grid_data.h"

#include <array>
#include <cstdint>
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

// One sub-account with its opening balances and the sums of its entry lines, in centimes.
struct AccountRecord {
    std::string numcpte;
    std::int64_t openingDebit = 0;  // SoldeouvD
    std::int64_t openingCredit = 0; // SoldeOuvC
    std::int64_t totalDebit = 0;
    std::int64_t totalCredit = 0;
    bool operator==(const AccountRecord&) const = default;
};

// What a computation works in; each computation clears it first, so nothing of an earlier one leaks.
struct Workspace {
    LineTotals lineTotals{};
    std::array<std::string, kTableRows> rowLabels;
    std::vector<AccountRecord> accountFigures;
};

enum Figure {
    None,
    Movement, // totalDebit - totalCredit
    TotalDebit,
    TotalCredit,
    OpeningNet,     // SoldeouvD - SoldeOuvC
    OpeningDebit,   // SoldeouvD
    OpeningCredit,  // SoldeOuvC
    ClosingBalance, // openingNet + movement
};

// The signed figures of one record (debit minus credit).
struct Figures {
    std::int64_t movement = 0, totalDebit = 0, totalCredit = 0;
    std::int64_t openingNet = 0, openingDebit = 0, openingCredit = 0, closingBalance = 0;
    std::int64_t value(Figure figure) const;
};
Figures figuresOf(const AccountRecord& record);
// Year N of the balance sheet: the year's figures on top of the balances brought forward, so that
// capital, buildings and bank show on the balance sheet after the first day of the year.
Figures withOpeningBalances(const Figures& figures);

// A figure, or its opposite (schedules that read credit balances as positive amounts).
struct Source {
    Figure figure = None;
    bool negated = false;
    Source(Figure f = None) : figure(f) {}
    std::int64_t of(const Figures& figures) const;
};
Source minus(Figure figure);

enum class Guard { Always, MovementPositive, TotalDebitPositive };

// The condition on a sub-account number: prefixes (any of), prefixes excepted, number ranges.
struct Condition {
    std::vector<std::string> prefixes;
    std::vector<std::string> excepted;
    std::optional<std::pair<std::int64_t, std::int64_t>> range;         // numbers a to b, both included
    std::optional<std::pair<std::int64_t, std::int64_t>> excludedRange; // and not a to b
    Guard guard = Guard::Always;

    Condition except(std::initializer_list<const char*> prefixes) const;
    Condition exceptNumbers(std::int64_t from, std::int64_t to) const;
    Condition onlyWhenMovementPositive() const;
    Condition onlyWhenTotalDebitPositive() const;

    bool matches(std::string_view numcpte) const;
    bool holds(std::string_view numcpte, const Figures& figures) const;
};
template <typename... P> Condition prefix(P... p) {
    Condition c;
    c.prefixes = {std::string(p)...};
    return c;
}
Condition numbers(std::int64_t from, std::int64_t to);

// A rule adds one source per value table to its row, each time its condition holds.
struct Rule {
    Condition when;
    int row = 0;
    std::array<Source, kValueTables> adds{};
};

// Statements whose rules all add the same sources write each rule as (condition, row).
struct RowRule {
    Condition when;
    int row = 0;
};
std::vector<Rule> rulesAdding(const std::array<Source, kValueTables>& adds,
                              std::initializer_list<RowRule> lines);

// row = sum of `plus` - sum of `minus`, in every value table (or only in `onlyTable`).
struct Subtotal {
    int row = 0;
    std::vector<int> plus;
    std::vector<int> minus = {};
    int onlyTable = -1;
};
// rows(0, 9) = {0, 1, ..., 9}
std::vector<int> rows(int first, int last);

struct RowColour {
    std::vector<int> rows;
    std::optional<ui::Rgb> background;
    ui::Rgb text;
};

// A grid column of amounts: the sum of the listed tables (one table, or a net or total column).
struct ValueColumn {
    int gridColumn = 0;
    std::vector<int> tables;
};

struct Statement {
    std::vector<std::string> captions;
    int gridColumns = 0;
    std::vector<RowColour> colours;
    std::vector<Rule> rules;
    std::vector<Subtotal> subtotals;
    int tables = 0; // value tables the subtotals cover
    std::vector<ValueColumn> columns;
    bool yearNIncludesOpeningBalances = false;
};

// What the tab's grid shows after a computation.
struct StatementView {
    ui::GridRows rows;
    std::vector<int> rightAligned;
};

void resetLineTotals(LineTotals& totals);
// Every fpcd row in table order with the debit and credit sums of its entry lines (one grouped query
// over fimp, merged by account number). Reports progress 1..22 as the records come in.
void scanSubAccounts(store::Db& db, std::vector<AccountRecord>& list, const store::Progress& progress = {});
// Adds the record's figures by every rule that holds, once per rule.
void applyRules(const Statement& statement, const AccountRecord& record, LineTotals& totals);
void computeSubtotals(const Statement& statement, LineTotals& totals);
// Writes the formatted amounts of rows 0 to n - 1 into the value columns; returns the columns to
// right-align.
std::vector<int> showStatementRows(const Statement& statement, const LineTotals& totals, ui::GridRows& rows);

// The whole computation of a tab: captions, colours, scan, rules, subtotals, amounts.
StatementView runStatement(const Statement& statement, Workspace& workspace, store::Db& db,
                           const store::Progress& progress = {});

} // namespace statements
