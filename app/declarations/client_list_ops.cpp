/*
 * Builds the yearly client statement (état 104) from the entries and checks it against the year's
 * G50 returns. computeClientList reads every line of fimp once, keeps only revenue, collected or
 * pending VAT, and 41 client lines, and groups them by folio and then by piece so that each piece
 * is read as one sale. Each sale's net and VAT go to its main client, or to cash sales when no
 * client account moves. clientListRows then turns the result into numbered client rows, a total,
 * and a reconciliation against the twelve monthly G50s. showClientList chains the two steps.
 */
#include "declarations/client_list_ops.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

#include <algorithm>

namespace declarations {

namespace {

// A line a sale is made of: its revenue, its VAT invoiced, its client.
struct SaleLine {
    std::string piece, account;
    long long debit = 0, credit = 0;
    enum class Part { Revenue, Vat, Client } part;
};

// A caption in the name's column; a total row (on its background) shows its zeros.
ui::GridRow captionRow(const std::string& caption, std::optional<ui::Rgb> background = std::nullopt,
                       long long net = 0, long long vat = 0) {
    std::vector<std::string> cells(clientListColumns().size());
    cells[kClientCaptionColumn] = caption;
    // A row counts as a total only by its background, so section captions in kSectionColour leave
    // zero amounts to amountOrBlank like plain captions.
    const bool total = background == kTotalColour;
    cells[6] = total ? store::formatCentimes(net) : amountOrBlank(net);
    cells[7] = total ? store::formatCentimes(vat) : amountOrBlank(vat);
    ui::GridRow row(std::move(cells));
    row.background = background;
    return row;
}

} // namespace

long long ClientList::clientsNet() const {
    store::Sum sum;
    for (const ClientSales& c : clients)
        sum += c.net;
    return sum;
}

long long ClientList::clientsVat() const {
    store::Sum sum;
    for (const ClientSales& c : clients)
        sum += c.vat;
    return sum;
}

// False both for an account missing from parties and for a party whose NIF is empty, so such
// clients are flagged the same way.
bool ClientList::hasNif(const std::string& account) const {
    const auto it = parties.find(account);
    return it != parties.end() && !it->second.nif.empty();
}

ClientList computeClientList(store::Db& db, const G50Settings& settings, int year) {
    ClientList list;
    list.year = year;
    list.parties = partiesOf(db, "41", "42");
    // Only the lines a sale is made of are kept: a year's other lines would cost memory for nothing.
    std::map<std::int64_t, std::vector<SaleLine>> folios;
    if (db.query(store::kEntries, "select folio, piece, numcpte, debit, credit from fimp"))
        while (db.next(store::kEntries)) {
            const std::string account = db.text(store::kEntries, 2);
            SaleLine::Part part;
            // The VAT rule is checked before the revenue rule and the 41 prefix, so an account
            // matching several is read as VAT. Deductible and other VAT kinds are skipped
            // outright.
            if (const VatAccount* v = vatAccountOf(settings, account)) {
                if (v->kind != VatKind::Collected && v->kind != VatKind::Pending) continue;
                part = SaleLine::Part::Vat;
            } else if (revenueRuleOf(settings, account)) {
                part = SaleLine::Part::Revenue;
            } else if (account.starts_with("41")) {
                part = SaleLine::Part::Client;
            } else {
                continue;
            }
            folios[db.integer(store::kEntries, 0)].push_back({store::trim(db.text(store::kEntries, 1)),
                                                              account, db.integer(store::kEntries, 3),
                                                              db.integer(store::kEntries, 4), part});
        }
    // Replaces the finished fimp query on kEntries with one that returns no row, before computeG50
    // below runs its own queries.
    db.query(store::kEntries, "select 1 where 0");

    std::map<std::string, ClientSales> byClient;
    store::Sum cashNet, cashVat;
    for (const auto& [folio, lines] : folios) {
        std::map<std::string, std::vector<const SaleLine*>> pieces;
        for (const SaleLine& l : lines)
            pieces[l.piece].push_back(&l);
        for (const auto& [piece, sale] : pieces) {
            store::Sum net, vat;
            std::map<std::string, store::Sum> owing; // debits less credits by client
            bool revenue = false;
            for (const SaleLine* l : sale) {
                // Each line is reduced to credit minus debit, so reversing lines within a piece
                // cancel out.
                const long long credit = store::subtract(l->credit, l->debit);
                switch (l->part) {
                case SaleLine::Part::Revenue:
                    revenue = true;
                    net += credit;
                    break;
                case SaleLine::Part::Vat:
                    vat += credit;
                    break;
                case SaleLine::Part::Client:
                    // Client balances are kept as debits less credits. An invoice with revenue
                    // credit 1 000.00, VAT credit 190.00 and 411A debit 1 190.00 gives net 100000,
                    // vat 19000 and owing[411A] 119000.
                    owing[l->account] += store::negate(credit);
                    break;
                }
            }
            // VAT moved or settled without a sale (from pending to collected, the liquidation) is no sale.
            if (!revenue) continue;
            if (owing.empty()) {
                cashNet += net;
                cashVat += vat;
                continue;
            }
            // The client it is invoiced to: the one whose account moves the most.
            const auto client =
                std::max_element(owing.begin(), owing.end(), [](const auto& a, const auto& b) {
                    return std::llabs(a.second.value()) < std::llabs(b.second.value());
                });
            ClientSales& c = byClient[client->first];
            c.account = client->first;
            c.net = store::add(c.net, net);
            c.vat = store::add(c.vat, vat);
        }
    }
    // byClient is ordered by account, so the list comes out in account order. A client whose sales
    // net to zero on both amounts, such as an invoice cancelled by a credit, is dropped.
    for (const auto& [account, c] : byClient)
        if (c.net || c.vat) list.clients.push_back(c);
    list.cashNet = cashNet;
    list.cashVat = cashVat;

    store::Sum declaredNet, declaredVat;
    // The declared side adds exempt and taxable turnover and the duties of each month's G50, from
    // 1 to 12.
    for (int month = 1; month <= 12; ++month) {
        const G50 g = computeG50(db, settings, year, month);
        for (const TurnoverFigures& f : g.turnover) {
            declaredNet += f.exempt;
            declaredNet += f.taxable;
        }
        declaredVat += g.duties;
    }
    list.declaredNet = declaredNet;
    list.declaredVat = declaredVat;
    return list;
}

const std::vector<G50Column>& clientListColumns() {
    // On paper, in millimetres of the page's 19 cm.
    static const std::vector<G50Column> columns = {
        {"N°", 30, false, 5},
        {"NIF", 132, false, 28},
        {"Article d'imposition", 115, false, 20},
        {"RC", 122, false, 26},
        {"Raison sociale", 240, false, 34},
        {"Adresse", 250, false, 34},
        {"Chiffre d'affaires HT", 140, true, 24},
        {"TVA facturée", 130, true, 20},
    };
    return columns;
}

std::string clientListTitle() {
    return "ÉTAT CLIENTS (ÉTAT 104)";
}

std::string clientListPeriodLine(int year) {
    return "Exercice " + std::to_string(year);
}

ui::GridRows clientListRows(const ClientList& list) {
    ui::GridRows rows;
    int number = 0, withoutNif = 0;
    for (const ClientSales& c : list.clients) {
        const auto party = list.parties.find(c.account);
        const Party who = party == list.parties.end() ? Party{} : party->second;
        ui::GridRow row({std::to_string(++number), who.nif, who.article, who.rc,
                         who.name.empty() ? c.account : who.name, who.address, amountOrBlank(c.net),
                         amountOrBlank(c.vat)});
        // The warning text applies to the whole client row, and the count feeds the « sans NIF »
        // caption below.
        if (!list.hasNif(c.account)) {
            row.text = kWarningText;
            ++withoutNif;
        }
        rows.push_back(row);
    }
    // The empty case still gets its « NÉANT » caption followed by a total row of zeros.
    if (list.clients.empty()) rows.push_back(captionRow("NÉANT : aucune vente à un client", kTotalColour));
    const long long net = list.clientsNet(), vat = list.clientsVat();
    rows.push_back(captionRow("Total des clients", kTotalColour, net, vat));
    if (withoutNif) {
        ui::GridRow row = captionRow("Clients sans NIF (en rouge) : " + std::to_string(withoutNif));
        row.text = kWarningText;
        rows.push_back(row);
    }

    rows.push_back(captionRow("RAPPROCHEMENT AVEC LES G50 DE L'EXERCICE", kSectionColour));
    rows.push_back(captionRow("Ventes aux clients de l'état", {}, net, vat));
    if (list.cashNet || list.cashVat)
        rows.push_back(captionRow("Ventes sans compte client (au comptant)", {}, list.cashNet, list.cashVat));
    // The gap is what the G50s declare minus the sales found here. Declared 500 000.00 against
    // clients 450 000.00 and cash 30 000.00 leaves 20 000.00, and the row is shown only when
    // either gap is non-zero.
    const long long gapNet = store::subtract(list.declaredNet, store::add(net, list.cashNet));
    const long long gapVat = store::subtract(list.declaredVat, store::add(vat, list.cashVat));
    if (gapNet || gapVat) {
        ui::GridRow row =
            captionRow("Écart : TVA due à l'encaissement et pas encore encaissée, avoirs, ventes "
                       "sans TVA non déclarées",
                       {}, gapNet, gapVat);
        row.text = kWarningText;
        rows.push_back(row);
    }
    rows.push_back(captionRow("Chiffre d'affaires (exonéré et imposable) et droits des G50 de l'exercice",
                              kTotalColour, list.declaredNet, list.declaredVat));
    return rows;
}

std::optional<ClientListView> showClientList(store::Db& db, const std::string& exercise) {
    // The year is the number that leads the exercise's name, so an exercise named « 2020 » gives
    // 2020.
    const int year = int(store::leadingInteger(exercise));
    const G50Settings settings = loadSettings(db);
    // The list and its rows are built inside store::allOrNothing, which returns the view.
    return store::allOrNothing<std::optional<ClientListView>>(db, [&]() -> std::optional<ClientListView> {
        ClientListView view{computeClientList(db, settings, year), {}};
        view.rows = clientListRows(view.list);
        return view;
    });
}

} // namespace declarations
