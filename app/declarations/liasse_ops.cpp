/*
 * Builds the tables of the liasse fiscale from the year's books. readBooks reads the year's
 * figures once and, when asked, the folios of asset acquisitions, disposals, result allocation and
 * fees, plus the third parties. checksOf runs the statements each table is compared with, and
 * computeLiasse builds the tabs in turn: it lays typed cells over green proposals and appends red
 * difference lines. Tableau 9 also takes the previous year's tableau, either as filed or
 * recomputed one level deep from the sibling year's databases, for its previous column and its
 * carried deficits. Once the liasse is filed, each tab is shown from the snapshot markLiasseFiled
 * took and compared with today's figures.
 */
#include "declarations/liasse_ops.h"

#include "entries/entry_ops.h"
#include "statements/statement_tables.h"
#include "statements/typed_schedules.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/liasse.h"
#include "store/locks.h"
#include "store/year_end.h"
#include "store/year_state.h"
#include "ui/year_guard.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

namespace declarations {

using namespace statements;

namespace {

namespace fs = std::filesystem;

// kBand is the background and kInk the text colour of total rows (band); kInk alone marks headers
// and caption-only lines.
const ui::Rgb kBand{211, 211, 211}, kInk{0, 0, 128};

std::string money(std::int64_t centimes) {
    return store::formatCentimes(centimes);
}

std::string trimmed(const std::string& s) {
    return store::trim(s);
}

// Blank text and text that store::isValidAmount refuses both give 0, so a shown cell that is empty
// or not a number counts as nothing in the sums that use it.
std::int64_t amountOf(const std::string& shown) {
    const std::string t = trimmed(shown);
    if (t.empty() || !store::isValidAmount(t)) return 0;
    return store::parseCentimes(store::amountToCentimes(t));
}

std::string yearText(int year) {
    return std::to_string(year);
}

// ---------------------------------------------------------------------------------------------
// Typed cells, by table: (row, column) as stored.

using Cells = std::map<std::pair<int, int>, std::string>;
using CellsByTable = std::map<std::string, Cells>;

// Groups the stored liasse cells by table name, then by (row, column); when two cells share a
// place, the later one in the list wins.
CellsByTable byTable(const std::vector<store::LiasseCell>& list) {
    CellsByTable out;
    for (const store::LiasseCell& c : list)
        out[c.table][{c.row, c.column}] = c.value;
    return out;
}

// Returns a pointer into `cells`, or nullptr when nothing was typed there; callers treat nullptr
// as "show the proposal".
const std::string* cellAt(const Cells& cells, int row, int column) {
    auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// The books: the year's figures, read once, and the folios some tables read line by line.

struct FolioLine {
    std::int64_t folio = 0;
    std::string date, account, label;
    // Debit and credit are the raw integers of fimp, summed and formatted as centimes elsewhere.
    std::int64_t debit = 0, credit = 0;
};

// "(numcpte>=? and numcpte<?) or …" for accounts that start with one of `prefixes`: ranges, so that
// the covering index of the lines serves them.
std::string accountRanges(const std::vector<std::string>& prefixes, store::Params& params) {
    std::string sql;
    for (const std::string& p : prefixes) {
        std::string next = p;
        // The exclusive upper bound is the prefix with its last character raised by one: "12"
        // gives numcpte>='12' and numcpte<'13', which takes every account starting with "12". Each
        // prefix must be non-empty, because back() is read.
        next.back() = char(next.back() + 1);
        // Each prefix adds one range and two parameters, in order, to `params`; the ranges are
        // joined with "or".
        sql += std::string(sql.empty() ? "" : " or ") + "(numcpte>=? and numcpte<?)";
        params.push_back(p);
        params.push_back(next);
    }
    // The outer parentheses let callers append " and debit<>0" without breaking the precedence of
    // the "or"s.
    return "(" + sql + ")";
}

// Every line of the folios that have a line matching `where` (on fimp's columns), by folio and line.
std::vector<FolioLine> folioLines(store::Db& db, const std::string& where, const store::Params& params) {
    std::vector<FolioLine> lines;
    // The inner select finds the folios with at least one line matching `where`; the join then
    // returns all lines of those folios, including lines that do not match, ordered by folio and
    // line.
    if (db.query(
            store::kEntries,
            "select f.folio, f.datefolio, f.numcpte, f.libop, f.debit, f.credit from (select distinct folio "
            "from fimp where " +
                where + ") s join fimp f on f.folio=s.folio order by f.folio, f.ligne",
            params))
        while (db.next(store::kEntries))
            lines.push_back({db.integer(store::kEntries, 0), db.text(store::kEntries, 1),
                             db.text(store::kEntries, 2), db.text(store::kEntries, 3),
                             db.integer(store::kEntries, 4), db.integer(store::kEntries, 5)});
    // After the rows are read, the kEntries connection is left on a query that returns no rows.
    db.query(store::kEntries, "select 1 where 0");
    return lines;
}

// The folios of `lines`, each as its own lines.
std::vector<std::vector<FolioLine>> byFolio(const std::vector<FolioLine>& lines) {
    std::vector<std::vector<FolioLine>> out;
    for (const FolioLine& l : lines) {
        // A new group starts whenever the folio number changes, so the input must already be
        // ordered by folio, as folioLines returns it; an unordered input would split one folio
        // into several groups.
        if (out.empty() || out.back().front().folio != l.folio) out.emplace_back();
        out.back().push_back(l);
    }
    return out;
}

// Local overload with the arguments in the order (account, prefixes), unlike the declarations one.
bool startsWithAny(const std::string& account, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& p) { return account.starts_with(p); });
}

// The books of one year as the tables read them: figures for every table, and folio lines and
// parties only for the tables that need them.
struct Books {
    int year = 0;
    YearFigures figures;
    std::map<std::string, std::string> titles;
    // What the folios give: the assets acquired with their VAT, the disposals, the allocation of the
    // previous result, the fees by supplier.
    std::vector<FolioLine> acquisitions, disposals, allocation, fees;
    struct Party {
        std::string name, address, nif;
    };
    // Third parties of ftiers keyed by their account number; feesTable takes each supplier's name,
    // address and NIF from here.
    std::map<std::string, Party> parties;
};

// The period from 1 January to 31 December of `year`, as store::datenum values.
Period wholeYear(int year) {
    return {year, store::datenum({year, 1, 1}), store::datenum({year, 12, 31})};
}

Books readBooks(store::Db& db, int year, bool withFolios, const store::Progress& progress) {
    Books b;
    b.year = year;
    b.figures = loadYearFigures(db, wholeYear(year), false, progress);
    for (const AccountRecord& r : b.figures.current)
        b.titles[r.numcpte] = r.lib;
    // fiscalOfYear reads the books without folios: tableau 9 needs only the figures.
    if (!withFolios) return b;
    {
        store::Params p;
        // Acquisitions: folios that debit an account of 20, 21, 22 or 23. Folios that only credit
        // these accounts are not included.
        const std::string assets = accountRanges({"20", "21", "22", "23"}, p);
        b.acquisitions = folioLines(db, assets + " and debit<>0", p);
    }
    {
        store::Params p;
        // Disposals: folios that credit an account of 20, 21 or 22; disposalsTable then keeps only
        // those that write something off.
        const std::string assets = accountRanges({"20", "21", "22"}, p);
        b.disposals = folioLines(db, assets + " and credit<>0", p);
    }
    {
        store::Params p;
        // Allocation: every folio that touches an account of 12, whatever the side.
        b.allocation = folioLines(db, accountRanges({"12"}, p), p);
    }
    {
        store::Params p;
        // Fees: every folio with a line on one of feeAccountPrefixes().
        b.fees = folioLines(db, accountRanges(feeAccountPrefixes(), p), p);
    }
    // Every third party is read; a later row with the same account replaces an earlier one.
    if (db.query(store::kTables, "select numcpte, raisonsociale, adresse, nif from ftiers"))
        while (db.next(store::kTables))
            b.parties[db.text(store::kTables, 0)] = {db.text(store::kTables, 1), db.text(store::kTables, 2),
                                                     db.text(store::kTables, 3)};
    db.query(store::kTables, "select 1 where 0");
    return b;
}

// The sum of a figure over the year's accounts that `condition` takes.
std::int64_t sumOf(const std::vector<AccountRecord>& records, const Condition& condition, Figure figure) {
    // Adds the chosen figure of each matching account through store::Sum.
    store::Sum sum;
    for (const AccountRecord& r : records)
        if (condition.matches(r.numcpte)) sum += figuresOf(r).value(figure);
    return sum.value();
}

// A statement's tables on the figures read.
struct Totals {
    LineTotals current{}, previous{};
};

// Applies a statement's rules to each account of the current year, and to the previous year only
// when it was saved; subtotals are then computed on both, so the previous totals stay at their
// initial values when there is no previous year.
Totals run(const Statement& st, const YearFigures& f) {
    Totals t;
    for (const AccountRecord& r : f.current)
        applyRules(st, r, t.current);
    if (f.previousSaved)
        for (const AccountRecord& r : f.previous)
            applyRules(st, r, t.previous);
    computeSubtotals(st, t.current);
    computeSubtotals(st, t.previous);
    return t;
}

ui::GridRows engineRows(const Statement& st, const Totals& t, const YearFigures& f) {
    // One row per caption, as wide as the statement's grid; the colour rows in st.colours must
    // index captions that exist.
    std::vector<ui::GridRow> rows;
    for (const std::string& caption : st.captions) {
        rows.emplace_back(std::vector<std::string>(std::size_t(st.gridColumns)));
        rows.back().cells[0] = caption;
    }
    for (const RowColour& colour : st.colours)
        for (int r : colour.rows) {
            rows[std::size_t(r)].background = colour.background;
            rows[std::size_t(r)].text = colour.text;
        }
    ui::GridRows grid;
    for (const ui::GridRow& row : rows)
        grid.push_back(row);
    // The last flag is true when the previous year is saved but has no movements.
    showStatementRows(st, t.current, t.previous, grid, f.previousSaved,
                      f.previousSaved && !f.previousMovements);
    return grid;
}

// « Stocks à la fin de l'exercice : 1 234.00 au lieu de 1 200.00 (bilan actif, stocks et encours, écart
// 34.00) », or nothing when they agree.
void compare(std::vector<std::string>& out, const std::string& what, std::int64_t table,
             std::int64_t statement, const std::string& where) {
    // Equal amounts add nothing. Example: a table total of 1 234.00 against a statement's 1 200.00
    // adds "… : 1 234.00 au lieu de 1 200.00 (…, écart 34.00)".
    if (table == statement) return;
    out.push_back(what + " : " + money(table) + " au lieu de " + money(statement) + " (" + where +
                  ", écart " + money(store::subtract(table, statement)) + ")");
}

// The grid of a table: its rows, then a red line for each difference.
LiasseTable finish(ui::GridRows rows, std::vector<std::string> differences, int columns) {
    // dataRows counts only the table's own rows. The difference lines come after them, and both
    // filedTable and markLiasseFiled read up to dataRows so the red lines are never compared or
    // filed.
    LiasseTable t;
    t.dataRows = int(rows.size());
    for (const std::string& d : differences) {
        ui::GridRow row{std::vector<std::string>(std::size_t(columns))};
        row.cells[0] = " " + d;
        row.text = kDifferenceInk;
        rows.push_back(row);
    }
    t.rows = std::move(rows);
    t.differences = std::move(differences);
    return t;
}

// A row of `columns` empty cells with only its caption filled.
ui::GridRow plainRow(int columns, const std::string& caption) {
    ui::GridRow row{std::vector<std::string>(std::size_t(columns))};
    row.cells[0] = caption;
    return row;
}

void band(ui::GridRow& row) {
    row.background = kBand;
    row.text = kInk;
}

// The statements the tables are checked against, on the same figures.
struct Checks {
    Totals assets, income, evolution, provisions, fixedLosses, currentLosses;
};

// The six check statements are run once per liasse on the same figures, and each table picks the
// totals it compares with.
Checks checksOf(const YearFigures& f) {
    return {run(balanceSheetAssets(), f), run(incomeStatement(), f),       run(fixedAssetEvolution(), f),
            run(provisionsSchedule(), f), run(fixedAssetImpairments(), f), run(currentAssetImpairments(), f)};
}

// ---------------------------------------------------------------------------------------------
// Tables 1 to 5 and 8: the statement engine, then the checks.

LiasseTable engineTable(LiasseKey key, const Books& b, const Checks& c) {
    // The key must have an engine statement; liasseStatement is dereferenced without a check.
    const Statement& st = *liasseStatement(key);
    const Totals t = run(st, b.figures);
    std::vector<std::string> d;
    const auto& n = t.current;
    // Each case compares one or more of the table's totals with the matching line of a check
    // statement; keys without a case get no difference lines.
    switch (key) {
    case LiasseKey::Stocks:
        compare(d, "Stocks à la fin de l'exercice", n[3][rows::kStocksTotal],
                c.assets.current[sheet::Gross][sheet::kStocks], "bilan actif, stocks et encours, brut");
        break;
    case LiasseKey::StoredOutput:
        compare(d, "Variation de la production stockée", n[2][rows::kStoredTotal],
                n[2][rows::kStoredAccount72], "comptes 72");
        compare(d, "Production stockée (comptes 72)", n[2][rows::kStoredAccount72], c.income.current[0][1],
                "compte de résultat, variation stocks produits finis et en cours");
        break;
    case LiasseKey::Charges:
        compare(d, "Charges de personnel", n[0][rows::kStaffTotal], c.income.current[0][9],
                "compte de résultat, charges de personnel");
        compare(d, "Impôts, taxes et versements assimilés", n[0][rows::kTaxesTotal], c.income.current[0][10],
                "compte de résultat, impôts, taxes et versements assimilés");
        break;
    case LiasseKey::OtherOperating:
        compare(d, "Autres charges opérationnelles", n[0][rows::kOtherChargesTotal], c.income.current[0][13],
                "compte de résultat, autres charges opérationnelles");
        compare(d, "Autres produits opérationnels", n[0][rows::kOtherProductsTotal], c.income.current[0][12],
                "compte de résultat, autres produits opérationnels");
        break;
    case LiasseKey::Depreciation:
        compare(d, "Amortissements et pertes de valeur à la fin de l'exercice",
                n[3][rows::kDepreciationTotal], c.assets.current[sheet::Deducted][sheet::kNonCurrentTotal],
                "bilan actif, actifs non courants, amortissements et provisions");
        break;
    // Provisions are checked three ways: risks plus current provisions against the provisions
    // schedule, fixed-asset losses against their schedule, and stocks plus third-party plus
    // financial losses against the current-asset losses schedule.
    case LiasseKey::Provisions:
        compare(d, "Provisions pour risques et charges à la fin de l'exercice",
                store::add(n[3][rows::kProvisionsRisks], n[3][rows::kProvisionsCurrent]),
                c.provisions.current[3][9], "tableau des provisions");
        compare(d, "Pertes de valeur sur immobilisations à la fin de l'exercice", n[3][rows::kLossesFixed],
                c.fixedLosses.current[3][6], "tableau des pertes de valeur sur immobilisations");
        compare(d, "Pertes de valeur sur actifs courants à la fin de l'exercice",
                store::add(store::add(n[3][rows::kLossesStocks], n[3][rows::kLossesThirdParties]),
                           n[3][rows::kLossesFinancial]),
                c.currentLosses.current[4][4], "tableau des pertes de valeur sur actifs courants");
        break;
    default:
        break;
    }
    // The grid is the statement's own layout, with differences appended by finish.
    LiasseTable table = finish(engineRows(st, t, b.figures), d, st.gridColumns);
    return table;
}

// Table 5's fiscal depreciation: typed beside each family, the book's depreciation proposed; the
// difference is what the year's depreciation has that is not deductible.
constexpr int kFiscalDepreciationColumn = 5, kDepreciationGapColumn = 6;

// ---------------------------------------------------------------------------------------------
// What a typed cell holds, and how the grid shows it.

using Kind = CellKind;

// Shows a typed value, or the proposal in green when nothing is typed; returns the value in use.
std::optional<std::int64_t> showTyped(ui::GridRow& row, int column, const std::string* typed,
                                      std::optional<std::int64_t> proposal) {
    // Typed amounts are stored as integer centimes text (saveLiasseTable writes them so), so they
    // are parsed with parseCentimes and not read as amounts.
    if (typed) {
        const std::int64_t v = store::parseCentimes(*typed);
        row.cells[std::size_t(column)] = money(v);
        return v;
    }
    // A proposal is shown in kProposedInk and returned as the value in use; with neither a typed
    // value nor a proposal, the cell stays empty and nullopt is returned.
    if (proposal) {
        row.cells[std::size_t(column)] = money(*proposal);
        row.cellColours.push_back({column, kProposedInk, std::nullopt});
    }
    return proposal;
}

// Same rule for text: the typed text wins, even when empty, over a non-empty proposal shown in the
// proposal colour.
void showTypedText(ui::GridRow& row, int column, const std::string* typed, const std::string& proposal) {
    if (typed) {
        row.cells[std::size_t(column)] = *typed;
    } else if (!proposal.empty()) {
        row.cells[std::size_t(column)] = proposal;
        row.cellColours.push_back({column, kProposedInk, std::nullopt});
    }
}

// A table and the list of its editable cells, each with its grid place, the row under which it is
// stored, and its kind.
struct Built {
    LiasseTable table;
    std::vector<TypedCell> typed;
};

// ---------------------------------------------------------------------------------------------
// Table 6: the debits of the asset accounts by family; the VAT deducted on each folio is shared among
// its assets in proportion to their amounts.

std::vector<std::int64_t> shares(std::int64_t total, const std::vector<std::int64_t>& weights) {
    // Splits `total` in proportion to `weights`, using 128-bit products so large amounts do not
    // overflow. Example: 100 over weights 1, 1, 1 gives 33 each, and the 1 left by rounding goes
    // to the first largest weight, giving 34, 33, 33.
    std::vector<std::int64_t> out(weights.size());
    __int128 sum = 0;
    for (std::int64_t w : weights)
        sum += w;
    // With all weights zero, every share is zero and `total` is not given out at all.
    if (sum == 0) return out;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        out[i] = std::int64_t(__int128(total) * weights[i] / sum);
        given += out[i];
    }
    // What rounding left goes to the largest.
    const auto largest = std::max_element(weights.begin(), weights.end()) - weights.begin();
    out[std::size_t(largest)] += total - given;
    return out;
}

