/*
 * Builds the suppliers' list of a period from the journal lines and lays it out as grid rows.
 * computeSupplierList() reads the period's lines once, totals every debit of the deductible VAT
 * accounts per kind, groups the lines by folio and then by piece, and hands each group to
 * invoiceOf(), which turns it into at most two invoice shares and adds their VAT to the identified
 * or unidentified totals. supplierListRows() groups the shares into sections and ends with the
 * reconciliation against the deducted totals. showSupplierList() checks the typed period, loads
 * the settings and runs both steps inside allOrNothing.
 */
#include "declarations/supplier_list_ops.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

#include <algorithm>
#include <tuple>

namespace declarations {

namespace {

// One journal line; datenum orders the lines and picks the invoice's first date.
struct Line {
    std::int64_t datenum = 0;
    std::string date, piece, account;
    long long debit = 0, credit = 0;
};

// The lines of a folio under one piece: an invoice when they credit a supplier.
void invoiceOf(const std::vector<const Line*>& lines, std::int64_t folio, const G50Settings& settings,
               SupplierList& list) {
    std::map<std::string, store::Sum> owed; // by 40x account: credits less debits
    store::Sum goodsNet, assetsNet, goodsVat, assetsVat;
    for (const Line* l : lines) {
        if (l->account.starts_with("40")) owed[l->account] += store::subtract(l->credit, l->debit);
        // VAT accounts are tested before classes 6 and 2, so a VAT line is never counted in a net
        // amount; only its debits count as VAT.
        if (const VatAccount* v = vatAccountOf(settings, l->account)) {
            if (v->kind == VatKind::GoodsServices) goodsVat += l->debit;
            if (v->kind == VatKind::FixedAssets) assetsVat += l->debit;
        } else if (l->account.starts_with("6")) {
            goodsNet += store::subtract(l->debit, l->credit);
        } else if (l->account.starts_with("2")) {
            assetsNet += store::subtract(l->debit, l->credit);
        }
    }
    // The supplier it is owed to: the one credited the most.
    const std::string* supplier = nullptr;
    long long total = 0;
    // The strict comparison keeps the first of equal balances in account order; when no 40x
    // account has a positive balance, as in a folio that pays a supplier, the piece is no invoice.
    for (const auto& [account, sum] : owed)
        if (sum.value() > total) {
            supplier = &account;
            total = sum.value();
        }
    if (!supplier) return;
    const bool assets = assetsNet.value() || assetsVat.value();
    const bool goods = goodsNet.value() || goodsVat.value();
    // The earliest line dates the invoice; on equal dates the first in reading order wins.
    const Line& first = **std::min_element(
        lines.begin(), lines.end(), [](const Line* a, const Line* b) { return a->datenum < b->datenum; });
    const bool identified = list.identified(*supplier);
    // Records one share and adds its VAT to its kind's identified or unidentified total, according
    // to the supplier.
    auto add = [&](bool fixedAssets, long long net, long long vat, long long shareTotal) {
        list.invoices.push_back(
            {first.date, first.piece, *supplier, first.datenum, folio, fixedAssets, net, vat, shareTotal});
        DeductedVat& kind = fixedAssets ? list.assets : list.goods;
        long long& sum = identified ? kind.identified : kind.unidentified;
        sum = store::add(sum, vat);
    };
    // An invoice of both kinds: the fixed assets' share is their amount with its VAT, the rest goes with
    // the goods and services.
    const long long assetsTotal = goods ? store::add(assetsNet, assetsVat) : total;
    if (assets) add(true, assetsNet, assetsVat, assetsTotal);
    if (goods) add(false, goodsNet, goodsVat, assets ? store::subtract(total, assetsTotal) : total);
}

// A caption in the name's column; a total row (on its background) shows its zeros.
ui::GridRow captionRow(const std::string& caption, std::optional<ui::Rgb> background = std::nullopt,
                       std::optional<long long> net = {}, std::optional<long long> vat = {},
                       std::optional<long long> total = {}) {
    // Amounts go in columns 7 to 9 (net, VAT, total). A zero shows only on a total row; elsewhere
    // it stays blank.
    std::vector<std::string> cells(supplierListColumns().size());
    cells[kSupplierCaptionColumn] = caption;
    const bool zeros = background == kTotalColour;
    std::size_t column = 7;
    for (const auto& amount : {net, vat, total}) {
        if (amount && (*amount || zeros)) cells[column] = store::formatCentimes(*amount);
        ++column;
    }
    ui::GridRow row(std::move(cells));
    row.background = background;
    return row;
}

bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

} // namespace

bool SupplierList::identified(const std::string& account) const {
    const auto it = suppliers.find(account);
    // An account absent from the suppliers, or with either identifier empty, counts as
    // unidentified.
    return it != suppliers.end() && !it->second.nif.empty() && !it->second.rc.empty();
}

SupplierList computeSupplierList(store::Db& db, const G50Settings& settings,
                                 const DeclarationPeriod& period) {
    SupplierList list;
    list.period = period;
    list.suppliers = partiesOf(db, "40", "41");
    std::map<std::int64_t, std::vector<Line>> folios;
    store::Sum goodsDeducted, assetsDeducted;
    // Every line dated from the period's first day to its last, both included. The columns are
    // read by index: 0 folio, 1 datenum, 2 date, 3 piece (trimmed), 4 account, 5 debit, 6 credit.
    if (db.query(store::kEntries,
                 "select folio, datenum, datefolio, piece, numcpte, debit, credit from fimp"
                 " where datenum between ? and ?",
                 {std::to_string(period.firstDay()), std::to_string(period.lastDay())}))
        while (db.next(store::kEntries)) {
            Line l{db.integer(store::kEntries, 1),           db.text(store::kEntries, 2),
                   store::trim(db.text(store::kEntries, 3)), db.text(store::kEntries, 4),
                   db.integer(store::kEntries, 5),           db.integer(store::kEntries, 6)};
            // The G50's deductions: every debit of the deductible accounts, with an invoice or not.
            if (const VatAccount* v = vatAccountOf(settings, l.account)) {
                if (v->kind == VatKind::GoodsServices) goodsDeducted += l.debit;
                if (v->kind == VatKind::FixedAssets) assetsDeducted += l.debit;
            }
            folios[db.integer(store::kEntries, 0)].push_back(std::move(l));
        }
    db.query(store::kEntries, "select 1 where 0");
    list.goods.deducted = goodsDeducted;
    list.assets.deducted = assetsDeducted;
    for (const auto& [folio, lines] : folios) {
        // A piece number groups lines only within its folio; the same number in another folio is
        // another invoice.
        std::map<std::string, std::vector<const Line*>> pieces;
        for (const Line& l : lines)
            pieces[l.piece].push_back(&l);
        for (const auto& [piece, pieceLines] : pieces)
            invoiceOf(pieceLines, folio, settings, list);
    }
    // Stable, so an invoice's assets share stays before its goods share; pieces compare as text.
    std::stable_sort(list.invoices.begin(), list.invoices.end(), [](const auto& a, const auto& b) {
        return std::tie(a.datenum, a.folio, a.piece) < std::tie(b.datenum, b.folio, b.piece);
    });
    return list;
}

const std::vector<G50Column>& supplierListColumns() {
    // On paper (in millimetres of the page's 19 cm) the dates and identifiers keep their room; the names
    // take what the amounts leave.
    static const std::vector<G50Column> columns = {
        {"N°", 30, false, 5},           {"Date", 82, false, 18},       {"N° facture", 62, false, 11},
        {"NIF", 132, false, 27},        {"RC", 122, false, 26},        {"Raison sociale", 170, false, 26},
        {"Adresse", 150, false, 22},    {"Montant HT", 110, true, 19}, {"TVA", 100, true, 17},
        {"Montant TTC", 110, true, 19},
    };
    return columns;
}

std::string supplierListTitle() {
    return "ÉTAT DES FOURNISSEURS";
}

ui::GridRows supplierListRows(const SupplierList& list) {
    ui::GridRows rows;
    struct Section {
        const char* title;
        const char* total;
        bool apart, fixedAssets;
    };
    const Section sections[] = {
        {"ACHATS ET SERVICES", "Total achats et services", false, false},
        {"INVESTISSEMENTS", "Total investissements", false, true},
        {"FOURNISSEURS SANS NIF OU SANS RC (TVA NON DÉDUCTIBLE)", "Total fournisseurs sans NIF ou sans RC",
         true, false},
    };
    // Unidentified suppliers go to the third section whatever their kind; the others split on
    // fixedAssets.
    for (const Section& s : sections) {
        store::Sum net, vat, total;
        int number = 0;
        for (const SupplierInvoice& i : list.invoices) {
            const bool apart = !list.identified(i.account);
            if (apart != s.apart || (!apart && i.fixedAssets != s.fixedAssets)) continue;
            // A section's caption is written before its first invoice, so an empty section has
            // neither caption nor total.
            if (!number) rows.push_back(captionRow(s.title, kSectionColour));
            const auto party = list.suppliers.find(i.account);
            // An account unknown to the suppliers gets blank identifiers and its account number as
            // the name.
            const Party who = party == list.suppliers.end() ? Party{} : party->second;
            ui::GridRow row({std::to_string(++number), i.date, i.piece, who.nif, who.rc,
                             who.name.empty() ? i.account : who.name, who.address, amountOrBlank(i.net),
                             amountOrBlank(i.vat), amountOrBlank(i.total)});
            // The warning text colour marks each row and total of suppliers without NIF or RC.
            if (apart) row.text = kWarningText;
            rows.push_back(row);
            net += i.net;
            vat += i.vat;
            total += i.total;
        }
        if (!number) continue;
        ui::GridRow sum = captionRow(s.total, kTotalColour, net, vat, total);
        if (s.apart) sum.text = kWarningText;
        rows.push_back(sum);
    }
    if (list.invoices.empty())
        rows.push_back(captionRow("NÉANT : aucune facture de fournisseur", kTotalColour));

    rows.push_back(captionRow(list.period.quarter() ? "RAPPROCHEMENT AVEC LES G50 DU TRIMESTRE"
                                                    : "RAPPROCHEMENT AVEC LE G50 DU MOIS",
                              kSectionColour));
    struct Kind {
        const DeductedVat& vat;
        const char *name, *box;
    };
    // For each kind: the identified VAT, then the unidentified VAT and the VAT without invoice
    // when not zero, then the box. Deducted 10,000, identified 7,000 and unidentified 1,000 give
    // 2,000 without invoice.
    for (const Kind& k :
         {Kind{list.goods, "Achats et services", "E3B92 : TVA sur biens et services (art. 29)"},
          Kind{list.assets, "Investissements", "E3B93 : TVA sur biens amortissables (art. 38)"}}) {
        rows.push_back(captionRow(std::string(k.name) + " : TVA des factures de fournisseurs identifiés", {},
                                  {}, k.vat.identified));
        if (k.vat.unidentified) {
            ui::GridRow row =
                captionRow(std::string(k.name) + " : TVA des factures de fournisseurs sans NIF ou "
                                                 "sans RC",
                           {}, {}, k.vat.unidentified);
            row.text = kWarningText;
            rows.push_back(row);
        }
        if (k.vat.withoutInvoice())
            rows.push_back(captionRow(
                std::string(k.name) + " : TVA déduite sans facture de fournisseur (achats au comptant, TVA "
                                      "payée en douane)",
                {}, {}, k.vat.withoutInvoice()));
        rows.push_back(captionRow(k.box, kTotalColour, {}, k.vat.deducted));
    }
    return rows;
}

std::optional<SupplierListView> showSupplierList(store::Db& db, ui::Dialogs& dialogs,
                                                 const std::string& exercise, const std::string& text) {
    // The exercise's leading year is the default for the period and is quoted in the refusal.
    const int year = int(store::leadingInteger(exercise));
    const auto period = periodOf(text, year);
    if (!period) {
        refuse(dialogs, "Période incorrecte ! (mm/" + std::to_string(year) + " pour un mois, T1/" +
                            std::to_string(year) + " à T4/" + std::to_string(year) + " pour un trimestre)");
        return std::nullopt;
    }
    const G50Settings settings = loadSettings(db);
    // The list and its rows are both built inside allOrNothing on the database.
    return store::allOrNothing<std::optional<SupplierListView>>(db, [&]() -> std::optional<SupplierListView> {
        SupplierListView view{computeSupplierList(db, settings, *period), {}};
        view.rows = supplierListRows(view.list);
        return view;
    });
}

} // namespace declarations
