/*
 * Builds, checks and saves the four schedules that are typed by hand: participations, maturities,
 * shares and staff. Each one's typed cells are stored per year under the key from keyOf. A display
 * reads them, adds what the books give (the result, the accounts 63, the balance sheet's figures)
 * and returns grid rows, totals and, where the two disagree, a warning. kindOf is the one rule for
 * which cells are typed; it decides which cells the grid lets the user edit, which cells
 * typedCells checks and saves, and which cells typedCellsChanged compares. A save checks every
 * typed cell, stores the ones that hold something, then reads the schedule back from the database,
 * so the grid shows the stored form.
 */
#include "statements/typed_schedules.h"

#include "files/system.h"
#include "reports/aged_balance_ops.h"
#include "statements/statement_layout.h"
#include "statements/statement_tables.h"
#include "store/amounts.h"
#include "store/annexes.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/year_end.h"
#include "store/year_state.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

namespace statements {

namespace {

namespace fs = std::filesystem;

// The band colours set total rows apart, and the ink also colours the heading rows of the
// maturities.
const ui::Rgb kBand{211, 211, 211}, kInk{0, 0, 128};
const ui::Rgb kProposed{0, 110, 0}; // proposed from the due dates, not typed

// The form a typed cell is kept in: text trimmed, an amount as whole centimes, a count as a whole
// number.
enum class Kind { Text, Amount, Count };

// The key of each schedule in the table of typed cells.
std::string keyOf(int tab) {
    // Any other tab has no key, and isTypedTab reads that as a tab that is not typed.
    switch (tab) {
    case kParticipationsTab:
        return "participations";
    case kMaturitiesTab:
        return "echeances";
    case kSharesTab:
        return "actions";
    case kStaffTab:
        return "effectifs";
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Typed values: stored as centimes, whole numbers or text; shown as the grids show amounts.

std::string shownValue(Kind kind, const std::string& stored) {
    // A cell with nothing stored was never typed, so it shows blank rather than a zero amount.
    if (stored.empty()) return {};
    switch (kind) {
    case Kind::Amount:
        // The stored centimes are read back and formatted the way the grids show computed amounts.
        return store::formatCentimes(store::parseCentimes(stored));
    case Kind::Count:
    case Kind::Text:
        return stored;
    }
    return stored;
}

// Spaces are ignored, then only the digits 0 to 9 are accepted, at most 15 of them: "1 200"
// passes, while "-3", "12,5" and "" are refused.
bool isCount(const std::string& typed) {
    const std::string s = store::removeSpaces(typed);
    return !s.empty() && s.size() <= 15 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The stored form of a typed cell; nullopt when the number does not read.
std::optional<std::string> storedValue(Kind kind, const std::string& typed) {
    // Blank input is kept as an empty value, which typedCells then drops; text is never refused.
    const std::string t = store::trim(typed);
    if (t.empty() || kind == Kind::Text) return t;
    if (kind == Kind::Count) {
        if (!isCount(t)) return std::nullopt;
        // A count is stored as the integer's decimal text, with its spaces removed.
        return std::to_string(store::leadingInteger(store::removeSpaces(t)));
    }
    // The amount is checked, converted to centimes, and the centimes are written as a plain
    // integer string.
    if (!store::isValidAmount(t)) return std::nullopt;
    return std::to_string(store::parseCentimes(store::amountToCentimes(t)));
}

// A blank cell counts as zero in a total instead of being parsed.
std::int64_t amountOf(const std::string& shown) {
    if (store::trim(shown).empty()) return 0;
    return store::parseCentimes(store::amountToCentimes(shown));
}

std::string trimmed(const std::string& s) {
    return store::trim(s);
}

// The typed cells of a year, by (row, column).
using Cells = std::map<std::pair<int, int>, std::string>;

// If a (row, column) pair occurs twice, the later value overwrites the earlier one.
Cells cellsOf(const std::vector<store::AnnexCell>& list) {
    Cells cells;
    for (const store::AnnexCell& c : list)
        cells[{c.row, c.column}] = c.value;
    return cells;
}

// A cell absent from the map reads as empty, exactly like a cell that was never typed.
std::string valueAt(const Cells& cells, int row, int column) {
    auto it = cells.find({row, column});
    return it == cells.end() ? std::string() : it->second;
}

// Year N - 1's typed cells: those of the previous year's folder when it is there and keeps them,
// else the copy this year's folder was made with.
Cells previousCells(store::Db& db, int year, const std::string& key) {
    // From the sheet file's folder, the lookup goes up one level and into the folder named for the
    // previous year: a file in root/2024/ for year 2024 leads to root/2023/bil.db.
    const std::string sheet = db.fileName(store::kSheet);
    if (!sheet.empty()) {
        const fs::path other =
            files::utf8Path(sheet).parent_path().parent_path() / std::to_string(year - 1) / "bil.db";
        std::error_code ec;
        if (fs::is_regular_file(other, ec)) {
            store::Db previous;
            // Errors are silenced, so a previous folder that does not open is not reported; the
            // code falls back to this folder's copy.
            previous.setErrorReporter([](const std::string&) {});
            // The previous year's file is used only if it holds the annex table; otherwise the
            // copy kept in this database under year - 1 is read.
            if (previous.open(store::kSheet, other.string()) &&
                previous.scalar(store::kSheet, "select count(*) from sqlite_master where name=?",
                                {store::kAnnexTable}) != 0)
                return cellsOf(store::annexCells(previous, year - 1, key));
        }
    }
    return cellsOf(store::annexCells(db, year - 1, key));
}

// ---------------------------------------------------------------------------------------------
// What the books give the typed schedules.

struct Books {
    // result and staffCosts belong to the period; the previous figures count only when
    // previousKnown is set.
    std::int64_t result = 0, staffCosts = 0;
    bool previousKnown = false;
    std::int64_t previousResult = 0, previousStaffCosts = 0;
    LineTotals sheet{}; // the balance sheet's tables at the period's end
};

// The result is the negated sum of the movements of classes 6 and 7, and staff is the sum of the
// movements of accounts 63. An account 63 therefore counts in both.
void addIncome(const std::vector<AccountRecord>& records, std::int64_t& result, std::int64_t& staff) {
    for (const AccountRecord& r : records) {
        const Figures f = figuresOf(r);
        if (r.numcpte.starts_with('6') || r.numcpte.starts_with('7'))
            result = store::subtract(result, f.movement);
        if (r.numcpte.starts_with("63")) staff = store::add(staff, f.movement);
    }
}

// The year's figures are loaded once, and the previous year's income is added only if
// loadYearFigures reports that year as saved.
Books booksOf(store::Db& db, const Period& period, bool withSheet, const store::Progress& progress) {
    Books books;
    const YearFigures figures = loadYearFigures(db, period, false, progress);
    addIncome(figures.current, books.result, books.staffCosts);
    books.previousKnown = figures.previousSaved;
    if (figures.previousSaved) addIncome(figures.previous, books.previousResult, books.previousStaffCosts);
    if (withSheet) {
        Period sheet = period;
        // The balance sheet is taken from 1 January of the period's year to the period's end,
        // whatever the period's start. This second load reports no progress.
        sheet.start = store::datenum({period.year, 1, 1});
        for (const AccountRecord& r : loadYearFigures(db, sheet, false).current)
            applyRules(balanceSheetAssets(), r, books.sheet);
    }
    return books;
}

std::string formatCount(std::int64_t n) {
    return std::to_string(n);
}

// The result per share to the centime, rounded half away from zero; nothing without shares.
std::string perShare(std::int64_t result, std::int64_t shares) {
    // The result is in centimes, so the answer is centimes per share. With 100001 centimes and 3
    // shares: (100001 + 1) / 3 = 33334. With 5 and 2: (5 + 1) / 2 = 3, and -5 gives -3. With zero
    // or negative shares the cell stays blank.
    if (shares <= 0) return {};
    const std::int64_t magnitude = result < 0 ? -result : result;
    const std::int64_t rounded = (magnitude + shares / 2) / shares;
    return store::formatCentimes(result < 0 ? -rounded : rounded);
}

// A row as wide as the grid, with the caption in column 0 and every other cell blank.
ui::GridRow rowOf(int columns, const std::string& caption) {
    ui::GridRow row{std::vector<std::string>(std::size_t(columns))};
    row.cells[0] = caption;
    return row;
}

void band(ui::GridRow& row) {
    row.background = kBand;
    row.text = kInk;
}

// ---------------------------------------------------------------------------------------------
// Participations: one row per subsidiary or associate, an empty row to type the next, the total.

constexpr int kParticipationColumns = 10;
constexpr int kNameColumn = 0;
// Capitaux propres, Q/P capital détenu, Valeur comp. des titres, (Taux ou type de contrôle), Résultat
// dernier Ex., Dividendes encaissées, Prêts et avances ac., Pertes de valeurs.
Kind participationKind(int column) {
    // Column 5 holds text, the rate or type of control; every other typed column holds an amount.
    return column == kNameColumn || column == 5 ? Kind::Text : Kind::Amount;
}
// Column 1 is neither typed nor stored, so it stays blank in every row.
bool participationTyped(int column) {
    return column == kNameColumn || (column >= 2 && column < kParticipationColumns);
}
// The total row sums only these amount columns.
const std::vector<int> kParticipationTotals = {4, 7, 8, 9};
const char* const kParticipationTotal = " Total";

// Blank cells count as zero; the caption goes in column 0 and the row is banded.
ui::GridRow participationTotal(const std::vector<ui::GridRow>& rows) {
    ui::GridRow total = rowOf(kParticipationColumns, kParticipationTotal);
    for (int c : kParticipationTotals) {
        store::Sum sum;
        for (const ui::GridRow& r : rows)
            sum += amountOf(r.cell(std::size_t(c)));
        total.cells[std::size_t(c)] = store::formatCentimes(sum.value());
    }
    band(total);
    return total;
}

// Every row up to the highest stored row is shown, so rows stored at 0 and 1 give two rows, one
// empty row to type in, then the total: four rows. With nothing stored, only the empty row and the
// total are shown.
StatementView showParticipations(store::Db& db, const Period& period) {
    StatementView view;
    const Cells cells = cellsOf(store::annexCells(db, period.year, keyOf(kParticipationsTab)));
    int last = -1;
    for (const auto& [at, value] : cells)
        last = std::max(last, at.first);
    std::vector<ui::GridRow> rows;
    for (int r = 0; r <= last; ++r) {
        ui::GridRow row{std::vector<std::string>(kParticipationColumns)};
        for (int c = 0; c < kParticipationColumns; ++c)
            if (participationTyped(c))
                row.cells[std::size_t(c)] = shownValue(participationKind(c), valueAt(cells, r, c));
        rows.push_back(row);
    }
    // The total is taken before the empty row is added; that row is blank and would add nothing.
    const ui::GridRow total = participationTotal(rows);
    rows.emplace_back(std::vector<std::string>(kParticipationColumns));
    for (const ui::GridRow& row : rows)
        view.rows.push_back(row);
    view.rows.push_back(total);
    view.rightAligned = typedAmountColumns(kParticipationsTab);
    return view;
}

// ---------------------------------------------------------------------------------------------
// Maturities: receivables and debts by maturity, each row against its row of the balance sheet.

struct MaturityRow {
    // Caption shown in column 0, with its leading spaces and dot.
    const char* caption;
    int table = -1; // sheet::Gross or sheet::Liability; -1 for a heading or a total
    int sheetRow = 0;
    bool nonCurrent = false; // due after a year: its balance is proposed in « 1 à 5 ans »
};

// Each row's position is its row number in the stored cells and in kMaturityTotals, so a row
// inserted here shifts both.
const std::vector<MaturityRow>& maturityRows() {
    static const std::vector<MaturityRow> rows = {
        {" CRÉANCES"},
        {"    .Prêts et autres actifs financiers non courants", sheet::Gross, sheet::kLoans, true},
        {"    .Clients", sheet::Gross, sheet::kCustomers},
        {"    .Autres débiteurs", sheet::Gross, sheet::kOtherDebtors},
        {"    .Impôts", sheet::Gross, sheet::kTaxAssets},
        {"    .Autres actifs courants", sheet::Gross, sheet::kOtherCurrentAssets},
        {"    Total des créances"},
        {" DETTES"},
        {"    .Emprunts et dettes financières", sheet::Liability, sheet::kBorrowings, true},
        {"    .Autres dettes non courantes", sheet::Liability, sheet::kOtherNonCurrentDebts, true},
        {"    .Fournisseurs et comptes rattachés", sheet::Liability, sheet::kSuppliers},
        {"    .Impôts", sheet::Liability, sheet::kTaxes},
        {"    .Autres dettes", sheet::Liability, sheet::kOtherDebts},
        {"    .Trésorerie passif", sheet::Liability, sheet::kBankOverdrafts},
        {"    Total des dettes"},
    };
    return rows;
}
// Columns 2 to 4 are the three typed maturity ranges, and column 5 is the row's total.
constexpr int kMaturityColumns = 6, kFirstMaturity = 2, kLastMaturity = 4, kMaturityTotal = 5;
// Total row 6 sums rows 1 to 5 (receivables), and total row 14 sums rows 8 to 13 (debts).
const std::map<int, std::pair<int, int>> kMaturityTotals = {{6, {1, 5}}, {14, {8, 13}}};

// Only rows tied to a balance sheet row can be typed, and only in the three maturity columns.
bool maturityTyped(int row, int column) {
    const auto& rows = maturityRows();
    return row >= 0 && row < int(rows.size()) && rows[std::size_t(row)].table >= 0 &&
           column >= kFirstMaturity && column <= kLastMaturity;
}

// What is proposed for the rows where nothing is typed: the balance sheet's figure of the row, within a
// year for a current asset or debt, in one to five years for a non-current one; the clients' and the
// suppliers' rows split by their open lines' due dates. nullopt when a read broke off.
using Proposal = std::map<int, std::array<std::int64_t, 3>>;
// As soon as any of a row's three ranges is typed, the row gets no proposal, so a partly typed row
// stays as typed. A failed due-date read for clients or suppliers cancels the whole proposal.
std::optional<Proposal> proposedMaturities(store::Db& db, const Period& period, const Cells& cells,
                                           const LineTotals& onSheet) {
    Proposal out;
    const auto& rows = maturityRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const MaturityRow& m = rows[r];
        if (m.table < 0) continue;
        bool typed = false;
        for (int c = kFirstMaturity; c <= kLastMaturity; ++c)
            typed = typed || !valueAt(cells, int(r), c).empty();
        if (typed) continue;
        const bool clients = m.table == sheet::Gross && m.sheetRow == sheet::kCustomers;
        const bool suppliers = m.table == sheet::Liability && m.sheetRow == sheet::kSuppliers;
        if (clients || suppliers) {
            // The three amounts go, in order, into columns 2 to 4.
            const auto split = reports::maturitiesAt(
                db, clients ? reports::ThirdParties::Clients : reports::ThirdParties::Suppliers, period.end);
            if (!split) return std::nullopt;
            out[int(r)] = *split;
        } else {
            std::array<std::int64_t, 3> split{};
            // The whole balance sheet figure goes into the first range, or into the second for a
            // non-current row: borrowings of 50000 centimes give {0, 50000, 0}.
            split[m.nonCurrent ? 1 : 0] = onSheet[std::size_t(m.table)][std::size_t(m.sheetRow)];
            out[int(r)] = split;
        }
    }
    return out;
}

StatementView showMaturities(store::Db& db, const Period& period, const store::Progress& progress) {
    StatementView view;
    Cells cells = cellsOf(store::annexCells(db, period.year, keyOf(kMaturitiesTab)));
    const Books books = booksOf(db, period, true, progress);
    // Typed values win; a row where nothing is typed takes what is proposed, in green.
    const auto proposal = proposedMaturities(db, period, cells, books.sheet);
    // Without a proposal the view is empty: no rows and no warning.
    if (!proposal) return view;
    std::set<std::pair<int, int>> proposed;
    for (const auto& [r, amounts] : *proposal)
        for (int c = kFirstMaturity; c <= kLastMaturity; ++c)
            if (const std::int64_t a = amounts[std::size_t(c - kFirstMaturity)]; a != 0) {
                cells[{r, c}] = std::to_string(a);
                proposed.insert({r, c});
            }
    const auto& layout = maturityRows();
    std::vector<std::array<std::int64_t, kMaturityColumns>> sums(layout.size());
    std::vector<std::string> differences;
    for (std::size_t r = 0; r < layout.size(); ++r) {
        const MaturityRow& m = layout[r];
        ui::GridRow row = rowOf(kMaturityColumns, m.caption);
        if (m.table >= 0) {
            store::Sum total;
            for (int c = kFirstMaturity; c <= kLastMaturity; ++c) {
                const std::string value = valueAt(cells, int(r), c);
                row.cells[std::size_t(c)] = shownValue(Kind::Amount, value);
                sums[r][std::size_t(c)] = store::parseCentimes(value);
                total += sums[r][std::size_t(c)];
                if (proposed.count({int(r), c})) row.cellColours.push_back({c, kProposed, std::nullopt});
            }
            sums[r][kMaturityTotal] = total.value();
            row.cells[kMaturityTotal] = store::formatCentimes(total.value());
            // Each row's total is compared with its balance sheet figure whether the row is typed
            // or proposed. Clients typed as 1000 and 500 against 2000 on the sheet give "Clients :
            // 1500 au lieu de 2000 (écart -500)", in formatted centimes.
            const std::int64_t onSheet = books.sheet[std::size_t(m.table)][std::size_t(m.sheetRow)];
            if (total.value() != onSheet)
                differences.push_back(trimmed(m.caption).substr(1) + " : " +
                                      store::formatCentimes(total.value()) + " au lieu de " +
                                      store::formatCentimes(onSheet) + " (écart " +
                                      store::formatCentimes(store::subtract(total.value(), onSheet)) + ")");
        } else if (auto t = kMaturityTotals.find(int(r)); t != kMaturityTotals.end()) {
            // Each total row adds up the sums of its range, for the three ranges and the total
            // column.
            for (int c = kFirstMaturity; c <= kMaturityTotal; ++c) {
                store::Sum sum;
                for (int i = t->second.first; i <= t->second.second; ++i)
                    sum += sums[std::size_t(i)][std::size_t(c)];
                row.cells[std::size_t(c)] = store::formatCentimes(sum.value());
            }
            band(row);
        } else {
            // A heading row takes the ink colour but no band and no figures.
            row.text = kInk;
        }
        view.rows.push_back(row);
    }
    view.rightAligned = typedAmountColumns(kMaturitiesTab);
    // A proposal that differs is named too: the due dates do not make up the balance sheet's row.
    if (!differences.empty()) {
        view.warning = "Échéances des créances et dettes différentes du bilan :";
        for (const std::string& d : differences)
            view.warning += "\n" + d;
    }
    return view;
}

// ---------------------------------------------------------------------------------------------
// Shares and the result per share, year N and year N - 1.

enum SharesRow {
    // The row order must match kSharesCaptions, because each row's number indexes both that list
    // and the stored cells.
    kSharesOpening,
    kSharesIssued,
    kSharesCancelled,
    kSharesClosing,
    kSharesAverage,
    kNominal,
    kNetResult,
    kResultPerShare,
};
const std::vector<std::string> kSharesCaptions = {
    " Nombre d'actions à l'ouverture de l'exercice",
    " Actions émises au cours de l'exercice",
    " Actions annulées au cours de l'exercice",
    " Nombre d'actions à la clôture de l'exercice",
    " Nombre moyen pondéré d'actions",
    " Valeur nominale de l'action",
    " Résultat net de l'exercice",
    " Résultat net par action",
};
// Year N goes in column 1 and year N - 1 in column 2, but both years store their typed cells in
// column 1.
constexpr int kSharesColumn = 1, kSharesPreviousColumn = 2;

// The closing count, the net result and the result per share are computed, so they are not typed.
std::optional<Kind> sharesKind(int row) {
    switch (row) {
    case kSharesOpening:
    case kSharesIssued:
    case kSharesCancelled:
    case kSharesAverage:
        return Kind::Count;
    case kNominal:
        return Kind::Amount;
    default:
        return std::nullopt;
    }
}

// One column of the shares schedule from its typed cells and the year's result (nullopt: unknown).
void fillShares(std::vector<ui::GridRow>& rows, int column, const Cells& cells,
                std::optional<std::int64_t> result) {
    // The count is read from the stored column 1 whichever grid column is being filled, since both
    // years store their cells there.
    auto count = [&](int row) { return store::leadingInteger(valueAt(cells, row, kSharesColumn)); };
    for (int r = 0; r < int(rows.size()); ++r)
        if (const auto kind = sharesKind(r))
            rows[std::size_t(r)].cells[std::size_t(column)] =
                shownValue(*kind, valueAt(cells, r, kSharesColumn));
    // Opening 1000, plus 200 issued, minus 50 cancelled gives a closing of 1150.
    const std::int64_t closing = count(kSharesOpening) + count(kSharesIssued) - count(kSharesCancelled);
    const bool typed = !cells.empty();
    // The closing count is shown only if the year has some typed cell, so an untyped year stays
    // blank rather than 0.
    if (typed) rows[kSharesClosing].cells[std::size_t(column)] = formatCount(closing);
    // With no result, as for a previous year that was not saved, the net result and per-share rows
    // stay blank.
    if (!result) return;
    rows[kNetResult].cells[std::size_t(column)] = store::formatCentimes(*result);
    // On the weighted average when it is typed, else on the shares at the closing.
    const std::int64_t average = count(kSharesAverage);
    // With no average typed, a result of 115000 centimes over the 1150 closing shares gives 100
    // centimes per share.
    rows[kResultPerShare].cells[std::size_t(column)] = perShare(*result, average > 0 ? average : closing);
}

StatementView showShares(store::Db& db, const Period& period, const store::Progress& progress) {
    StatementView view;
    // No balance sheet is needed here, so only the income is loaded.
    const Books books = booksOf(db, period, false, progress);
    std::vector<ui::GridRow> rows;
    for (const std::string& caption : kSharesCaptions)
        rows.push_back(rowOf(3, caption));
    band(rows[kResultPerShare]);
    fillShares(rows, kSharesColumn, cellsOf(store::annexCells(db, period.year, keyOf(kSharesTab))),
               books.result);
    fillShares(rows, kSharesPreviousColumn, previousCells(db, period.year, keyOf(kSharesTab)),
               books.previousKnown ? std::optional(books.previousResult) : std::nullopt);
    for (const ui::GridRow& row : rows)
        view.rows.push_back(row);
    view.rightAligned = typedAmountColumns(kSharesTab);
    return view;
}

// ---------------------------------------------------------------------------------------------
// Staff and salaries: average headcount and staff costs by category, year N and year N - 1; the total
// of the staff costs is the accounts 63's.

enum StaffRow { kHeadcount, kStaffCosts };
// Column 0 is the caption. Columns 1 to 3 are year N's categories and column 4 their total;
// columns 5 to 7 are year N - 1's and column 8 their total. Both years store their cells in
// columns 1 to 3.
constexpr int kStaffColumns = 9, kCategories = 3, kTotalColumn = 4, kPreviousFirst = 5;

Kind staffKind(int row) {
    return row == kHeadcount ? Kind::Count : Kind::Amount;
}

// first is the grid column of the first category (1 or 5); first + kCategories is that year's
// total column.
void fillStaff(std::vector<ui::GridRow>& rows, int first, const Cells& cells,
               std::optional<std::int64_t> costs) {
    store::Sum heads;
    for (int c = 0; c < kCategories; ++c) {
        for (int r : {kHeadcount, kStaffCosts})
            rows[std::size_t(r)].cells[std::size_t(first + c)] =
                shownValue(staffKind(r), valueAt(cells, r, 1 + c));
        heads += store::leadingInteger(valueAt(cells, kHeadcount, 1 + c));
    }
    // The headcount total sums the three typed counts, and is shown only if the year has some
    // typed cell.
    if (!cells.empty()) rows[kHeadcount].cells[std::size_t(first + kCategories)] = formatCount(heads.value());
    // The costs total is the accounts 63's figure from the books, not the sum of the typed split.
    if (costs) rows[kStaffCosts].cells[std::size_t(first + kCategories)] = store::formatCentimes(*costs);
}

StatementView showStaff(store::Db& db, const Period& period, const store::Progress& progress) {
    StatementView view;
    const Books books = booksOf(db, period, false, progress);
    std::vector<ui::GridRow> rows;
    for (const std::string& caption : typedCaptionsOf(kStaffTab))
        rows.push_back(rowOf(kStaffColumns, caption));
    const Cells cells = cellsOf(store::annexCells(db, period.year, keyOf(kStaffTab)));
    fillStaff(rows, 1, cells, books.staffCosts);
    fillStaff(rows, kPreviousFirst, previousCells(db, period.year, keyOf(kStaffTab)),
              books.previousKnown ? std::optional(books.previousStaffCosts) : std::nullopt);
    for (const ui::GridRow& row : rows)
        view.rows.push_back(row);
    view.rightAligned = typedAmountColumns(kStaffTab);
    // The warning is raised only if some cost category of year N is typed. A split of 3000 against
    // 3200 on the accounts 63 reports a difference of -200.
    store::Sum split;
    bool typed = false;
    for (int c = 1; c <= kCategories; ++c) {
        const std::string value = valueAt(cells, kStaffCosts, c);
        typed = typed || !value.empty();
        split += store::parseCentimes(value);
    }
    if (typed && split.value() != books.staffCosts)
        view.warning = "Effectifs et salaires : la répartition des charges de personnel (" +
                       store::formatCentimes(split.value()) + ") diffère du total des comptes 63 (" +
                       store::formatCentimes(books.staffCosts) + ") de " +
                       store::formatCentimes(store::subtract(split.value(), books.staffCosts)) + ".";
    return view;
}

// ---------------------------------------------------------------------------------------------

std::optional<Kind> kindOf(int tab, const ui::GridRows& rows, int row, int column) {
    // A row outside the grid is never typed.
    if (row < 0 || row >= int(rows.size())) return std::nullopt;
    switch (tab) {
    case kParticipationsTab:
        // The last row is the total, so it is never typed, whatever the column.
        if (row + 1 >= int(rows.size()) || !participationTyped(column)) return std::nullopt;
        return participationKind(column);
    case kMaturitiesTab:
        if (!maturityTyped(row, column)) return std::nullopt;
        return Kind::Amount;
    case kSharesTab:
        if (column != kSharesColumn) return std::nullopt;
        return sharesKind(row);
    case kStaffTab:
        // Only the headcount and costs rows, in the three category columns 1 to 3.
        if (column < 1 || column > kCategories || row > kStaffCosts) return std::nullopt;
        return staffKind(row);
    default:
        return std::nullopt;
    }
}

// The cells to keep of the grid; nullopt when one is refused (told).
std::optional<std::vector<store::AnnexCell>>
typedCells(int tab, const ui::GridRows& rows, ui::Dialogs& dialogs, const std::vector<std::string>& titles) {
    // Cells are checked row by row; the first refused value stops the check with a message that
    // names its row and its column title.
    std::vector<store::AnnexCell> cells;
    int kept = 0;
    for (int r = 0; r < int(rows.size()); ++r) {
        const ui::GridRow row = rows[std::size_t(r)];
        std::vector<store::AnnexCell> ofRow;
        for (int c = 0; c < int(row.cells.size()); ++c) {
            const auto kind = kindOf(tab, rows, r, c);
            if (!kind) continue;
            const auto value = storedValue(*kind, row.cell(std::size_t(c)));
            if (!value) {
                std::string where =
                    tab == kParticipationsTab ? "ligne " + std::to_string(r + 1) : trimmed(row.cell(0));
                where.erase(0, where.find_first_not_of('.')); // ".Clients" names the row "Clients"
                const std::string column = c < int(titles.size()) ? trimmed(titles[std::size_t(c)]) : "";
                dialogs.message("Erreur", "Montant incorrect ! " + where + ", " + column + " : « " +
                                              trimmed(row.cell(std::size_t(c))) + " »");
                return std::nullopt;
            }
            // Empty values are not kept, so a cleared cell is absent from what is saved.
            if (!value->empty()) ofRow.push_back({r, c, *value});
        }
        if (tab == kParticipationsTab) {
            // Rows keep their order, numbered anew without the empty ones; each has its name.
            if (ofRow.empty()) continue;
            // Columns are read in ascending order, so if any cell is kept, the first kept cell is
            // the name column exactly when the name is filled.
            if (ofRow.front().column != kNameColumn) {
                dialogs.message("Erreur", "Nom de la filiale ou de l'entité associée manquant ! (ligne " +
                                              std::to_string(r + 1) + ")");
                return std::nullopt;
            }
            // Grid rows 0 and 2 filled, with row 1 empty, are saved as rows 0 and 1.
            for (store::AnnexCell& cell : ofRow)
                cell.row = kept;
            ++kept;
        }
        cells.insert(cells.end(), ofRow.begin(), ofRow.end());
    }
    return cells;
}

} // namespace

// The typed tabs are exactly the tabs that keyOf maps to a key.
bool isTypedTab(int tab) {
    return !keyOf(tab).empty();
}

StatementView showTypedSchedule(int tab, Workspace&, store::Db& db, const Period& period,
                                const store::Progress& progress) {
    // Progress jumps from nothing to full around the computation; participations report no
    // progress in between.
    if (progress) progress(0, kProgressRange);
    const StatementView nothing;
    // store::allOrNothing is given an empty view as its value for the failing case; a tab that is
    // not typed also yields an empty view.
    StatementView view = store::allOrNothing(
        db,
        [&] {
            switch (tab) {
            case kParticipationsTab:
                return showParticipations(db, period);
            case kMaturitiesTab:
                return showMaturities(db, period, progress);
            case kSharesTab:
                return showShares(db, period, progress);
            case kStaffTab:
                return showStaff(db, period, progress);
            default:
                return StatementView{};
            }
        },
        nothing);
    if (progress) progress(kProgressRange, kProgressRange);
    return view;
}

// The amount columns to right-align: the text columns are left out, such as the participations'
// column 5.
std::vector<int> typedAmountColumns(int tab) {
    switch (tab) {
    case kParticipationsTab:
        return {2, 3, 4, 6, 7, 8, 9};
    case kMaturitiesTab:
        return {2, 3, 4, 5};
    case kSharesTab:
        return {1, 2};
    case kStaffTab:
        return {1, 2, 3, 4, 5, 6, 7, 8};
    default:
        return {};
    }
}

// Participations have no fixed captions because their rows are typed by the user, so they get an
// empty list, like the tabs that are not typed.
std::vector<std::string> typedCaptionsOf(int tab) {
    std::vector<std::string> captions;
    switch (tab) {
    case kMaturitiesTab:
        for (const MaturityRow& m : maturityRows())
            captions.push_back(m.caption);
        break;
    case kSharesTab:
        captions = kSharesCaptions;
        break;
    case kStaffTab:
        captions = {" Effectif moyen", " Charges de personnel (comptes 63)"};
        break;
    default:
        break;
    }
    return captions;
}

// The window uses this as the grid's rule for editable cells.
bool isTypedCell(int tab, const ui::GridRows& rows, int row, int column) {
    return kindOf(tab, rows, row, column).has_value();
}

namespace {

// The typed cells that hold something, as (row, column, text); the participations' rows counted
// without the empty ones, as they are saved.
std::vector<std::tuple<int, int, std::string>> typedTexts(int tab, const ui::GridRows& rows) {
    std::vector<std::tuple<int, int, std::string>> out;
    int kept = 0;
    for (int r = 0; r < int(rows.size()); ++r) {
        const std::size_t before = out.size();
        const ui::GridRow row = rows[std::size_t(r)];
        for (int c = 0; c < int(row.cells.size()); ++c)
            if (kindOf(tab, rows, r, c))
                if (std::string text = trimmed(row.cell(std::size_t(c))); !text.empty())
                    out.emplace_back(tab == kParticipationsTab ? kept : r, c, std::move(text));
        // Participation rows are renumbered without the empty ones, so the blank row added by
        // withFreeRow does not count as a change.
        if (out.size() != before) ++kept;
    }
    return out;
}

} // namespace

bool typedCellsChanged(int tab, const ui::GridRows& shown, const ui::GridRows& now) {
    // Both grids go through the same kindOf rule, so only typed cells are compared.
    return typedTexts(tab, shown) != typedTexts(tab, now);
}

ui::GridRows withFreeRow(int tab, ui::GridRows rows) {
    // rows.size() - 2 is the row just above the total.
    if (tab != kParticipationsTab || rows.size() < 2) return rows;
    const ui::GridRow last = rows[rows.size() - 2];
    if (std::all_of(last.cells.begin(), last.cells.end(),
                    [](const std::string& c) { return trimmed(c).empty(); }))
        return rows;
    // [A, blank, total] becomes [A, B, blank, total] once B is typed into the blank row.
    ui::GridRows out;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
        out.push_back(rows[r]);
    out.emplace_back(std::vector<std::string>(kParticipationColumns));
    out.push_back(rows.back());
    return out;
}

std::optional<std::string> typedSchedulesLocked(store::Db& db) {
    // The schedules are locked whenever store::closedYearRefusal returns a value.
    return store::closedYearRefusal(db);
}

std::optional<StatementView> saveTypedSchedule(int tab, Workspace& workspace, store::Db& db,
                                               ui::Dialogs& dialogs, const Period& period,
                                               const ui::GridRows& rows) {
    if (!isTypedTab(tab)) return std::nullopt;
    if (const auto refusal = typedSchedulesLocked(db)) {
        // A refusal with empty text blocks the save without any message.
        if (!refusal->empty()) dialogs.message("Erreur", *refusal);
        return std::nullopt;
    }
    std::vector<std::string> titles;
    // The tab's column titles name the column in a refusal message.
    for (const ColumnTitle& c : statementTabs()[std::size_t(tab)].columns)
        titles.push_back(c.title);
    const auto cells = typedCells(tab, rows, dialogs, titles);
    if (!cells) return std::nullopt;
    // The schedule is read back from the database, so the grid shows the stored form: counts
    // without spaces and amounts formatted.
    if (!store::saveAnnexCells(db, period.year, keyOf(tab), *cells)) return std::nullopt;
    return showTypedSchedule(tab, workspace, db, period);
}

} // namespace statements