// The index of the first acquisition family whose accounts match, or -1 when none does.
int familyOf(const std::string& account) {
    const auto& families = acquisitionFamilies();
    for (std::size_t i = 0; i < families.size(); ++i)
        if (families[i].accounts.matches(account)) return int(i);
    return -1;
}

LiasseTable acquisitionsTable(const Books& b, const Checks& c) {
    const auto& families = acquisitionFamilies();
    std::vector<std::int64_t> net(families.size()), vat(families.size());
    // Each folio shares its own VAT among the families it debits; totals over all folios are
    // accumulated in net and vat.
    for (const auto& folio : byFolio(b.acquisitions)) {
        std::vector<std::int64_t> weights(families.size());
        std::int64_t folioVat = 0;
        for (const FolioLine& l : folio) {
            // Lines on 4456 make up the folio's VAT, debit minus credit, so a credit on 4456
            // reduces it.
            if (l.account.starts_with("4456"))
                folioVat = store::add(folioVat, store::subtract(l.debit, l.credit));
            // Only debits count as acquisitions; the same debit is both the family's weight for
            // this folio and its addition to the net total.
            if (const int f = familyOf(l.account); f >= 0 && l.debit != 0) {
                weights[std::size_t(f)] = store::add(weights[std::size_t(f)], l.debit);
                net[std::size_t(f)] = store::add(net[std::size_t(f)], l.debit);
            }
        }
        // When a folio debits no family, all its weights are zero and its VAT is not added to any
        // family.
        const std::vector<std::int64_t> given = shares(folioVat, weights);
        for (std::size_t f = 0; f < families.size(); ++f)
            vat[f] = store::add(vat[f], given[f]);
    }
    const int columns = int(liasseTab(LiasseKey::Acquisitions).columns.size());
    ui::GridRows rows;
    store::Sum totalNet, totalVat;
    for (std::size_t f = 0; f < families.size(); ++f) {
        ui::GridRow row = plainRow(columns, families[f].caption);
        // Column 1 is net plus VAT, column 2 the VAT, column 3 the net.
        row.cells[1] = money(store::add(net[f], vat[f]));
        row.cells[2] = money(vat[f]);
        row.cells[3] = money(net[f]);
        totalNet += net[f];
        totalVat += vat[f];
        rows.push_back(row);
    }
    ui::GridRow total = plainRow(columns, " Total");
    total.cells[1] = money(store::add(totalNet.value(), totalVat.value()));
    total.cells[2] = money(totalVat.value());
    total.cells[3] = money(totalNet.value());
    band(total);
    rows.push_back(total);
    std::vector<std::string> d;
    // The net total is checked against four of the increases columns of the fixed-asset evolution
    // statement.
    const auto& increases = c.evolution.current[1];
    compare(d, "Immobilisations acquises (montant net)", totalNet.value(),
            store::add(store::add(increases[0], increases[1]), store::add(increases[4], increases[10])),
            "évolution des immobilisations, augmentations");
    return finish(rows, d, columns);
}

// A day that exists (dd/mm/yyyy), not after the exercise: an asset may have been bought long before the
// years the books take entries in.
bool isAcquisitionDate(const std::string& text, int exercise) {
    // The date must parse as a day. Its year, read from position 6 of "dd/mm/yyyy", must lie from
    // 1900 to the exercise year. Example: "15/03/1998" passes for any later exercise, and
    // "01/01/1899" is refused.
    const std::string t = trimmed(text);
    if (store::dateToDatenum(t) < 0) return false;
    const long long year = store::leadingInteger(std::string_view(t).substr(6));
    return year >= 1900 && year <= exercise;
}

// ---------------------------------------------------------------------------------------------
// Table 7: each folio that credits an asset and writes off its depreciation or books a gain or a loss.

constexpr int kNatureColumn = 1, kAcquiredColumn = 2;

// A disposal is a folio that credits an asset of 20, 21 or 22 and either debits depreciation (28,
// 29) or books a gain or a loss.
Built disposalsTable(const Books& b, const Checks& c, const Cells& typed) {
    const int columns = int(liasseTab(LiasseKey::Disposals).columns.size());
    Built out;
    ui::GridRows rows;
    store::Sum gross, written, result;
    for (const auto& folio : byFolio(b.disposals)) {
        std::int64_t assets = 0, allowances = 0, gain = 0;
        std::string nature;
        bool writesOff = false;
        for (const FolioLine& l : folio) {
            // Accounts 229 are left out of the assets even though they start with 22.
            const bool asset =
                (l.account.starts_with("20") || l.account.starts_with("21") || l.account.starts_with("22")) &&
                !l.account.starts_with("229");
            if (asset && l.credit != 0) {
                assets = store::add(assets, store::subtract(l.credit, l.debit));
                // The first asset credited names the row: its account title when it has one, else
                // the line's label.
                if (nature.empty()) {
                    auto it = b.titles.find(l.account);
                    nature = it != b.titles.end() && !it->second.empty() ? it->second : l.label;
                }
            } else if (l.account.starts_with("28") || l.account.starts_with("29")) {
                allowances = store::add(allowances, store::subtract(l.debit, l.credit));
                writesOff = writesOff || l.debit != 0;
            } else if (l.account.starts_with(kGainPrefix)) {
                gain = store::add(gain, store::subtract(l.credit, l.debit));
                writesOff = true;
            } else if (l.account.starts_with(kLossPrefix)) {
                gain = store::subtract(gain, store::subtract(l.debit, l.credit));
                writesOff = true;
            }
        }
        // Folios that only move an asset without a write-off, or whose asset credits net to zero,
        // are not disposals.
        if (!writesOff || assets == 0) continue;
        const std::int64_t folioNumber = folio.front().folio;
        const int r = int(rows.size());
        ui::GridRow row = plainRow(columns, std::to_string(folioNumber));
        // Typed cells are stored under the folio number rather than the grid row, so what was
        // typed stays with its folio when the rows move.
        const int stored = int(folioNumber);
        showTypedText(row, kNatureColumn, cellAt(typed, stored, kNatureColumn), nature);
        showTypedText(row, kAcquiredColumn, cellAt(typed, stored, kAcquiredColumn), "");
        // Net book value is the gross minus the write-off; the price is the value plus the gain.
        // Example: gross 1 000, write-off 600, gain 150 give a value of 400 and a price of 550.
        const std::int64_t vnc = store::subtract(assets, allowances);
        row.cells[3] = money(assets);
        row.cells[4] = money(allowances);
        row.cells[5] = money(vnc);
        row.cells[6] = money(store::add(vnc, gain));
        row.cells[7] = money(gain);
        gross += assets;
        written += allowances;
        result += gain;
        rows.push_back(row);
        // Each row offers two editable cells: the nature as text and the acquisition date as a
        // date.
        out.typed.push_back({r, kNatureColumn, stored, Kind::Text});
        out.typed.push_back({r, kAcquiredColumn, stored, Kind::Date});
    }
    ui::GridRow total = plainRow(columns, "");
    total.cells[1] = " Total";
    total.cells[3] = money(gross.value());
    total.cells[4] = money(written.value());
    total.cells[5] = money(store::subtract(gross.value(), written.value()));
    total.cells[6] = money(store::add(store::subtract(gross.value(), written.value()), result.value()));
    total.cells[7] = money(result.value());
    band(total);
    rows.push_back(total);
    std::vector<std::string> d;
    // Gains and losses are the accounts' movements, so the gains are negative; negating their sum
    // gives the net gain compared with the table's result.
    const std::int64_t gains = sumOf(b.figures.current, prefix(kGainPrefix), Movement);
    const std::int64_t losses = sumOf(b.figures.current, prefix(kLossPrefix), Movement);
    compare(d, "Plus et moins-values de cession", result.value(), store::negate(store::add(gains, losses)),
            "comptes 752 et 652");
    const auto& decreases = c.evolution.current[2];
    compare(d, "Immobilisations cédées (montant brut)", gross.value(),
            store::add(store::add(decreases[0], decreases[1]), decreases[4]),
            "évolution des immobilisations, diminutions des immobilisations incorporelles et corporelles");
    // Every stored acquisition date is checked, including those of folios no longer shown, so a
    // bad date stays reported until it is changed.
    for (const auto& [at, value] : typed)
        if (at.second == kAcquiredColumn && !value.empty() && !isAcquisitionDate(value, b.year))
            d.push_back("Folio " + std::to_string(at.first) + " : date d'acquisition incorrecte « " + value +
                        " »");
    out.table = finish(rows, d, columns);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Tables 8/1 and 8/2: each impairment sub-account with its movements.

LiasseTable impairmentAccounts(LiasseKey key, const Books& b, const Condition& accounts, std::int64_t checked,
                               const std::string& what, const std::string& where) {
    // Lists each matching account of the year with four amounts: opening and closing balances
    // negated, credits, and debits.
    const int columns = int(liasseTab(key).columns.size());
    ui::GridRows rows;
    std::array<store::Sum, 4> totals;
    for (const AccountRecord& r : b.figures.current) {
        if (!accounts.matches(r.numcpte)) continue;
        const Figures f = figuresOf(r);
        // The balances are negated because impairment accounts normally stand in credit; this
        // shows them as positive amounts.
        const std::array<std::int64_t, 4> v = {store::negate(f.openingNet), f.totalCredit, f.totalDebit,
                                               store::negate(f.closingBalance)};
        // Accounts with all four amounts zero are left out.
        if (std::all_of(v.begin(), v.end(), [](std::int64_t x) { return x == 0; })) continue;
        ui::GridRow row = plainRow(columns, r.numcpte);
        row.cells[1] = r.lib;
        for (std::size_t i = 0; i < v.size(); ++i) {
            row.cells[2 + i] = money(v[i]);
            totals[i] += v[i];
        }
        rows.push_back(row);
    }
    ui::GridRow total = plainRow(columns, "");
    total.cells[1] = " Total";
    for (std::size_t i = 0; i < totals.size(); ++i)
        total.cells[2 + i] = money(totals[i].value());
    band(total);
    rows.push_back(total);
    std::vector<std::string> d;
    // Only the closing total is compared, with the amount the caller passes.
    compare(d, what, totals[3].value(), checked, where);
    return finish(rows, d, columns);
}

// ---------------------------------------------------------------------------------------------
// Table 10: the folios of the year that take the previous result out of the accounts 12.

LiasseTable allocationTable(const Books& b) {
    const int columns = int(liasseTab(LiasseKey::Allocation).columns.size());
    // Credit minus debit of the allocation folios' lines, by what they are.
    std::int64_t result = 0, reserves = 0, capital = 0, dividends = 0, carried = 0, others = 0;
    // The lines are those of every folio touching 12, and they are sorted by the account's start;
    // the first matching test wins.
    for (const FolioLine& l : b.allocation) {
        const std::int64_t net = store::subtract(l.credit, l.debit);
        // The 12 side counts debit minus credit, so taking the result out of 12 shows as a
        // positive amount to allocate.
        if (l.account.starts_with("12"))
            result = store::subtract(result, net);
        else if (l.account.starts_with("106"))
            reserves = store::add(reserves, net);
        else if (l.account.starts_with("101"))
            capital = store::add(capital, net);
        else if (l.account.starts_with("457"))
            dividends = store::add(dividends, net);
        else if (l.account.starts_with("11"))
            carried = store::add(carried, net);
        else
            others = store::add(others, net);
    }
    // Reserves taken back to be distributed come from the origins' side.
    const std::int64_t fromReserves = reserves < 0 ? store::negate(reserves) : 0;
    const std::int64_t toReserves = reserves > 0 ? reserves : 0;
    const Condition account12 = prefix("12");
    // Opening and closing of 12 are negated, so a profit left in credit shows as positive.
    const std::int64_t opening = store::negate(sumOf(b.figures.current, account12, OpeningNet));
    const std::int64_t closing = store::negate(sumOf(b.figures.current, account12, ClosingBalance));

    ui::GridRows rows;
    // A line with an amount fills column 1; a total is banded; a line with neither is a heading in
    // kInk.
    auto line = [&](const std::string& caption, std::optional<std::int64_t> amount, bool total = false) {
        ui::GridRow row = plainRow(columns, caption);
        if (amount) row.cells[1] = money(*amount);
        if (total) band(row);
        if (!amount && !total) row.text = kInk;
        rows.push_back(row);
    };
    // Example: debit 12 1 000, credit 106 300 and credit 457 700 give result 1 000, origins 1 000,
    // reserves 300, dividends 700, and allocations 1 000, with no difference.
    const std::int64_t origins = store::add(result, fromReserves);
    const std::int64_t allocated =
        store::add(store::add(store::add(toReserves, capital), store::add(dividends, carried)), others);
    line(" Résultat de l'exercice N - 1 (comptes 12 à l'ouverture)", opening);
    line(" Origine des montants affectés", std::nullopt);
    line("    Résultat de l'exercice N - 1 affecté", result);
    line("    Prélèvements sur les réserves", fromReserves);
    line("    Total des origines", origins, true);
    line(" Affectations", std::nullopt);
    line("    Réserves (106)", toReserves);
    line("    Augmentation du capital (101)", capital);
    line("    Dividendes (457)", dividends);
    line("    Report à nouveau (11)", carried);
    line("    Autres affectations", others);
    line("    Total des affectations", allocated, true);
    line(" Résultat de l'exercice N - 1 restant à affecter (comptes 12 à la clôture)", closing);

    std::vector<std::string> d;
    // With the previous year saved, the opening of 12 is checked against the previous year's
    // result: classes 6 and 7 movements, negated.
    if (b.figures.previousSaved) {
        store::Sum previousResult;
        for (const AccountRecord& r : b.figures.previous)
            if (r.numcpte.starts_with('6') || r.numcpte.starts_with('7'))
                previousResult += store::negate(figuresOf(r).movement);
        compare(d, "Résultat de l'exercice N - 1", opening, previousResult.value(),
                "compte de résultat N - 1, résultat net");
    }
    // Allocations that do not match origins are reported as a difference.
    compare(d, "Total des affectations", allocated, origins, "total des origines");
    return finish(rows, d, columns);
}

// ---------------------------------------------------------------------------------------------
// Table 11: the participations typed in the annex schedule.

LiasseTable subsidiariesTable(store::Db& db, const Books& b) {
    // The rows come from the participations annex, built in a fresh Workspace for the whole year.
    Workspace w;
    const StatementView annex = showTypedSchedule(kParticipationsTab, w, db, wholeYear(b.year));
    const int columns = int(liasseTab(LiasseKey::Subsidiaries).columns.size());
    ui::GridRows rows;
    store::Sum titles;
    for (std::size_t r = 0; r < annex.rows.size(); ++r) {
        const ui::GridRow source = annex.rows[r];
        // Rows whose every cell is blank are skipped.
        if (std::all_of(source.cells.begin(), source.cells.end(),
                        [](const std::string& c) { return trimmed(c).empty(); }))
            continue;
        // The annex's columns without its note.
        ui::GridRow row{std::vector<std::string>(std::size_t(columns))};
        row.cells[0] = source.cell(0);
        // The annex has one more column than this table; its column 1 is dropped and each later
        // column moves one place left.
        for (int c = 1; c < columns; ++c)
            row.cells[std::size_t(c)] = source.cell(std::size_t(c + 1));
        row.background = source.background;
        row.text = source.text;
        // The annex's last row is not summed, even when kept; column 3 of the other rows gives the
        // book value of the securities.
        if (r + 1 < annex.rows.size()) titles += amountOf(row.cells[3]);
        rows.push_back(row);
    }
    std::vector<std::string> d;
    // The check runs only when some value was read, so a blank annex gives no difference.
    if (titles.value() != 0)
        compare(d, "Valeur comptable des titres", titles.value(),
                sumOf(b.figures.current, prefix("261", "262", "265"), ClosingBalance),
                "bilan, comptes 261, 262 et 265");
    return finish(rows, d, columns);
}

// ---------------------------------------------------------------------------------------------
// Table 12: the fees of each supplier credited on the folio of the charge; a folio of several shares
// its charges among them in proportion to what it credits each.

LiasseTable feesTable(const Books& b) {
    // Charges are spread per supplier and per folio; folios without a supplier are kept apart as
    // unattributed.
    const int columns = int(liasseTab(LiasseKey::Fees).columns.size());
    std::map<std::string, std::int64_t> bySupplier;
    store::Sum unattributed;
    std::vector<std::string> unattributedFolios;
    for (const auto& folio : byFolio(b.fees)) {
        std::int64_t charges = 0;
        std::vector<std::string> suppliers;
        std::vector<std::int64_t> credits;
        for (const FolioLine& l : folio) {
            // Fee lines count debit minus credit, so a credit note lowers the folio's charges.
            if (startsWithAny(l.account, feeAccountPrefixes()))
                charges = store::add(charges, store::subtract(l.debit, l.credit));
            else if (l.account.starts_with("40") && l.credit != 0) {
                auto it = std::find(suppliers.begin(), suppliers.end(), l.account);
                if (it == suppliers.end()) {
                    suppliers.push_back(l.account);
                    credits.push_back(l.credit);
                } else {
                    credits[std::size_t(it - suppliers.begin())] =
                        store::add(credits[std::size_t(it - suppliers.begin())], l.credit);
                }
            }
        }
        // Folios whose fee lines net to zero are ignored.
        if (charges == 0) continue;
        // Without a credited supplier, the charges are set aside and the folio is listed in the
        // warning.
        if (suppliers.empty()) {
            unattributed += charges;
            unattributedFolios.push_back(std::to_string(folio.front().folio));
            continue;
        }
        // Several suppliers share the charges in proportion to their credits. Example: charges 900
        // and credits 600 and 300 give 600 and 300.
        const std::vector<std::int64_t> given = shares(charges, credits);
        for (std::size_t i = 0; i < suppliers.size(); ++i)
            bySupplier[suppliers[i]] = store::add(bySupplier[suppliers[i]], given[i]);
    }
    ui::GridRows rows;
    store::Sum total;
    std::vector<std::string> withoutNif;
    // Rows come out sorted by supplier account through the map, and suppliers whose amount nets to
    // zero are skipped.
    for (const auto& [account, amount] : bySupplier) {
        if (amount == 0) continue;
        ui::GridRow row = plainRow(columns, "");
        const auto party = b.parties.find(account);
        const auto title = b.titles.find(account);
        // The name is the ftiers name when it is not blank, else the account title, else empty.
        const std::string name = party != b.parties.end() && !trimmed(party->second.name).empty()
                                     ? party->second.name
                                     : (title != b.titles.end() ? title->second : std::string());
        row.cells[0] = name;
        row.cells[1] = account;
        if (party != b.parties.end()) {
            row.cells[2] = party->second.nif;
            row.cells[3] = party->second.address;
        }
        // Suppliers without a NIF are listed in a warning line.
        if (trimmed(row.cells[2]).empty()) withoutNif.push_back(name + " (" + account + ")");
        row.cells[4] = money(amount);
        total += amount;
        rows.push_back(row);
    }
    ui::GridRow totalRow = plainRow(columns, " Total");
    totalRow.cells[4] = money(total.value());
    band(totalRow);
    rows.push_back(totalRow);

    std::vector<std::string> d;
    Condition fees;
    fees.prefixes = feeAccountPrefixes();
    const std::int64_t accounts = sumOf(b.figures.current, fees, Movement);
    // The check adds the unattributed charges back, so it compares every fee booked with the fee
    // accounts' movement.
    compare(d, "Commissions, honoraires, sous-traitance et redevances",
            store::add(total.value(), unattributed.value()), accounts, "comptes 611, 621, 622 et 651");
    if (unattributed.value() != 0)
        d.push_back(listWarning("Charges sans fournisseur crédité sur leur folio, non reprises : " +
                                    money(unattributed.value()) + " (folios ",
                                unattributedFolios) +
                    ")");
    if (!withoutNif.empty()) d.push_back(listWarning("NIF manquant : ", withoutNif));
    return finish(rows, d, columns);
}

// ---------------------------------------------------------------------------------------------
// Table 13: the TAP, for the years before its abolition.

constexpr int kLastTapYear = 2023;
// The grid row of each line; the typed rows are stored under these same numbers.
enum TapRow { kTapTurnover, kTapExempt, kTapAbatements, kTapTaxable, kTapBooked };

Built professionalTaxTable(const Books& b, const Cells& typed) {
    const int columns = int(liasseTab(LiasseKey::ProfessionalTax).columns.size());
    Built out;
    ui::GridRows rows;
    // After kLastTapYear the table is a single explanatory line with nothing to type.
    if (b.year > kLastTapYear) {
        rows.push_back(plainRow(columns,
                                " Taxe supprimée par la loi de finances pour 2024 : sans objet à partir de "
                                "l'exercice 2024."));
        out.table = finish(rows, {}, columns);
        return out;
    }
    // Turnover is the negated movement of 70, since sales stand in credit.
    const std::int64_t turnover = store::negate(sumOf(b.figures.current, prefix("70"), Movement));
    ui::GridRow r0 = plainRow(columns, " Chiffre d'affaires de l'exercice (comptes 70)");
    r0.cells[1] = money(turnover);
    ui::GridRow r1 = plainRow(columns, " Chiffre d'affaires exonéré ou hors du champ de la taxe");
    ui::GridRow r2 = plainRow(columns, " Réfactions");
    // Exempt turnover and abatements have no proposal and count as 0 until typed.
    const std::int64_t exempt = showTyped(r1, 1, cellAt(typed, kTapExempt, 1), std::nullopt).value_or(0);
    const std::int64_t abated = showTyped(r2, 1, cellAt(typed, kTapAbatements, 1), std::nullopt).value_or(0);
    ui::GridRow r3 = plainRow(columns, " Chiffre d'affaires imposable");
    r3.cells[1] = money(store::subtract(store::subtract(turnover, exempt), abated));
    band(r3);
    ui::GridRow r4 = plainRow(columns, " TAP comptabilisée (6421)");
    r4.cells[1] = money(sumOf(b.figures.current, prefix("6421"), Movement));
    for (const ui::GridRow& r : {r0, r1, r2, r3, r4})
        rows.push_back(r);
    // Each typed cell's grid row and stored row are both the TapRow value, which matches the order
    // r0 to r4 are pushed in.
    out.typed = {{kTapExempt, 1, kTapExempt, Kind::Amount},
                 {kTapAbatements, 1, kTapAbatements, Kind::Amount}};
    out.table = finish(rows, {}, columns);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Tableau 9. Its rows are data: each has a stable number under which what is typed in it is kept.

enum FiscalId {
    // Row numbers of tableau 9, kept in the stored cells and in the previous-year lookups; gaps
    // between groups leave numbers free, so adding a row does not move what is stored.
    kResult = 0,
    kReintegrationsHeader = 1,
    kBuildings = 10,
    kGifts,
    kSponsoring,
    kDonations,
    kTaxes,
    kProvisionsNotDeductible,
    kVehicles,
    kLeasingBack,
    kIncomeTax,
    kImpairments,
    kFines,
    kOtherReintegrations,
    kReintegrations = 29,
    kDeductionsHeader,
    kGains = 31,
    kSecurities,
    kDividends,
    kLeasing,
    kExtraDepreciation,
    kOtherDeductions,
    kDeductions = 39,
    kDeficitsHeader,
    kDeficitFirst = 41, // one per year deficits are carried, oldest first
    // Deficit rows run from kDeficitFirst up to but not including kDeficitsUsed, and yearDependent
    // uses the same bounds.
    kDeficitsUsed = 55,
    kFiscalResultRow,
    kTaxHeader = 59,
    kTurnover = 60,
    kTurnoverProduction,
    kTurnoverBuilding,
    kTurnoverOther,
    kTaxAtRate,
    kMinimum,
    kTaxDue,
    kInstalmentsPaid,
    kBalanceToPay,
    kOverpaid,
    kTaxBooked,
    kEntryToBook,
    kCarriedHeader = 79,
    // Carried deficits run from here up to kInstalmentsHeader.
    kCarriedFirst = 80, // the deficits carried after the year, oldest first
    kInstalmentsHeader = 94,
    kInstalmentFirst = 95,
    kSettingsHeader = 99,
    kGiftAccounts = 100,
    kSponsoringAccounts,
    kVehicleAccounts,
};

// Header rows are headings, Computed rows are filled by the code, Typed and Text rows are
// editable, and Total rows are banded.
enum class RowKind { Header, Computed, Typed, Text, Total };

struct FiscalRow {
    int id = 0;
    std::string caption;
    RowKind kind = RowKind::Computed;
};

// Formats a day and month of the scale in the given year.
std::string dayText(const DayMonth& d, int year) {
    return store::formatDate({year, d.month, d.day});
}

std::vector<FiscalRow> fiscalRows(int year, const TaxScale& s) {
    using K = RowKind;
    // The layout depends on the year and its scale, so the number of rows, and the grid index of
    // each id, changes with deficitYears.
    std::vector<FiscalRow> r = {
        {kResult, " I. Résultat net de l'exercice (bénéfice ou perte)", K::Total},
        {kReintegrationsHeader, " II. Réintégrations", K::Header},
        {kBuildings, "    Charges des immeubles non affectés directement à l'exploitation", K::Typed},
        {kGifts, "    Cadeaux publicitaires non déductibles", K::Typed},
        {kSponsoring, "    Sponsoring, patronage et parrainage au-delà de la limite", K::Typed},
        {kDonations, "    Dons et libéralités au-delà de la limite (6563)", K::Typed},
        {kTaxes, "    Impôts et taxes non déductibles", K::Typed},
        {kProvisionsNotDeductible, "    Provisions non déductibles", K::Typed},
        {kVehicles, "    Amortissements non déductibles (véhicules de tourisme au-delà de la base)",
         K::Typed},
        {kLeasingBack, "    Crédit-bail (réintégration)", K::Typed},
        {kIncomeTax, "    Impôts sur les bénéfices exigibles et différés (695, 692, 693, 698)", K::Typed},
        {kImpairments, "    Pertes de valeur non déductibles", K::Typed},
        {kFines, "    Amendes et pénalités (6561)", K::Typed},
        {kOtherReintegrations, "    Autres réintégrations", K::Typed},
        {kReintegrations, "    Total des réintégrations (II)", K::Total},
        {kDeductionsHeader, " III. Déductions", K::Header},
        {kGains, "    Plus-values de cession réinvesties (art. 173)", K::Typed},
        {kSecurities, "    Produits des titres de participation", K::Typed},
        {kDividends, "    Dividendes (art. 147 bis) (761)", K::Typed},
        {kLeasing, "    Crédit-bail (déduction)", K::Typed},
        {kExtraDepreciation, "    Complément d'amortissements", K::Typed},
        {kOtherDeductions, "    Autres déductions", K::Typed},
        {kDeductions, "    Total des déductions (III)", K::Total},
        {kDeficitsHeader, " IV. Déficits antérieurs reportables (art. 147)", K::Header},
    };
    // One typed row per deficit year, oldest first. Example: with deficitYears 3 for year Y, the
    // captions name Y-3, Y-2, Y-1.
    for (int i = 0; i < s.deficitYears; ++i)
        r.push_back({kDeficitFirst + i, "    Déficit de l'exercice " + yearText(year - s.deficitYears + i),
                     K::Typed});
    const std::vector<FiscalRow> tax = {
        {kDeficitsUsed, "    Total des déficits imputés (IV)", K::Total},
        {kFiscalResultRow, " RÉSULTAT FISCAL (I + II - III - IV)", K::Total},
        {kTaxHeader, " Impôt sur les bénéfices des sociétés (IBS)", K::Header},
        {kTurnover, "    Chiffre d'affaires de l'exercice (comptes 70)", K::Computed},
        {kTurnoverProduction, "    dont activités de production de biens (" + shownRate(s.rates[0]) + ")",
         K::Typed},
        {kTurnoverBuilding,
         "    dont bâtiment, travaux publics, hydraulique et tourisme (" + shownRate(s.rates[1]) + ")",
         K::Typed},
        {kTurnoverOther, "    dont autres activités (" + shownRate(s.rates[2]) + ")", K::Typed},
        {kTaxAtRate, "    IBS au taux, sur le résultat fiscal bénéficiaire", K::Computed},
        {kMinimum, "    Minimum d'imposition", K::Computed},
        {kTaxDue, "    IBS dû", K::Total},
        {kInstalmentsPaid, "    Acomptes versés au titre de l'exercice", K::Typed},
        {kBalanceToPay, "    Solde de liquidation à payer au plus tard le " + dayText(s.balance, year + 1),
         K::Computed},
        {kOverpaid, "    Excédent de versement", K::Computed},
        {kTaxBooked, "    IBS comptabilisé (695)", K::Computed},
        {kEntryToBook, "    Écriture à passer : 695 au débit, 444 au crédit", K::Computed},
        {kCarriedHeader, " Déficits reportables à la fin de l'exercice", K::Header},
    };
    r.insert(r.end(), tax.begin(), tax.end());
    // Carried deficits are shifted one year on: for year Y with deficitYears 3 they name Y-2, Y-1
    // and Y, the years the next exercise can still use.
    for (int i = 0; i < s.deficitYears; ++i)
        r.push_back({kCarriedFirst + i,
                     "    Déficit de l'exercice " + yearText(year - s.deficitYears + 1 + i), K::Computed});
    r.push_back({kInstalmentsHeader,
                 " Acomptes de l'exercice " + yearText(year + 1) + " (" + shownRate(s.instalmentPart) +
                     " de l'IBS dû)",
                 K::Header});
    // Exactly three instalment rows, each dated in the following year from the scale's periods.
    const char* const ordinals[] = {"1er", "2e", "3e"};
    for (int i = 0; i < 3; ++i) {
        const auto& [from, to] = s.instalments[std::size_t(i)];
        r.push_back({kInstalmentFirst + i,
                     std::string("    ") + ordinals[i] + " acompte, du " + dayText(from, year + 1) + " au " +
                         dayText(to, year + 1),
                     K::Computed});
    }
    r.push_back({kSettingsHeader, kFiscalSettingsCaption, K::Header});
    r.push_back({kGiftAccounts, "    Cadeaux publicitaires non déductibles", K::Text});
    r.push_back({kSponsoringAccounts, "    Sponsoring, patronage et parrainage", K::Text});
    r.push_back({kVehicleAccounts, "    Véhicules de tourisme (sous-comptes de 2182)", K::Text});
    return r;
}

// Rows whose meaning changes from one year to the next get no previous-year figure: deficits,
// carried deficits, instalments, settings rows, and the balance to pay, whose caption carries a
// date.
bool yearDependent(int id) {
    return (id >= kDeficitFirst && id < kDeficitsUsed) || (id >= kCarriedFirst && id < kInstalmentsHeader) ||
           (id >= kInstalmentFirst && id < kSettingsHeader) || id >= kGiftAccounts || id == kBalanceToPay;
}

// The account numbers or starts of numbers a settings cell lists, separated by blanks, commas or semicolons.
std::vector<std::string> accountList(const std::string& text) {
    // Every run of digits becomes one entry and any other character separates. Example: "611,
    // 6231;62" gives "611", "6231", "62".
    std::vector<std::string> out;
    std::string current;
    // The appended space ends the last run of digits, so it is pushed too.
    for (char ch : text + " ") {
        if (ch >= '0' && ch <= '9') {
            current += ch;
        } else if (!current.empty()) {
            out.push_back(current);
            current.clear();
        }
    }
    return out;
}

// What the previous year's tableau 9 gives this one: its column N (as filed, or computed from its
// books), its deficits carried and the accounts it named.
struct PreviousFiscal {
    bool known = false;
    bool filed = false;
    // Column N of the previous tableau 9 by row id, as filed or as computed.
    std::map<int, std::string> shown;
    std::vector<std::int64_t> carried; // oldest first: the years year - k to year - 1
    // The previous year's typed settings rows (ids from kGiftAccounts up), proposed when this year
    // has none typed.
    std::map<int, std::string> settings;
};

// Tableau 9 with what the rest of the liasse needs: the fiscal outcome, column N by id, the
// settings texts, and the IBS booked on 695.
struct FiscalTable {
    Built built;
    std::optional<FiscalOutcome> outcome;
    std::map<int, std::string> shown; // column N by row id
    std::map<int, std::string> typedTexts;
    std::int64_t booked = 0;
};

constexpr int kFiscalValueColumn = 1, kFiscalPreviousColumn = 2;

// The scale of the year when there is one. For a year before the earliest scale row, that earliest
// scale is used and `note` says so. For a later year without a scale, the second call finds
// nothing too, and no note is set.
std::optional<TaxScale> scaleFor(int year, std::string& note) {
    if (auto s = taxScale(year)) return s;
    // A year before the table's first: its first year's scale, said in red.
    int first = std::numeric_limits<int>::max();
    for (const ScaleRow& row : scaleRows())
        first = std::min(first, row.since);
    if (first == std::numeric_limits<int>::max()) return std::nullopt;
    auto s = taxScale(std::max(first, year));
    if (s)
        note = "Barème de l'IBS de l'exercice " + yearText(year) + " absent : celui de " + yearText(s->year) +
               " est appliqué.";
    return s;
}

// Proposals are computed before the layout is laid out, because typed rows show them when nothing
// was typed.
FiscalTable fiscalTable(const Books& b, const Cells& typed, const PreviousFiscal& previous) {
    FiscalTable out;
    const int columns = int(liasseTab(LiasseKey::FiscalResult).columns.size());
    std::vector<std::string> d;
    std::string scaleNote;
    const std::optional<TaxScale> scale = scaleFor(b.year, scaleNote);
    if (!scaleNote.empty()) d.push_back(scaleNote);
    // Without any scale, the table holds only the red lines.
    if (!scale) {
        d.push_back("Barème de l'IBS absent du programme.");
        out.built.table = finish({}, d, columns);
        return out;
    }
    const auto& current = b.figures.current;
    auto movement = [&](std::initializer_list<const char*> prefixes) {
        Condition c;
        for (const char* p : prefixes)
            c.prefixes.emplace_back(p);
        return sumOf(current, c, Movement);
    };
    auto listed = [&](const std::vector<std::string>& prefixes, Figure figure) {
        Condition c;
        c.prefixes = prefixes;
        // An empty list of prefixes gives 0 rather than a sum over a condition without prefixes.
        return prefixes.empty() ? 0 : sumOf(current, c, figure);
    };

    // The settings first: the proposals read them.
    std::map<int, std::string> settings;
    // Each settings cell takes this year's typed text, else the previous year's typed text, else
    // empty.
    for (int id : {kGiftAccounts, kSponsoringAccounts, kVehicleAccounts}) {
        const std::string* t = cellAt(typed, id, kFiscalValueColumn);
        auto p = previous.settings.find(id);
        settings[id] = t ? *t : (p != previous.settings.end() ? p->second : std::string());
    }
    const std::int64_t turnover = store::negate(movement({"70"}));
    std::map<int, std::int64_t> proposals;
    if (const auto gifts = accountList(settings[kGiftAccounts]); !gifts.empty())
        proposals[kGifts] = listed(gifts, Movement);
    if (const auto sponsoring = accountList(settings[kSponsoringAccounts]); !sponsoring.empty()) {
        // The sponsoring limit is the scale's share of the turnover (counted as 0 when negative),
        // capped at sponsoringCap; the proposal is what the listed accounts exceed it by, never
        // below 0.
        const std::int64_t limit = std::min(
            percentOf(std::max<std::int64_t>(turnover, 0), scale->sponsoringPart), scale->sponsoringCap);
        proposals[kSponsoring] =
            std::max<std::int64_t>(store::subtract(listed(sponsoring, Movement), limit), 0);
    }
    // Donations on 6563 above donationCap are proposed for reintegration.
    proposals[kDonations] =
        std::max<std::int64_t>(store::subtract(movement({"6563"}), scale->donationCap), 0);
    if (const auto vehicles = accountList(settings[kVehicleAccounts]); !vehicles.empty()) {
        // The year's depreciation of the transport equipment, shared in proportion to the gross values,
        // for the part of each vehicle above the deductible base (a sub-account a vehicle).
        __int128 above = 0;
        // Example: two vehicle sub-accounts at 3 000 and 1 000 with a base of 2 000 give 1 000
        // above the base; with 2182 at 4 000 and 800 credited to 28182, the proposal is 800 × 1
        // 000 / 4 000 = 200, capped at the depreciation.
        for (const AccountRecord& r : current)
            if (startsWithAny(r.numcpte, vehicles))
                above += std::max<std::int64_t>(
                    store::subtract(figuresOf(r).closingBalance, scale->vehicleBase), 0);
        const std::int64_t all = listed({"2182"}, ClosingBalance);
        const std::int64_t depreciation = listed({"28182"}, TotalCredit);
        // No proposal when 2182 has no positive balance or no vehicle exceeds the base, which also
        // avoids dividing by zero.
        if (all > 0 && above > 0)
            proposals[kVehicles] =
                std::int64_t(std::min<__int128>(__int128(depreciation) * above / all, depreciation));
    }
    proposals[kIncomeTax] = movement({"695", "692", "693", "698"});
    proposals[kFines] = movement({"6561"});
    proposals[kDividends] = store::negate(movement({"761"}));
    {
        // The year's debits of 444 beyond what it owed at its opening (the previous year's balance).
        Condition c = prefix("444");
        // A credit opening on 444 is what was owed from the previous year. Example: opening -500
        // and debits 1 200 propose 700 instalments paid.
        const std::int64_t opening = sumOf(current, c, OpeningNet);
        const std::int64_t debits = sumOf(current, c, TotalDebit);
        proposals[kInstalmentsPaid] =
            std::max<std::int64_t>(store::subtract(debits, std::max<std::int64_t>(-opening, 0)), 0);
    }
    // The deficit rows take the previous year's carried deficits only when that tableau is known,
    // and no more than deficitYears of them.
    if (previous.known)
        for (std::size_t i = 0; i < previous.carried.size() && i < std::size_t(scale->deficitYears); ++i)
            proposals[kDeficitFirst + int(i)] = previous.carried[i];

    const std::vector<FiscalRow> layout = fiscalRows(b.year, *scale);
    std::map<int, std::int64_t> values;
    std::map<int, int> gridRow;
    ui::GridRows rows;
    // Pass one: the typed lines and the proposals.
    std::vector<ui::GridRow> built;
    // Every row's grid index is recorded by id, so the computed amounts and the previous column
    // can be put on the right rows afterwards.
    for (const FiscalRow& f : layout) {
        ui::GridRow row = plainRow(columns, f.caption);
        gridRow[f.id] = int(built.size());
        if (f.kind == RowKind::Typed) {
            const std::string* t = cellAt(typed, f.id, kFiscalValueColumn);
            auto p = proposals.find(f.id);
            values[f.id] = showTyped(row, kFiscalValueColumn, t,
                                     p != proposals.end() ? std::optional(p->second) : std::nullopt)
                               .value_or(0);
            // A typed cell is stored under its row id, not its grid index, so a layout with a
            // different number of deficit rows does not displace it.
            out.built.typed.push_back({int(built.size()), kFiscalValueColumn, f.id, Kind::Amount});
        } else if (f.kind == RowKind::Text) {
            const std::string* t = cellAt(typed, f.id, kFiscalValueColumn);
            auto p = previous.settings.find(f.id);
            showTypedText(row, kFiscalValueColumn, t,
                          p != previous.settings.end() ? p->second : std::string());
            out.built.typed.push_back({int(built.size()), kFiscalValueColumn, f.id, Kind::Text});
        } else if (f.kind == RowKind::Header) {
            row.text = kInk;
        } else if (f.kind == RowKind::Total) {
            band(row);
        }
        built.push_back(row);
    }

    // Inclusive sum over ids that have a value; only typed rows have values, so the ranges skip
    // headers and totals.
    auto sumIds = [&](int from, int to) {
        store::Sum s;
        for (int id = from; id <= to; ++id)
            if (auto it = values.find(id); it != values.end()) s += it->second;
        return s.value();
    };
    store::Sum result;
    // The accounting result is the negated movement of classes 6 and 7: a profit, being a credit,
    // comes out positive.
    for (const AccountRecord& r : current)
        if (r.numcpte.starts_with('6') || r.numcpte.starts_with('7'))
            result += store::negate(figuresOf(r).movement);
    FiscalInputs in;
    in.accountingResult = result.value();
    in.reintegrations = sumIds(kBuildings, kOtherReintegrations);
    in.deductions = sumIds(kGains, kOtherDeductions);
    for (int i = 0; i < scale->deficitYears; ++i)
        in.deficits.push_back(values[kDeficitFirst + i]);
    in.turnover = {values[kTurnoverProduction], values[kTurnoverBuilding], values[kTurnoverOther]};
    in.instalmentsPaid = values[kInstalmentsPaid];
    const FiscalOutcome o = computeFiscalResult(in, *scale);
    out.outcome = o;
    out.booked = movement({"695"});

    // Computed amounts overwrite column N of their rows; ids missing from the layout, such as
    // extra carried years, are skipped.
    std::map<int, std::int64_t> computed = {
        {kResult, in.accountingResult},
        {kReintegrations, in.reintegrations},
        {kDeductions, in.deductions},
        {kDeficitsUsed, o.deficitsUsed},
        {kFiscalResultRow, o.fiscalResult},
        {kTurnover, turnover},
        {kTaxAtRate, o.taxAtRate},
        {kMinimum, scale->minimum},
        {kTaxDue, o.taxDue},
        {kBalanceToPay, std::max<std::int64_t>(o.toPay, 0)},
        {kOverpaid, std::max<std::int64_t>(store::negate(o.toPay), 0)},
        {kTaxBooked, out.booked},
        {kEntryToBook, store::subtract(o.taxDue, out.booked)},
    };
    for (std::size_t i = 0; i < o.carried.size(); ++i)
        computed[kCarriedFirst + int(i)] = o.carried[i];
    for (std::size_t i = 0; i < o.nextInstalments.size(); ++i)
        computed[kInstalmentFirst + int(i)] = o.nextInstalments[i];
    for (const auto& [id, amount] : computed)
        if (auto at = gridRow.find(id); at != gridRow.end())
            built[std::size_t(at->second)].cells[kFiscalValueColumn] = money(amount);
    // out.shown is taken after the computed amounts are written, so it holds what the grid shows
    // for every row, headers included.
    for (const FiscalRow& f : layout) {
        ui::GridRow& row = built[std::size_t(gridRow[f.id])];
        out.shown[f.id] = row.cells[kFiscalValueColumn];
        if (f.kind == RowKind::Text) out.typedTexts[f.id] = row.cells[kFiscalValueColumn];
        // The previous column is filled only from a known previous tableau, and not for headers or
        // for rows whose meaning moves with the year.
        if (previous.known && !yearDependent(f.id) && f.kind != RowKind::Header)
            if (auto p = previous.shown.find(f.id); p != previous.shown.end())
                row.cells[kFiscalPreviousColumn] = p->second;
    }
    for (const ui::GridRow& row : built)
        rows.push_back(row);

    // When no turnover per activity was typed, the outcome applies the rate of other activities
    // and a note says so; otherwise the typed split is checked against the turnover of 70.
    if (o.defaultRate)
        d.push_back("Chiffre d'affaires par activité non saisi : taux des autres activités (" +
                    shownRate(scale->rates[2]) + ") appliqué.");
    else
        compare(d, "Chiffre d'affaires par activité", sumIds(kTurnoverProduction, kTurnoverOther), turnover,
                "comptes 70");
    // The IBS booked is checked against the IBS due only once something is booked on 695.
    if (out.booked != 0) compare(d, "IBS comptabilisé (695)", out.booked, o.taxDue, "IBS dû");
    out.built.table = finish(rows, d, columns);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Another year's books, opened for reading beside the open ones.

struct OtherYear {
    // Another year's databases; `open` stays false unless all three files opened.
    store::Db db;
    bool open = false;
};

std::unique_ptr<OtherYear> openYear(store::Db& db, int year) {
    auto other = std::make_unique<OtherYear>();
    // The other year's folder sits beside the open exercise's folder.
    const fs::path folder = store::siblingYear(store::exerciseFolderOf(db), year);
    std::error_code ec;
    // A non-positive year or a missing folder gives an OtherYear that is not open.
    if (year <= 0 || !fs::is_directory(folder, ec)) return other;
    // Errors of the other year go to db.fail of the books in use, whose reference the reporter
    // keeps, so those books must outlive the returned object.
    other->db.setErrorReporter([&db](const std::string& text) { db.fail(text); });
    // The three files are opened read-only; the first that fails ends the attempt with `open`
    // still false.
    for (const auto& [conn, file] :
         {std::pair{store::kTables, "table.db"}, std::pair{store::kEntries, "imp.db"},
          std::pair{store::kSheet, "bil.db"}})
        if (!other->db.openReadOnly(conn, (folder / file).string())) return other;
    other->open = true;
    return other;
}

// The tableau 9 of a year as filed: its column N by row id.
std::optional<std::map<int, std::string>> filedFiscal(store::Db& db, int year) {
    // A year that is not filed has no filed tableau.
    if (!store::liasseFiledOn(db, year)) return std::nullopt;
    std::string note;
    const std::optional<TaxScale> scale = scaleFor(year, note);
    if (!scale) return std::nullopt;
    const std::vector<FiscalRow> layout = fiscalRows(year, *scale);
    const std::string key = store::kFiledPrefix + liasseTab(LiasseKey::FiscalResult).name;
    std::map<int, std::string> out;
    // Filed cells are kept by grid row, so they are mapped back to ids through the layout that the
    // year's scale gives now; only column N is read.
    for (const store::LiasseCell& c : store::liasseCells(db, year))
        if (c.table == key && c.column == kFiscalValueColumn && c.row < int(layout.size()))
            out[layout[std::size_t(c.row)].id] = c.value;
    return out;
}

// The settings rows of tableau 9 as typed, by id; settings cells are stored under their id, which
// is kGiftAccounts or more.
std::map<int, std::string> typedSettings(store::Db& db, int year) {
    std::map<int, std::string> out;
    for (const store::LiasseCell& c : store::liasseCells(db, year))
        if (c.table == liasseTab(LiasseKey::FiscalResult).name && c.row >= kGiftAccounts)
            out[c.row] = c.value;
    return out;
}

// Declared ahead because previousFiscal and fiscalOfYear call each other.
FiscalTable fiscalOfYear(store::Db& db, int year, int depth);

// The previous year's tableau 9 for `year`'s: as filed, or computed from its books (one year back only).
PreviousFiscal previousFiscal(store::Db& db, int year, int depth) {
    PreviousFiscal p;
    // Without the previous year's databases, nothing is known and the previous column stays empty.
    auto other = openYear(db, year - 1);
    if (!other->open) return p;
    store::Db& prev = other->db;
    p.settings = typedSettings(prev, year - 1);
    std::string note;
    const std::optional<TaxScale> scale = scaleFor(year - 1, note);
    if (!scale) return p;
    // A filed tableau is preferred; otherwise it is computed from the books only at depth 0, so
    // the recursion goes back at most one year and the year before that is used only if filed.
    if (auto filed = filedFiscal(prev, year - 1)) {
        p.known = p.filed = true;
        p.shown = std::move(*filed);
    } else if (depth == 0) {
        FiscalTable t = fiscalOfYear(prev, year - 1, depth + 1);
        if (!t.outcome) return p;
        p.known = true;
        p.shown = t.shown;
    } else {
        return p;
    }
    // Its carried deficits are this year's, from year - k to year - 1; a table of another length lines up
    // on the latest years.
    std::string thisNote;
    // k is this year's number of deficit years, taken from the previous scale when this year has
    // none.
    const int k = scaleFor(year, thisNote).value_or(*scale).deficitYears;
    std::vector<std::int64_t> carried;
    for (int i = 0; i < scale->deficitYears; ++i)
        carried.push_back(amountOf(p.shown[kCarriedFirst + i]));
    // A longer previous list loses its oldest years and a shorter one gains zeros in front.
    // Example: five carried amounts with k 4 keep the last four; three with k 4 become 0 and the
    // three.
    while (int(carried.size()) > k)
        carried.erase(carried.begin());
    while (int(carried.size()) < k)
        carried.insert(carried.begin(), 0);
    p.carried = carried;
    return p;
}

// Recomputes a year's tableau 9 from its own figures and typed cells, without folios, and with its
// own previous year at the given depth.
FiscalTable fiscalOfYear(store::Db& db, int year, int depth) {
    const Books b = readBooks(db, year, false, {});
    const CellsByTable typed = byTable(store::liasseCells(db, year));
    const auto own = typed.find(liasseTab(LiasseKey::FiscalResult).name);
    return fiscalTable(b, own == typed.end() ? Cells{} : own->second, previousFiscal(db, year, depth));
}

// ---------------------------------------------------------------------------------------------
// The liasse as filed, against the liasse computed now.

// The cells that name a row (those not amounts): rows are matched on them.
std::string rowKey(const ui::GridRow& row, const std::vector<int>& amounts) {
    // Example: cells "Stocks", "12.00", "x" with amount column 1 give the key "Stocks|x|"; amounts
    // are left out so a row is matched whatever its figures.
    std::string key;
    for (std::size_t c = 0; c < row.cells.size(); ++c)
        if (std::find(amounts.begin(), amounts.end(), int(c)) == amounts.end())
            key += trimmed(row.cells[c]) + "|";
    return key;
}

// The non-blank non-amount cells joined by spaces, used to name a row in the difference lines.
std::string rowName(const ui::GridRow& row, const std::vector<int>& amounts) {
    std::string name;
    for (std::size_t c = 0; c < row.cells.size(); ++c)
        if (std::find(amounts.begin(), amounts.end(), int(c)) == amounts.end() &&
            !trimmed(row.cells[c]).empty())
            name += (name.empty() ? "" : " ") + trimmed(row.cells[c]);
    return name;
}

// Rebuilds the filed rows from the snapshot and compares them with the table computed now,
// matching rows on their rowKey.
LiasseTable filedTable(const LiasseTab& tab, const Cells& filed, const LiasseTable& now) {
    const int columns = int(tab.columns.size());
    int last = -1;
    for (const auto& [at, value] : filed)
        last = std::max(last, at.first);
    ui::GridRows rows;
    std::vector<ui::GridRow> filedRows;
    // Every row up to the last one filed is rebuilt, even when empty, so the filed layout keeps
    // its gaps.
    for (int r = 0; r <= last; ++r) {
        ui::GridRow row{std::vector<std::string>(std::size_t(columns))};
        for (int c = 0; c < columns; ++c)
            if (const std::string* v = cellAt(filed, r, c)) row.cells[std::size_t(c)] = *v;
        filedRows.push_back(row);
    }
    std::map<std::string, ui::GridRow> computed;
    // Only the computed data rows are keyed; when two rows share a key, emplace keeps the first.
    for (int r = 0; r < now.dataRows; ++r) {
        const ui::GridRow row = now.rows[std::size_t(r)];
        computed.emplace(rowKey(row, tab.amountColumns), row);
    }
    std::vector<std::string> d;
    std::set<std::string> seen;
    for (ui::GridRow& row : filedRows) {
        const std::string key = rowKey(row, tab.amountColumns);
        seen.insert(key);
        auto it = computed.find(key);
        // A filed row that still exists takes the current row's colours.
        if (it != computed.end()) {
            row.background = it->second.background;
            row.text = it->second.text;
        }
        // Rows whose naming cells are all blank (the key is only separators) are not compared.
        if (trimmed(key) == std::string(std::size_t(columns - tab.amountColumns.size()), '|')) continue;
        bool anyAmount = false;
        for (int c : tab.amountColumns)
            anyAmount = anyAmount || !trimmed(row.cell(std::size_t(c))).empty();
        // A filed row with an amount and no computed counterpart is reported as missing from
        // today's entries.
        if (it == computed.end()) {
            if (anyAmount)
                d.push_back("« " + rowName(row, tab.amountColumns) +
                            " » : absent des écritures d'aujourd'hui");
            continue;
        }
        // Each amount column is compared as text, and "rien" stands for an empty side.
        for (int c : tab.amountColumns) {
            const std::string was = trimmed(row.cell(std::size_t(c))),
                              now = trimmed(it->second.cell(std::size_t(c)));
            if (was != now)
                d.push_back("« " + rowName(row, tab.amountColumns) + " », " +
                            trimmed(tab.columns[std::size_t(c)].title) + " : " +
                            (now.empty() ? "rien" : now) + " aujourd'hui, " + (was.empty() ? "rien" : was) +
                            " déposé");
        }
    }
    // Computed rows that were never filed are reported only when one of their amounts is non-zero.
    for (const auto& [key, row] : computed)
        if (!seen.count(key)) {
            bool anyAmount = false;
            for (int c : tab.amountColumns)
                anyAmount = anyAmount || (!trimmed(row.cell(std::size_t(c))).empty() &&
                                          amountOf(row.cell(std::size_t(c))) != 0);
            if (anyAmount)
                d.push_back("« " + rowName(row, tab.amountColumns) + " » : ajouté depuis le dépôt");
        }
    // At most 20 filing differences are listed, followed by a count of the rest.
    constexpr std::size_t kShown = 20;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < d.size() && i < kShown; ++i)
        lines.push_back("Écart avec la liasse déposée : " + d[i]);
    if (d.size() > kShown)
        lines.push_back("Écart avec la liasse déposée : " + std::to_string(d.size() - kShown) +
                        " autres écarts");
    // The computed table's own checks follow the filing differences, and the filed rows are what
    // is shown; no typed cells are attached, so a filed table has nothing to edit.
    lines.insert(lines.end(), now.differences.begin(), now.differences.end());
    for (const ui::GridRow& row : filedRows)
        rows.push_back(row);
    return finish(rows, lines, columns);
}

// ---------------------------------------------------------------------------------------------

std::string folioRefusal(store::Db& db) {
    // Empty when the year is open to new folios; otherwise the closed-year refusal.
    if (const auto refusal = store::closedYearRefusal(db)) return *refusal;
    return {};
}

// The first sub-account in fpcd whose number starts with `start`, or nullopt when there is none;
// the range bound is built as in accountRanges.
std::optional<std::string> firstAccount(store::Db& db, const std::string& start) {
    std::string next = start;
    next.back() = char(next.back() + 1);
    std::optional<std::string> found;
    if (db.query(store::kTables,
                 "select numcpte from fpcd where numcpte>=? and numcpte<? order by numcpte limit 1",
                 {start, next}) &&
        db.next(store::kTables))
        found = db.text(store::kTables, 0);
    db.query(store::kTables, "select 1 where 0");
    return found;
}

// The entry of the IBS: the filed IBS once the liasse is filed, else the IBS as computed.
void proposeEntry(store::Db& db, Liasse& l, std::int64_t due) {
    // Only the gap between the IBS due and what 695 already holds is proposed; a gap of zero gives
    // neither an entry nor a refusal.
    const std::int64_t amount = store::subtract(due, l.ibsBooked);
    if (amount == 0) return;
    if (std::string refusal = folioRefusal(db); !refusal.empty()) {
        l.ibsEntryRefusal = refusal;
        return;
    }
    // The entry uses the smallest sub-accounts of 695 and 444.
    const auto charge = firstAccount(db, "695"), tax = firstAccount(db, "444");
    if (!charge || !tax) {
        l.ibsEntryRefusal = std::string("Aucun sous-compte ") + (!charge ? "695" : "444") +
                            " dans la table des sous-comptes : créez-le pour passer l'écriture de l'IBS.";
        return;
    }
    std::string journal;
    // Ordering by codejl<>'OD' puts the OD journal first when it exists; otherwise the journal
    // inserted first is used.
    if (db.query(store::kTables, "select codejl from fjl order by codejl<>'OD', rowid limit 1") &&
        db.next(store::kTables))
        journal = db.text(store::kTables, 0);
    db.query(store::kTables, "select 1 where 0");
    if (journal.empty()) {
        l.ibsEntryRefusal = "Aucun journal dans la table des journaux.";
        return;
    }
    const std::string date = "31/12/" + yearText(l.year);
    // The entry is dated 31/12 of the year, so a lock date on or after that day refuses it.
    if (const auto lock = store::lockDate(db); lock && lock->datenum >= store::dateToDatenum(date)) {
        l.ibsEntryRefusal = "La période est clôturée jusqu'au " + lock->date + " !";
        return;
    }
    // The amount keeps its sign; recordIbsEntry turns a negative amount into a reversed entry.
    l.ibsEntry = IbsEntry{
        date, journal, "IBS " + yearText(l.year), "IBS EXERCICE " + yearText(l.year), *charge, *tax, amount};
}

} // namespace

std::string liasseFiledText(int year) {
    return "La liasse fiscale " + yearText(year) + " est déposée : elle ne peut plus être modifiée.";
}

// Read-only books come first, then a filed liasse; nullopt means the liasse may still change.
std::optional<std::string> liasseLocked(store::Db& db) {
    if (db.isReadOnly(store::kEntries)) return std::string(store::kReadOnlyRefusal);
    const int year = store::exerciseYearOf(db);
    if (store::liasseFiledOn(db, year)) return liasseFiledText(year);
    return std::nullopt;
}

// The whole computation runs through store::allOrNothing with an empty optional as the alternative
// result.
std::optional<Liasse> computeLiasse(store::Db& db, const store::Progress& progress) {
    const int year = store::exerciseYearOf(db);
    return store::allOrNothing(
        db,
        [&]() -> std::optional<Liasse> {
            Liasse l;
            l.year = year;
            const Books b = readBooks(db, year, true, progress);
            const Checks checks = checksOf(b.figures);
            const CellsByTable typed = byTable(store::liasseCells(db, year));
            auto typedOf = [&](LiasseKey key) {
                auto it = typed.find(liasseTab(key).name);
                return it == typed.end() ? Cells{} : it->second;
            };
            // l.filedOn is set before the tables are built; the filed branch below reads it.
            l.filedOn = store::liasseFiledOn(db, year);
            // Editable cells are gathered per tab and attached only when the liasse is not filed.
            std::vector<std::vector<TypedCell>> typedCells(liasseTabs().size());
            for (const LiasseTab& tab : liasseTabs()) {
                const int i = tabIndex(tab.key);
                LiasseTable table;
                switch (tab.key) {
                case LiasseKey::Stocks:
                case LiasseKey::StoredOutput:
                case LiasseKey::Charges:
                case LiasseKey::OtherOperating:
                case LiasseKey::Provisions:
                    table = engineTable(tab.key, b, checks);
                    break;
                case LiasseKey::Depreciation: {
                    table = engineTable(tab.key, b, checks);
                    const Cells cells = typedOf(tab.key);
                    store::Sum fiscal, gap;
                    // The family rows run before kDepreciationTotal. For each, the booked
                    // depreciation in column 2 is proposed as the deductible amount, and the gap
                    // is what is not deductible.
                    for (int r = 0; r < rows::kDepreciationTotal; ++r) {
                        ui::GridRow row = table.rows[std::size_t(r)];
                        const std::int64_t booked = amountOf(row.cell(2));
                        // The booked amount is always passed as the proposal, so showTyped never
                        // returns nullopt here.
                        const std::int64_t deductible =
                            *showTyped(row, kFiscalDepreciationColumn,
                                       cellAt(cells, r, kFiscalDepreciationColumn), booked);
                        row.cells[kDepreciationGapColumn] = money(store::subtract(booked, deductible));
                        fiscal += deductible;
                        gap += store::subtract(booked, deductible);
                        table.rows.set(std::size_t(r), row);
                        typedCells[std::size_t(i)].push_back({r, kFiscalDepreciationColumn, r, Kind::Amount});
                    }
                    // The total row gets the sums of the deductible amounts and of the gaps.
                    ui::GridRow total = table.rows[rows::kDepreciationTotal];
                    total.cells[kFiscalDepreciationColumn] = money(fiscal.value());
                    total.cells[kDepreciationGapColumn] = money(gap.value());
                    table.rows.set(rows::kDepreciationTotal, total);
                    break;
                }
                case LiasseKey::Acquisitions:
                    table = acquisitionsTable(b, checks);
                    break;
                case LiasseKey::Disposals: {
                    Built built = disposalsTable(b, checks, typedOf(tab.key));
                    table = std::move(built.table);
                    typedCells[std::size_t(i)] = std::move(built.typed);
                    break;
                }
                case LiasseKey::ReceivableLosses:
                    // Receivable losses are checked against the third-party losses line of the
                    // provisions statement, run again here.
                    table = impairmentAccounts(tab.key, b, prefix("49"),
                                               run(*liasseStatement(LiasseKey::Provisions), b.figures)
                                                   .current[3][rows::kLossesThirdParties],
                                               "Pertes de valeur sur créances à la fin de l'exercice",
                                               "tableau 8, sur comptes de tiers");
                    break;
                case LiasseKey::ShareLosses:
                    table = impairmentAccounts(
                        tab.key, b, prefix("296", "297", "298"),
                        store::add(checks.fixedLosses.current[3][4], checks.fixedLosses.current[3][5]),
                        "Pertes de valeur sur actions et parts sociales à la fin de l'exercice",
                        "tableau des pertes de valeur sur immobilisations, participations et autres actifs "
                        "financiers");
                    break;
                case LiasseKey::FiscalResult: {
                    // Tableau 9 also gives the fiscal outcome and the IBS booked, which the IBS
                    // entry below reads.
                    FiscalTable f = fiscalTable(b, typedOf(tab.key), previousFiscal(db, year, 0));
                    table = std::move(f.built.table);
                    typedCells[std::size_t(i)] = std::move(f.built.typed);
                    l.fiscal = f.outcome;
                    l.ibsBooked = f.booked;
                    break;
                }
                case LiasseKey::Allocation:
                    table = allocationTable(b);
                    break;
                case LiasseKey::Subsidiaries:
                    table = subsidiariesTable(db, b);
                    break;
                case LiasseKey::Fees:
                    table = feesTable(b);
                    break;
                case LiasseKey::ProfessionalTax: {
                    Built built = professionalTaxTable(b, typedOf(tab.key));
                    table = std::move(built.table);
                    typedCells[std::size_t(i)] = std::move(built.typed);
                    break;
                }
                }
                l.tables.push_back(std::move(table));
            }
            // A filed liasse shows each tab as filed, compared with the one just computed.
            if (l.filedOn) {
                for (const LiasseTab& tab : liasseTabs()) {
                    const std::size_t i = std::size_t(tabIndex(tab.key));
                    auto it = typed.find(store::kFiledPrefix + tab.name);
                    l.tables[i] = filedTable(tab, it == typed.end() ? Cells{} : it->second, l.tables[i]);
                }
            } else {
                for (std::size_t i = 0; i < l.tables.size(); ++i)
                    l.tables[i].typed = typedCells[i];
            }
            // The IBS's entry: as filed once the liasse is filed.
            std::optional<std::int64_t> due;
            // Once filed, the IBS due is read from the filed tableau; a filed year whose tableau
            // cannot be read gets no entry proposal.
            if (l.filedOn) {
                if (auto filed = filedFiscal(db, year)) due = amountOf((*filed)[kTaxDue]);
            } else if (l.fiscal) {
                due = l.fiscal->taxDue;
            }
            if (due) proposeEntry(db, l, *due);
            return l;
        },
        std::optional<Liasse>{});
}

namespace {

// The name of a typed cell's row in a refusal: its folio in table 7, its caption elsewhere.
std::string placeOf(LiasseKey key, const ui::GridRow& row, int column) {
    // Names the place of a refused cell: the folio number in table 7, the row caption elsewhere,
    // with leading dots removed and the column title appended.
    const LiasseTab& tab = liasseTab(key);
    std::string where = key == LiasseKey::Disposals ? "Folio " + trimmed(row.cell(0)) : trimmed(row.cell(0));
    where.erase(0, where.find_first_not_of('.'));
    if (column < int(tab.columns.size())) where += ", " + trimmed(tab.columns[std::size_t(column)].title);
    return where;
}

} // namespace

// True when any editable cell reads differently, once trimmed, in the edited grid; cells on rows
// beyond the edited grid are ignored.
bool typedCellsChanged(const LiasseTable& table, const ui::GridRows& now) {
    return std::any_of(table.typed.begin(), table.typed.end(), [&](const TypedCell& c) {
        return std::size_t(c.row) < now.size() &&
               trimmed(now[std::size_t(c.row)].cell(std::size_t(c.column))) !=
                   trimmed(table.rows[std::size_t(c.row)].cell(std::size_t(c.column)));
    });
}

// Saves the edited cells of one tab and returns the liasse recomputed, or nullopt when refused or
// failed.
std::optional<Liasse> saveLiasseTable(store::Db& db, ui::Dialogs& dialogs, const Liasse& shown, LiasseKey key,
                                      const ui::GridRows& now) {
    // A refusal with empty text stops the save without a message.
    if (const auto refusal = liasseLocked(db)) {
        if (!refusal->empty()) dialogs.message("Erreur", *refusal);
        return std::nullopt;
    }
    const LiasseTab& tab = liasseTab(key);
    const LiasseTable& table = shown.tables.at(std::size_t(tabIndex(key)));
    // A change in db.failures() across the read is taken as a failed read, and nothing is saved.
    const std::uint64_t failures = db.failures();
    Cells cells = byTable(store::liasseCells(db, shown.year))[tab.name];
    if (db.failures() != failures) return std::nullopt;
    // Only cells whose trimmed text changed are touched; stored cells that no longer appear in the
    // table, such as those of vanished folios, stay as they are.
    for (const TypedCell& c : table.typed) {
        const ui::GridRow before = table.rows[std::size_t(c.row)];
        const std::string was = trimmed(before.cell(std::size_t(c.column)));
        const std::string typed = std::size_t(c.row) < now.size()
                                      ? trimmed(now[std::size_t(c.row)].cell(std::size_t(c.column)))
                                      : was;
        if (typed == was) continue;
        // Clearing a cell erases it, so its proposal shows again.
        if (typed.empty()) {
            cells.erase({c.stored, c.column});
            continue;
        }
        std::string value = typed;
        // Amounts must be valid with at most two decimals and are stored as integer centimes text,
        // the form showTyped parses.
        if (c.kind == CellKind::Amount) {
            if (!store::isValidAmount(typed) || store::hasMoreThanTwoDecimals(typed)) {
                dialogs.message("Erreur", "Montant incorrect ! " + placeOf(key, before, c.column) + " : « " +
                                              typed + " »");
                return std::nullopt;
            }
            // Example: "1 234,5" would be stored as "123450" if store::amountToCentimes accepts
            // that form.
            value = std::to_string(store::parseCentimes(store::amountToCentimes(typed)));
        } else if (c.kind == CellKind::Date && !isAcquisitionDate(typed, shown.year)) {
            dialogs.message("Erreur",
                            "Date incorrecte ! " + placeOf(key, before, c.column) + " : « " + typed + " »");
            return std::nullopt;
        }
        // Cells are keyed by their stored row, such as a folio or row id, not by grid row.
        cells[{c.stored, c.column}] = value;
    }
    std::vector<store::LiasseCell> list;
    for (const auto& [at, value] : cells)
        list.push_back({tab.name, at.first, at.second, value});
    bool filed = false;
    // The whole tab is rewritten; `filed` tells a refusal caused by a filing made in the meantime
    // from other failures.
    if (!store::saveLiasseCells(db, shown.year, tab.name, list, &filed)) {
        if (filed) dialogs.message("Erreur", liasseFiledText(shown.year));
        return std::nullopt;
    }
    return computeLiasse(db);
}

// Recomputes the liasse, asks for confirmation with No as the default, then keeps a snapshot of
// every tab.
std::optional<Liasse> markLiasseFiled(store::Db& db, ui::Dialogs& dialogs) {
    if (const auto refusal = liasseLocked(db)) {
        if (!refusal->empty()) dialogs.message("Erreur", *refusal);
        return std::nullopt;
    }
    const std::optional<Liasse> l = computeLiasse(db);
    if (!l) return std::nullopt;
    if (!dialogs.askYesNo("Confirmation",
                          "Marquer la liasse fiscale " + yearText(l->year) +
                              " déposée ? Ses tableaux seront gardés tels qu'ils sont aujourd'hui et "
                              "ne pourront plus être modifiés.",
                          ui::Answer::No))
        return std::nullopt;
    // Every non-empty cell of the data rows is kept under kFiledPrefix plus the tab's name, by
    // grid row and column; difference lines lie beyond dataRows and are not kept.
    std::vector<store::LiasseCell> filed;
    for (const LiasseTab& tab : liasseTabs()) {
        const LiasseTable& t = l->tables[std::size_t(tabIndex(tab.key))];
        for (int r = 0; r < t.dataRows; ++r) {
            const ui::GridRow row = t.rows[std::size_t(r)];
            for (std::size_t c = 0; c < row.cells.size(); ++c)
                if (!row.cells[c].empty())
                    filed.push_back({store::kFiledPrefix + tab.name, r, int(c), row.cells[c]});
        }
    }
    // The filing date is today; a failure with the year now filed means another filing came first.
    if (!store::fileLiasse(db, l->year, store::formatDate(store::today()), filed)) {
        if (store::liasseFiledOn(db, l->year)) dialogs.message("Erreur", liasseFiledText(l->year));
        return std::nullopt;
    }
    return computeLiasse(db);
}

std::optional<std::int64_t> recordIbsEntry(store::Db& db, ui::Dialogs& dialogs) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    const std::optional<Liasse> l = computeLiasse(db);
    if (!l) return std::nullopt;
    // Without an entry: no refusal means nothing is left to book, and a refusal is shown as an
    // error.
    if (!l->ibsEntry) {
        dialogs.message(l->ibsEntryRefusal.empty() ? "Information" : "Erreur",
                        l->ibsEntryRefusal.empty()
                            ? "L'IBS de l'exercice " + yearText(l->year) + " est comptabilisé."
                            : l->ibsEntryRefusal);
        return std::nullopt;
    }
    const IbsEntry& e = *l->ibsEntry;
    const std::int64_t folio = entries::nextFolioNumber(db);
    // A positive amount debits 695 and credits 444; a negative one reverses them. Example: due 1
    // 000, booked 1 200 give -200, so 444 is debited 200 and 695 credited 200.
    const std::int64_t amount = e.amount < 0 ? store::negate(e.amount) : e.amount;
    const std::string& debited = e.amount > 0 ? e.chargeAccount : e.taxAccount;
    const std::string& credited = e.amount > 0 ? e.taxAccount : e.chargeAccount;
    if (!dialogs.askYesNo("Confirmation",
                          "Passer le folio " + std::to_string(folio) + " de l'IBS " + yearText(l->year) +
                              " ?\n" + e.date + " " + e.journal + " « " + e.label + " » : " + debited +
                              " débit " + money(amount) + ", " + credited + " crédit " + money(amount),
                          ui::Answer::No))
        return std::nullopt;
    // One form for both lines, as the entries window keeps it: the second line goes to the folio the first
    // one opened.
    entries::EntryForm form;
    form.folio = std::to_string(folio);
    form.date = e.date;
    form.journalCode = e.journal;
    form.piece = e.piece;
    form.label = e.label;
    form.exercise = yearText(l->year);
    // The same form records both lines; only the account and one side change between them, and a
    // failed line stops without the second.
    for (const auto& [account, debit] : {std::pair{debited, true}, std::pair{credited, false}}) {
        form.account = account;
        (debit ? form.debit : form.credit) = store::centimesToAmount(std::to_string(amount));
        if (!entries::recordLine(db, dialogs, form)) return std::nullopt;
    }
    // The folio is read back from the form after both lines.
    return store::leadingInteger(form.folio);
}

// The three instalments payable in `year` come from the IBS due of year - 1, found in the books in
// use or in the sibling year's.
std::vector<IbsInstalment> ibsInstalments(store::Db& db, int year) {
    const int base = year - 1;
    std::vector<IbsInstalment> out;
    std::unique_ptr<OtherYear> other;
    store::Db* books = &db;
    // When the open exercise is not the base year, the base year's databases are opened, and an
    // unavailable base gives an empty schedule.
    if (store::exerciseYearOf(db) != base) {
        other = openYear(db, base);
        if (!other->open) return out;
        books = &other->db;
    }
    std::string note;
    const std::optional<TaxScale> scale = scaleFor(base, note);
    // The base year's scale gives the instalment share, and this year's scale gives the payment
    // periods.
    const std::optional<TaxScale> dates = scaleFor(year, note);
    if (!scale || !dates) return out;
    std::int64_t due = 0;
    bool provisional = false;
    const std::uint64_t failures = books->failures();
    // A filed IBS due is final; a computed one is marked provisional.
    if (auto filed = filedFiscal(*books, base)) {
        due = amountOf((*filed)[kTaxDue]);
    } else {
        const auto fiscal = store::allOrNothing(
            *books, [&] { return fiscalOfYear(*books, base, 0).outcome; }, std::optional<FiscalOutcome>{});
        if (!fiscal) return out;
        due = fiscal->taxDue;
        provisional = true;
    }
    // Any failure reported on the base year's books during the read gives an empty schedule.
    if (books->failures() != failures) return out;
    for (int i = 0; i < 3; ++i) {
        const auto& [from, to] = dates->instalments[std::size_t(i)];
        // Each instalment is the same share of the IBS due, dated within this year's periods.
        out.push_back({i + 1, dayText(from, year), dayText(to, year), percentOf(due, scale->instalmentPart),
                       base, provisional});
    }
    return out;
}

// The instalments whose period ends in `month` are added up; nullopt when there is no schedule, 0
// when none ends that month.
std::optional<long long> ibsInstalmentsDue(store::Db& db, int year, int month) {
    const std::vector<IbsInstalment> schedule = ibsInstalments(db, year);
    if (schedule.empty()) return std::nullopt;
    long long due = 0;
    for (const IbsInstalment& i : schedule)
        if (store::leadingInteger(i.to.substr(3, 2)) == month) due = store::add(due, i.amount);
    return due;
}

} // namespace declarations
