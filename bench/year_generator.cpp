/*
 * Builds one reproducible synthetic accounting year and writes it out. generateYear seeds a
 * splitmix64 Random, takes either a chart generated from weighted groups or the fixed demo chart,
 * and sets opening balances. It then drives a Builder day by day through ordinary operations,
 * busy-bank operations, month ends and, for the demo, six yearly operations. Each step appends a
 * folio whose debits equal its credits and updates running balances and open invoices.
 * writeExercise copies a template folder and fills table.db, the chained trail and the entries in
 * imp.db, plus the demo's annex cells in bil.db; appendEntries adds the entries to an existing
 * folder, and writeLedgerJournal writes the same year as plain text.
 */
#include "year_generator.h"

#include "files/copy_folder.h"
#include "store/company.h"
#include "store/dates.h"
#include "store/db.h"
#include "store/exercise.h"
#include "store/page_check.h"
#include "store/trail.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <numeric>

namespace yeargen {

namespace {

// Every amount in this file is an int64 count of centimes, so 1 500 DA is stored as 150000.
constexpr std::int64_t kUnit = 100; // centimes per dinar

// splitmix64: small, fast, and the same sequence on every platform for a seed.
class Random {
  public:
    // The whole year depends on this one stream: any change in the number or order of draws
    // changes every later account, amount and date.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Each call moves the state on by a fixed step and mixes it, so the same seed always gives the
    // same sequence of values.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // lo..hi, both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        // The width hi - lo + 1 bounds the modulo, so between(0, 99) yields 0 to 99 inclusive.
        return lo + std::int64_t(next() % std::uint64_t(hi - lo + 1));
    }
    // Yields 0 to size - 1; used for weighted choices and to pick an element of a list.
    int index(std::size_t size) { return int(next() % size); }
    // An amount of whole dinars lo..hi with random centimes.
    std::int64_t amount(std::int64_t loDinars, std::int64_t hiDinars) {
        // amount(10, 50000) gives 10 to 50 000 dinars times kUnit plus 0 to 99 centimes, that is
        // 1000 to 5000099 centimes.
        return between(loDinars, hiDinars) * kUnit + between(0, 99);
    }

  private:
    // Advanced by every draw and shared by all users of the same Random object.
    std::uint64_t state_;
};

// Integer division truncates toward zero: percent(999, 19) is 18981 / 100 = 189 centimes.
std::int64_t percent(std::int64_t amount, int rate) {
    return amount * rate / 100;
}

// ---------------------------------------------------------------------------------------------
// Charts

struct Group {
    // Every sub-account made from the group gets this role; Builder finds accounts by role, never
    // by number.
    Role role;
    // Padded on the right with a zero-filled counter up to six digits.
    const char* prefix;
    const char* title;
    int weight; // share of the sub-accounts of a generated chart
};

// Sub-account groups of a generated chart, in number order.
constexpr Group kGroups[] = {
    {Role::Capital, "101", "Capital émis", 1},
    {Role::Reserves, "106", "Réserves", 4},
    {Role::Loan, "164", "Emprunts auprès des établissements de crédit", 5},
    {Role::FixedAsset, "213", "Constructions", 20},
    {Role::FixedAsset, "215", "Installations techniques, matériel et outillage", 40},
    {Role::FixedAsset, "2182", "Matériel de transport", 15},
    {Role::FixedAsset, "2183", "Matériel de bureau et matériel informatique", 15},
    {Role::Depreciation, "2813", "Amortissement des constructions", 20},
    {Role::Depreciation, "2815", "Amortissement des installations techniques", 40},
    {Role::Depreciation, "2818", "Amortissement des autres immobilisations corporelles", 30},
    {Role::Stock, "300", "Stocks de marchandises", 30},
    {Role::Supplier, "401", "Fournisseur", 500},
    {Role::Customer, "411", "Client", 600},
    {Role::Staff, "421", "Personnel - Rémunérations dues", 150},
    {Role::SocialBody, "431", "Sécurité sociale", 5},
    {Role::VatDeductible, "4456", "TVA déductible", 5},
    {Role::VatCollected, "4457", "TVA collectée", 5},
    {Role::Bank, "512", "Banque", 20},
    {Role::Cash, "531", "Caisse", 10},
    {Role::Purchase, "600", "Achats de marchandises vendues", 100},
    {Role::Purchase, "601", "Matières premières", 50},
    {Role::Service, "613", "Locations", 30},
    {Role::Service, "615", "Entretien, réparations et maintenance", 30},
    {Role::Service, "622", "Honoraires", 40},
    {Role::Service, "624", "Transports de biens", 40},
    {Role::Service, "626", "Frais postaux et de télécommunications", 30},
    {Role::StaffCost, "631", "Rémunérations du personnel", 30},
    {Role::SocialCharge, "635", "Cotisations aux organismes sociaux", 10},
    {Role::DepreciationCharge, "681", "Dotations aux amortissements", 10},
    {Role::Sales, "700", "Ventes de marchandises", 100},
    {Role::ServicesSold, "706", "Prestations de services", 40},
};

// Gives each group a share of `size` proportional to its weight, then names the accounts. The
// weights add up to 2025, so with size 2000 the customers get 600 * 2000 / 2025 = 592 before the
// rounding adjustment, and the capital gets 0, which is raised to 1.
std::vector<Account> generatedChart(int size) {
    int totalWeight = 0;
    for (const Group& g : kGroups)
        totalWeight += g.weight;
    std::vector<int> counts;
    int sum = 0;
    for (const Group& g : kGroups) {
        // Floor of the proportional share, but at least one account per group, so every role of
        // kGroups is present in the chart.
        counts.push_back(std::max(1, g.weight * size / totalWeight));
        sum += counts.back();
    }
    // Customers absorb the rounding so that the chart has exactly `size` sub-accounts.
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (kGroups[i].role == Role::Customer) counts[i] = std::max(1, counts[i] + size - sum);

    std::vector<Account> accounts;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const Group& g = kGroups[i];
        const std::string prefix = g.prefix;
        // Number of digits left for the counter: three for "411", two for "2182".
        const int digits = 6 - int(prefix.size());
        for (int n = 0; n < counts[i]; ++n) {
            // A group with a single account takes counter 0, so "101" becomes "101000". Larger
            // groups count from 1, so the customers become "411001", "411002", and so on.
            std::string suffix = std::to_string(n + (counts[i] > 1 ? 1 : 0));
            // Zero-pads the counter on the left to the remaining width; a counter already as wide
            // is left as it is.
            suffix.insert(0, std::size_t(std::max(0, digits - int(suffix.size()))), '0');
            std::string title = g.title;
            // Titles are numbered only when the group has several accounts, matching the numbering
            // of the account numbers.
            if (counts[i] > 1) title += " " + std::to_string(n + 1);
            accounts.push_back({prefix + suffix, title, g.role});
        }
    }
    return accounts;
}

// A small company's chart: what a newcomer expects to find in a trading and services firm.
std::vector<Account> demoChart() {
    // Builder relies on this order: fixed assets and their depreciation accounts pair up by
    // position, yearly() uses the second pair and the last fixed asset, and receipts go to the
    // first bank.
    return {
        {"101000", "Capital social", Role::Capital},
        {"103000", "Primes d'émission", Role::SharePremium},
        {"106000", "Réserves légales", Role::Reserves},
        {"158000", "Autres provisions pour charges", Role::Provision},
        {"164000", "Emprunt bancaire d'équipement", Role::Loan},
        {"213000", "Bâtiments commerciaux", Role::FixedAsset},
        {"215000", "Matériel et outillage", Role::FixedAsset},
        {"218200", "Matériel de transport", Role::FixedAsset},
        {"218300", "Matériel de bureau et informatique", Role::FixedAsset},
        {"261000", "Titres de filiales", Role::Participation},
        {"281300", "Amortissement des bâtiments", Role::Depreciation},
        {"281500", "Amortissement du matériel et outillage", Role::Depreciation},
        {"281820", "Amortissement du matériel de transport", Role::Depreciation},
        {"281830", "Amortissement du matériel de bureau", Role::Depreciation},
        {"291500", "Pertes de valeur sur matériel et outillage", Role::AssetImpairment},
        {"300000", "Stock de marchandises", Role::Stock},
        {"310000", "Stock de matières premières", Role::Stock},
        {"401001", "SARL NOUR DISTRIBUTION", Role::Supplier},
        {"401002", "EURL TASSILI FOURNITURES", Role::Supplier},
        {"401003", "SARL EL BAHDJA EMBALLAGES", Role::Supplier},
        {"401004", "ETS HODNA MATERIAUX", Role::Supplier},
        {"401005", "SNC CHELIFF TRANSPORT", Role::Supplier},
        {"401006", "EURL DJURDJURA BUREAUTIQUE", Role::Supplier},
        {"401007", "SARL OASIS ENERGIE", Role::Supplier},
        {"401008", "ETS SEYBOUSE SERVICES", Role::Supplier},
        {"401009", "SARL AURES PIECES", Role::Supplier},
        {"401010", "EURL ZIBAN AGRO", Role::Supplier},
        {"411001", "SARL IBN BADIS COMMERCE", Role::Customer},
        {"411002", "EURL MEDITERRANEE NEGOCE", Role::Customer},
        {"411003", "SPA HAUTS PLATEAUX INDUSTRIE", Role::Customer},
        {"411004", "ETS KABYLIE MATERIAUX", Role::Customer},
        {"411005", "SARL SAHARA LOGISTIQUE", Role::Customer},
        {"411006", "EURL TLEMCEN TEXTILES", Role::Customer},
        {"411007", "SARL CONSTANTINE BATIMENT", Role::Customer},
        {"411008", "ETS ORAN EQUIPEMENT", Role::Customer},
        {"411009", "SARL ANNABA SERVICES", Role::Customer},
        {"411010", "EURL BLIDA AGRUMES", Role::Customer},
        {"411011", "SARL SETIF DISTRIBUTION", Role::Customer},
        {"411012", "ETS BEJAIA MARINE", Role::Customer},
        {"421000", "Personnel, rémunérations dues", Role::Staff},
        {"431000", "Organismes sociaux (CNAS)", Role::SocialBody},
        {"456100", "Associés, apports en société", Role::PartnersCapital},
        {"445620", "TVA sur immobilisations", Role::VatOnAssets},
        {"445660", "TVA sur autres biens et services", Role::VatDeductible},
        {"445710", "TVA collectée 19 %", Role::VatCollected},
        {"445711", "TVA collectée 9 %", Role::VatCollectedReduced},
        {"491000", "Pertes de valeur sur comptes clients", Role::CustomerImpairment},
        {"512001", "Banque agence 177", Role::Bank},
        {"512002", "Banque agence 021", Role::Bank},
        {"531000", "Caisse principale", Role::Cash},
        {"600000", "Achats de marchandises vendues", Role::Purchase},
        {"601000", "Matières premières", Role::Purchase},
        {"602000", "Autres approvisionnements", Role::Purchase},
        {"607000", "Fournitures non stockées", Role::Service},
        {"613000", "Locations", Role::Service},
        {"615000", "Entretien, réparations et maintenance", Role::Service},
        {"616000", "Primes d'assurances", Role::Service},
        {"622000", "Honoraires", Role::Fees},
        {"624000", "Transports de biens", Role::Service},
        {"626000", "Frais postaux et de télécommunications", Role::Service},
        {"627000", "Services bancaires", Role::Service},
        {"631000", "Rémunérations du personnel", Role::StaffCost},
        {"635000", "Cotisations aux organismes sociaux", Role::SocialCharge},
        {"681000", "Dotations aux amortissements", Role::DepreciationCharge},
        {"685400", "Dotations aux pertes de valeur sur créances", Role::ImpairmentCharge},
        {"700000", "Ventes de marchandises", Role::Sales},
        {"701000", "Ventes de produits finis", Role::Sales},
        {"706000", "Prestations de services", Role::ServicesSold},
        {"708000", "Produits des activités annexes", Role::ServicesSold},
        {"752000", "Plus-values sur sorties d'immobilisations", Role::DisposalGain},
    };
}

// Opening balances: assets on the debit side, liabilities on the credit side, and the capital
// takes the difference so that the opening balances balance with a positive equity.
void setOpeningBalances(std::vector<Account>& accounts, Random& random, bool large) {
    // Draws one random amount per account with a balance role, in chart order, so the chart's
    // order fixes the random stream. Roles not listed open at zero.
    std::int64_t debit = 0;
    std::int64_t credit = 0;
    // Index of the first Capital account, or -1 while none has been seen.
    int capital = -1;
    std::vector<std::int64_t> assets; // the demo's gross values, in the order of their depreciation
    // Next entry of `assets` to pair with a depreciation account; the pairing follows chart order.
    std::size_t depreciations = 0;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        Account& a = accounts[i];
        switch (a.role) {
        case Role::FixedAsset:
            // Gross value between 4 and 25 million dinars.
            a.openingDebit = random.amount(4000000, 25000000);
            assets.push_back(a.openingDebit);
            break;
        case Role::Depreciation:
            // The demo's accumulated depreciation is a part of its asset's gross value.
            if (!large && depreciations < assets.size())
                a.openingCredit = percent(assets[depreciations++], int(random.between(10, 40)));
            else
                a.openingCredit = random.amount(800000, 4000000);
            break;
        case Role::Stock:
            a.openingDebit = random.amount(1500000, 5000000);
            break;
        case Role::Customer:
            a.openingDebit = random.amount(50000, 1500000);
            break;
        case Role::Bank:
            a.openingDebit = random.amount(2000000, 6000000);
            break;
        case Role::Cash:
            a.openingDebit = random.amount(100000, 400000);
            break;
        case Role::Supplier:
            a.openingCredit = random.amount(50000, 1000000);
            break;
        case Role::Loan:
            a.openingCredit = random.amount(3000000, 6000000);
            break;
        case Role::Reserves:
            a.openingCredit = random.amount(500000, 3000000);
            break;
        case Role::VatCollected:
            a.openingCredit = random.amount(100000, 400000);
            break;
        case Role::SocialBody:
            a.openingCredit = random.amount(80000, 250000);
            break;
        case Role::Participation:
            // A fixed 3 000 000 DA holding, so the annex's book value of the subsidiary is a round
            // figure.
            a.openingDebit = 3000000 * kUnit;
            break;
        case Role::Capital:
            // Only the first Capital account takes the balancing difference.
            if (capital < 0) capital = int(i);
            break;
        default:
            break;
        }
        // Running totals of both sides; they decide which side of the capital balances the chart.
        debit += a.openingDebit;
        credit += a.openingCredit;
    }
    // Without a Capital account the openings are left as drawn, and debits and credits may differ.
    if (capital < 0) return;
    // The capital takes whatever the other openings leave: with debits of 100 and credits of 60 it
    // gets a credit of 40; with credits above debits it gets a debit instead.
    if (debit >= credit)
        accounts[std::size_t(capital)].openingCredit = debit - credit;
    else
        accounts[std::size_t(capital)].openingDebit = credit - debit;
    // The demo's capital in whole thousands of shares of 1 000 DA; the rest with the reserves.
    Account& c = accounts[std::size_t(capital)];
    // Only the first Reserves account receives the rounding remainder; the loop stops after it.
    for (Account& a : accounts)
        if (!large && a.role == Role::Reserves && c.openingCredit > 0) {
            // A remainder below one million dinars (1e8 centimes): a capital of 23 456 789.12 DA
            // keeps 23 000 000 DA, so 23 000 shares of 1 000 DA, and 456 789.12 DA goes to the
            // reserves.
            const std::int64_t rest = c.openingCredit % (1000000 * kUnit);
            c.openingCredit -= rest;
            // The amount only moves within the credit side, so the openings still balance.
            a.openingCredit += rest;
            break;
        }
}

// ---------------------------------------------------------------------------------------------
// Folios

enum class Kind { Purchases, Sales, Bank, Cash, Payroll, Assets, Misc };

// Indexed by month - 1 for the French labels of the month-end folios.
const char* const kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                               "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// Turns operations into folios on the Year it was given. It keeps each account's signed running
// balance, an index of accounts by role, a piece counter per journal, and each client's and
// supplier's unpaid invoices, oldest first. Each folio goes through folio(), which updates all of
// these, so later choices see earlier ones.
class Builder {
  public:
    // `items` maps an account number to its opening invoices, each signed like a balance (debit
    // positive); when it is given, it replaces the opening balances of clients and suppliers.
    Builder(Year& year, bool large, Random& random,
            const std::map<std::string, std::vector<std::int64_t>>& items)
        : year_(year), large_(large), random_(random) {
        balance_.resize(year.accounts.size());
        for (std::size_t i = 0; i < year.accounts.size(); ++i) {
            const Account& a = year.accounts[i];
            // Signed balance: debit minus credit, so a supplier owed 500 DA starts at -50000.
            balance_[i] = a.openingDebit - a.openingCredit;
            // Indexes follow chart order, so front(), back() and [1] below refer to chart
            // positions.
            byRole_[a.role].push_back(int(i));
            const int sense = owedSense(int(i));
            if (sense == 0) continue;
            // What the client or supplier owes at the start, item by item, in the sense of what is owed.
            if (const auto it = items.find(a.number); it != items.end()) {
                // The carried items replace the opening balance: their sum becomes the account's
                // balance.
                balance_[i] = 0;
                for (std::int64_t item : it->second) {
                    balance_[i] += item;
                    // Only items in the owed sense become open invoices; an item on the other side
                    // changes the balance but cannot be paid off.
                    if (sense * item > 0) open_[int(i)].push_back(sense * item);
                }
            } else if (!items.empty()) {
                balance_[i] = 0; // carried items given: an account without any owes nothing
            } else if (sense * balance_[i] > 0) {
                // Without carried items, a positive owed balance becomes one open invoice: a
                // supplier at -50000 gives an invoice of 50000.
                open_[int(i)].push_back(sense * balance_[i]);
            }
        }
    }

    // One operation of an ordinary day, chosen by weight; falls back to a sale when the chosen
    // operation has nothing to settle.
    void ordinary(const store::Date& date) {
        struct Choice {
            int weight;
            bool (Builder::*make)(const store::Date&);
        };
        static constexpr Choice choices[] = {
            {18, &Builder::sale},        {16, &Builder::saleTwoLines}, {6, &Builder::cashSale},
            {12, &Builder::purchase},    {12, &Builder::purchaseTwo},  {8, &Builder::service},
            {10, &Builder::serviceTwo},  {18, &Builder::receipt},      {14, &Builder::supplierPayment},
            {2, &Builder::cashTransfer}, {1, &Builder::assetPurchase},
        };
        // The weights add up to 117; a draw of 20 is past sale's 18, and the remaining 2 falls
        // inside saleTwoLines' 16.
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        int pick = random_.index(std::size_t(total));
        for (const Choice& c : choices) {
            if (pick < c.weight) {
                // An operation returns false when nothing can be settled or paid; a plain sale
                // takes its place, so every call adds at least one folio.
                if (!(this->*c.make)(date)) sale(date);
                return;
            }
            pick -= c.weight;
        }
    }

    // One operation of the busy bank account: a customer's payment in or a payment to a supplier.
    void busyBankOperation(const store::Date& date, int bank) {
        // From 10 to 50 000 dinars, in or out with even odds.
        const std::int64_t amount = random_.amount(10, 50000);
        const bool in = random_.index(2) == 0;
        // A chart without customers or suppliers gives -1, and nothing is written.
        const int other = pick(in ? Role::Customer : Role::Supplier);
        if (other < 0) return;
        folio(date, Kind::Bank,
              (in ? "Encaissement " : "Paiement ") + year_.accounts[std::size_t(other)].number,
              in ? std::vector<Line>{{bank, amount, 0}, {other, 0, amount}}
                 : std::vector<Line>{{other, amount, 0}, {bank, 0, amount}});
    }
    // What every month end brings: payroll, its payment, social charges, depreciation, a loan repayment.
    void monthEnd(const store::Date& date) {
        // Runs at the end of each month up to the last day, and once more for each month end not
        // yet reached after the ordinary days.
        const std::string month = kMonths[date.month - 1];
        if (has(Role::StaffCost) && has(Role::Staff) && has(Role::SocialBody)) {
            const std::int64_t gross = random_.amount(large_ ? 200000 : 900000, large_ ? 600000 : 1100000);
            // Employee share 9 % and employer share 26 % of the gross. For a gross of 1 000 000
            // DA: 631 debit 1 000 000, 635 debit 260 000, 421 credit 910 000, 431 credit 350 000,
            // so both sides come to 1 260 000.
            const std::int64_t employee = percent(gross, 9);
            const std::int64_t employer = percent(gross, 26);
            const int staff = pick(Role::Staff);
            const int social = pick(Role::SocialBody);
            folio(date, Kind::Payroll, "Salaires " + month,
                  {{pick(Role::StaffCost), gross, 0},
                   {pick(Role::SocialCharge), employer, 0},
                   {staff, 0, gross - employee},
                   {social, 0, employee + employer}});
            // Net pay and the social charges are paid the same day from a random bank, without
            // checking its balance.
            if (const int bank = pick(Role::Bank); bank >= 0) {
                folio(date, Kind::Bank, "Virement salaires " + month,
                      {{staff, gross - employee, 0}, {bank, 0, gross - employee}});
                folio(date, Kind::Bank, "Cotisations sociales " + month,
                      {{social, employee + employer, 0}, {bank, 0, employee + employer}});
            }
        }
        // The demo computes depreciation from each asset's rate; the generated chart books random
        // amounts on up to three accounts.
        if (has(Role::DepreciationCharge) && has(Role::Depreciation) && !large_) {
            demoDepreciation(date, month);
        } else if (has(Role::DepreciationCharge) && has(Role::Depreciation)) {
            std::vector<Line> lines;
            std::int64_t total = 0;
            const auto& depreciations = byRole_[Role::Depreciation];
            // Up to three consecutive depreciation accounts, starting at a random one and wrapping
            // past the end of the list.
            const std::size_t count = std::min<std::size_t>(3, depreciations.size());
            const int first = random_.index(depreciations.size());
            for (std::size_t k = 0; k < count; ++k) {
                const std::int64_t amount = random_.amount(60000, 180000);
                lines.push_back({depreciations[(std::size_t(first) + k) % depreciations.size()], 0, amount});
                total += amount;
            }
            // The charge line goes first and carries the total of the credits.
            lines.insert(lines.begin(), {pick(Role::DepreciationCharge), total, 0});
            folio(date, Kind::Assets, "Dotation amortissements " + month, std::move(lines));
        }
        // VAT return: collected VAT less deductible VAT, the rest paid from the bank.
        if (const int collected = pickOpen(Role::VatCollected, false),
            deductible = pickOpen(Role::VatDeductible, true);
            collected >= 0 && deductible >= 0) {
            // Collected VAT has a credit balance, so its negation is what is owed; pickOpen
            // guarantees that it is positive.
            std::int64_t due = -balance_[std::size_t(collected)];
            std::vector<Line> lines{{collected, due, 0}};
            // The demo's other VAT accounts settle with the rest: its 9 % collected, its VAT on assets.
            for (int a :
                 has(Role::VatCollectedReduced) ? byRole_[Role::VatCollectedReduced] : std::vector<int>{})
                if (const std::int64_t owed = -balance_[std::size_t(a)]; owed > 0) {
                    lines.push_back({a, owed, 0});
                    due += owed;
                }
            // Deductible VAT offsets what is owed up to its balance. With 500 collected, 100 at
            // the reduced rate and 400 deductible, due is 600 and the offset is 400. VAT on assets
            // of 150 then brings the offset to 550, and the bank pays the remaining 50.
            std::int64_t offset = std::min(due, balance_[std::size_t(deductible)]);
            lines.push_back({deductible, 0, offset});
            for (int a : has(Role::VatOnAssets) ? byRole_[Role::VatOnAssets] : std::vector<int>{})
                if (const std::int64_t more = std::min(due - offset, balance_[std::size_t(a)]); more > 0) {
                    lines.push_back({a, 0, more});
                    offset += more;
                }
            // When deductible VAT covers everything, there is no bank line and the unused
            // deductible VAT carries over to the next month.
            if (due > offset) lines.push_back({pick(Role::Bank), 0, due - offset});
            folio(date, Kind::Misc, "Déclaration TVA " + month, std::move(lines));
        }
        // Quarter ends only: March, June, September and December.
        if (date.month % 3 == 0 && has(Role::Loan) && has(Role::Bank)) {
            const std::int64_t amount = random_.amount(240000, 260000);
            folio(date, Kind::Bank, "Remboursement emprunt",
                  {{pick(Role::Loan), amount, 0}, {pick(Role::Bank), 0, amount}});
        }
    }

    // The demo's operations of the year, one of each (`which` 1 to 6), on an ordinary day: what the
    // annex schedules and the liasse detail.
    static constexpr int kYearlyOperations = 6;
    // Folios written by cases 1 to 6 together: two each for cases 1 and 2, one for each of the
    // others; case 2 writes its second folio only when the chart has a Fees account.
    static constexpr int kYearlyFolios = 8;
    // Expects the demo chart's roles. It uses the second fixed asset and depreciation pair, the
    // last fixed asset, and the first fees, deductible VAT and supplier accounts.
    void yearly(const store::Date& date, int which) {
        const int bank = pick(Role::Bank);
        switch (which) {
        case 1: { // a capital increase subscribed through 456, then paid in
            // The capital takes 80 % (1 600 000 DA, that is 1 600 shares of 1 000 DA, the figure
            // typed in the shares annex) and the share premium 20 %.
            const std::int64_t amount = 2000000 * kUnit;
            const int partners = pick(Role::PartnersCapital);
            folio(date, Kind::Misc, "Augmentation de capital (AGE)",
                  {{partners, amount, 0},
                   {pick(Role::Capital), 0, percent(amount, 80)},
                   {pick(Role::SharePremium), 0, percent(amount, 20)}});
            folio(date, Kind::Bank, "Libération de l'augmentation de capital",
                  {{bank, amount, 0}, {partners, 0, amount}});
            break;
        }
        case 2: { // office equipment bought and paid from the bank; the auditor's fees invoiced
            // The last fixed asset in chart order; in the demo chart, the office equipment.
            const int asset = byRole_[Role::FixedAsset].back();
            const std::int64_t net = 450000 * kUnit;
            folio(date, Kind::Bank, "Acquisition " + year_.accounts[std::size_t(asset)].title,
                  {{asset, net, 0},
                   {pick(has(Role::VatOnAssets) ? Role::VatOnAssets : Role::VatDeductible), percent(net, 19),
                    0},
                   {bank, 0, net + percent(net, 19)}});
            // A supplier with its NIF, for the liasse's table of fees; drawn without the random stream.
            if (has(Role::Fees)) {
                // Uses front() instead of pick(), so the random stream is the same whether or not
                // this folio is written.
                const std::int64_t fees = 180000 * kUnit;
                folio(date, Kind::Purchases, "Honoraires du commissaire aux comptes",
                      {{byRole_[Role::Fees].front(), fees, 0},
                       {byRole_[Role::VatDeductible].front(), percent(fees, 19), 0},
                       {byRole_[Role::Supplier].front(), 0, fees + percent(fees, 19)}});
            }
            break;
        }
        case 3: { // a fifth of the equipment sold, with a gain
            // The second fixed asset and the depreciation at the same position.
            const int asset = byRole_[Role::FixedAsset][1], depreciation = byRole_[Role::Depreciation][1];
            const std::int64_t gross = balance_[std::size_t(asset)];
            const std::int64_t sold = percent(gross, 20);
            // Depreciation written off in proportion to the part sold. With a gross of 10 000 000,
            // depreciation of -3 000 000 and 2 000 000 sold, 600 000 is written off, the net is 1
            // 400 000, the gain 210 000 and the bank receives 1 610 000.
            const std::int64_t written = -balance_[std::size_t(depreciation)] * sold / gross;
            const std::int64_t net = sold - written;
            const std::int64_t gain = percent(net, 15);
            folio(date, Kind::Bank, "Cession de matériel",
                  {{bank, net + gain, 0},
                   {depreciation, written, 0},
                   {asset, 0, sold},
                   {pick(Role::DisposalGain), 0, gain}});
            break;
        }
        case 4: // a provision for a dispute
            folio(date, Kind::Misc, "Provision pour litige",
                  {{pick(Role::DepreciationCharge), 350000 * kUnit, 0},
                   {pick(Role::Provision), 0, 350000 * kUnit}});
            break;
        case 5: { // the customer who owes the most, partly impaired
            // The customer with the largest debit balance; the first one wins ties.
            int customer = byRole_[Role::Customer][0];
            for (int c : byRole_[Role::Customer])
                if (balance_[std::size_t(c)] > balance_[std::size_t(customer)]) customer = c;
            // 30 % of that balance, but never less than 10 000 DA.
            const std::int64_t amount =
                std::max<std::int64_t>(percent(balance_[std::size_t(customer)], 30), 10000 * kUnit);
            folio(date, Kind::Misc, "Perte de valeur client " + year_.accounts[std::size_t(customer)].number,
                  {{pick(Role::ImpairmentCharge), amount, 0}, {pick(Role::CustomerImpairment), 0, amount}});
            break;
        }
        case 6: { // the equipment left impaired by a twentieth of its net value
            const int asset = byRole_[Role::FixedAsset][1], depreciation = byRole_[Role::Depreciation][1];
            // The depreciation balance is negative, so the sum is the net book value; 5 % of it is
            // impaired.
            const std::int64_t amount =
                percent(balance_[std::size_t(asset)] + balance_[std::size_t(depreciation)], 5);
            folio(date, Kind::Assets, "Perte de valeur du matériel",
                  {{pick(Role::DepreciationCharge), amount, 0}, {pick(Role::AssetImpairment), 0, amount}});
            break;
        }
        default:
            break;
        }
    }

  private:
    // The demo's depreciation of the month: a twelfth of each asset's yearly rate, never beyond its
    // gross value; three assets a month, in turn, so that the folio keeps four lines.
    void demoDepreciation(const store::Date& date, const std::string& month) {
        // Assets and depreciation accounts pair up by position, so the chart must list them in the
        // same order.
        const auto& assets = byRole_[Role::FixedAsset];
        const auto& depreciations = byRole_[Role::Depreciation];
        const std::size_t n = std::min(assets.size(), depreciations.size());
        std::vector<Line> lines;
        std::int64_t total = 0;
        for (std::size_t k = 0; k < n && lines.size() < 3; ++k) {
            // With more than three pairs, the pair at month % n is skipped, so each month takes
            // three in turn; with four pairs, January skips the second pair.
            if (n > 3 && k == std::size_t(date.month) % n) continue;
            const std::string& number = year_.accounts[std::size_t(assets[k])].number;
            // Yearly rate by number prefix: 5 % for "213", 10 % for "215", 20 % for "2182", 25 %
            // for any other.
            const int rate = number.starts_with("213")    ? 5
                             : number.starts_with("215")  ? 10
                             : number.starts_with("2182") ? 20
                                                          : 25;
            const std::int64_t gross = balance_[std::size_t(assets[k])];
            const std::int64_t left = gross + balance_[std::size_t(depreciations[k])];
            // A gross of 10 000 000 DA at 10 % gives 83 333.33 DA a month, capped at the net value
            // left so that depreciation never exceeds the gross.
            const std::int64_t amount = std::min(percent(gross, rate) / 12, left);
            // A fully depreciated asset adds no line.
            if (amount <= 0) continue;
            lines.push_back({depreciations[k], 0, amount});
            total += amount;
        }
        // The charge line first, with the total of the month; with no depreciation it is a single
        // line of zero.
        lines.insert(lines.begin(), {pick(Role::DepreciationCharge), total, 0});
        folio(date, Kind::Assets, "Dotation amortissements " + month, std::move(lines));
    }

    // True only for roles present in the chart.
    bool has(Role role) const { return byRole_.count(role) > 0; }
    // A random account of the role, or -1 when the chart has none.
    int pick(Role role) {
        auto it = byRole_.find(role);
        if (it == byRole_.end()) return -1;
        return it->second[std::size_t(random_.index(it->second.size()))];
    }
    // An account of the role whose balance (debit side positive when `debitSide`) is positive.
    int pickOpen(Role role, bool debitSide) {
        // Eight random tries only, so it can return -1 even when a qualifying account exists.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int a = pick(role);
            if (a < 0) return -1;
            if ((debitSide ? balance_[std::size_t(a)] : -balance_[std::size_t(a)]) > 0) return a;
        }
        return -1;
    }
    // A bank that can pay `amount`.
    int payingBank(std::int64_t amount) {
        // Gives -1 unless a bank picked with a positive balance holds at least `amount`.
        const int bank = pickOpen(Role::Bank, true);
        return bank >= 0 && balance_[std::size_t(bank)] >= amount ? bank : -1;
    }

    // The demo keeps payroll and assets in OD; the generated year spreads them over PAIE and IMMO,
    // and its banks over two journals.
    std::string journalFor(Kind kind, const std::vector<Line>& lines) const {
        switch (kind) {
        case Kind::Purchases:
            return "ACH";
        case Kind::Sales:
            return "VTE";
        case Kind::Cash:
            return "CAI";
        case Kind::Bank:
            // Parity of the account number's last digit character: "512001" goes to BQ2 and
            // "512002" to BQ.
            if (large_) {
                // Each bank account has its journal: odd-numbered banks go to BQ2.
                for (const Line& l : lines)
                    if (year_.accounts[std::size_t(l.account)].role == Role::Bank)
                        return year_.accounts[std::size_t(l.account)].number.back() % 2 ? "BQ2" : "BQ";
            }
            return "BQ";
        case Kind::Payroll:
            return large_ ? "PAIE" : "OD";
        case Kind::Assets:
            return large_ ? "IMMO" : "OD";
        case Kind::Misc:
            return "OD";
        }
        return "OD";
    }

    // Every folio goes through here. It marks each invoice line with its due delay and records it
    // as open, numbers the folio, counts a piece in its journal and updates the running balances.
    void folio(const store::Date& date, Kind kind, std::string label, std::vector<Line> lines) {
        // A client's debit or a supplier's credit is an invoice: it falls due, and stays open until paid.
        for (Line& l : lines) {
            const int sense = owedSense(l.account);
            const std::int64_t owed = sense > 0 ? l.debit : sense < 0 ? l.credit : 0;
            if (owed <= 0) continue;
            // Only invoice lines get a due delay; writeEntries turns it into a due date.
            l.dueDays = year_.accounts[std::size_t(l.account)].paymentDays;
            open_[l.account].push_back(owed);
        }
        Folio f;
        // Folios are numbered 1, 2, 3... in the order they are written, across all journals.
        f.number = int(year_.folios.size()) + 1;
        f.date = date;
        f.journal = journalFor(kind, lines);
        // Pieces count separately per journal code, from 1.
        f.piece = std::to_string(++pieces_[f.journal]);
        f.label = std::move(label);
        // Balances are updated before the next operation's choices, which read them through
        // pickOpen, payingBank and the VAT return.
        for (const Line& l : lines)
            balance_[std::size_t(l.account)] += l.debit - l.credit;
        f.lines = std::move(lines);
        year_.folios.push_back(std::move(f));
    }

    // The demo's finished products are taxed at the reduced rate, on whichever invoice sells them.
    bool reducedRate(int sales) const {
        // Only the demo chart has a reduced-rate VAT account; there, only "701000" is taxed at 9
        // %.
        return has(Role::VatCollectedReduced) && year_.accounts[std::size_t(sales)].number == "701000";
    }
    // Invoice amounts in dinars: sales from 80 000 to 1 200 000, purchases from 30 000 to 400 000,
    // services from 5 000 to 80 000.
    std::int64_t saleAmount() { return random_.amount(80000, 1200000); }
    std::int64_t purchaseAmount() { return random_.amount(30000, 400000); }
    std::int64_t serviceAmount() { return random_.amount(5000, 80000); }

    // A net of 100 000 DA at 19 % gives the customer a debit of 119 000 and credits of 100 000 to
    // sales and 19 000 to VAT.
    bool sale(const store::Date& date) {
        const std::int64_t net = saleAmount();
        const int customer = pick(Role::Customer);
        const int sales = pick(Role::Sales);
        const bool reduced = reducedRate(sales);
        const std::int64_t vat = percent(net, reduced ? 9 : 19);
        // The label's invoice number is the piece that folio() will give it, since sales always go
        // to VTE.
        folio(date, Kind::Sales, "Facture de vente " + std::to_string(pieces_["VTE"] + 1),
              {{customer, net + vat, 0},
               {sales, 0, net},
               {pick(reduced ? Role::VatCollectedReduced : Role::VatCollected), 0, vat}});
        return true;
    }
    // Returns false, so that a plain sale takes its place, when the chart has no services sold.
    bool saleTwoLines(const store::Date& date) {
        if (!has(Role::ServicesSold)) return false;
        const std::int64_t goods = saleAmount();
        const std::int64_t services = random_.amount(10000, 200000);
        const int customer = pick(Role::Customer);
        const int sales = pick(Role::Sales);
        const int sold = pick(Role::ServicesSold);
        const std::string piece = "Facture de vente " + std::to_string(pieces_["VTE"] + 1);
        if (reducedRate(sales)) {
            // Each rate's VAT on its own line, as the invoice shows it.
            const std::int64_t goodsVat = percent(goods, 9), servicesVat = percent(services, 19);
            // Five lines: the customer pays both nets and both VATs.
            folio(date, Kind::Sales, piece,
                  {{customer, goods + services + goodsVat + servicesVat, 0},
                   {sales, 0, goods},
                   {sold, 0, services},
                   {pick(Role::VatCollectedReduced), 0, goodsVat},
                   {pick(Role::VatCollected), 0, servicesVat}});
            return true;
        }
        // A single 19 % rate on the total of both lines.
        const std::int64_t vat = percent(goods + services, 19);
        folio(date, Kind::Sales, piece,
              {{customer, goods + services + vat, 0},
               {sales, 0, goods},
               {sold, 0, services},
               {pick(Role::VatCollected), 0, vat}});
        return true;
    }
    // Small sales, from 2 000 to 60 000 DA, collected at once in cash, so they create no open
    // invoice.
    bool cashSale(const store::Date& date) {
        if (!has(Role::Cash)) return false;
        const std::int64_t net = random_.amount(2000, 60000);
        const int cash = pick(Role::Cash);
        const int sales = pick(Role::Sales);
        const bool reduced = reducedRate(sales);
        const std::int64_t vat = percent(net, reduced ? 9 : 19);
        folio(date, Kind::Cash, "Vente au comptant",
              {{cash, net + vat, 0},
               {sales, 0, net},
               {pick(reduced ? Role::VatCollectedReduced : Role::VatCollected), 0, vat}});
        return true;
    }
    // The supplier's credit becomes an open invoice with its payment delay.
    bool purchase(const store::Date& date) {
        const std::int64_t net = purchaseAmount();
        const std::int64_t vat = percent(net, 19);
        folio(date, Kind::Purchases, "Facture d'achat " + std::to_string(pieces_["ACH"] + 1),
              {{pick(Role::Purchase), net, 0},
               {pick(Role::VatDeductible), vat, 0},
               {pick(Role::Supplier), 0, net + vat}});
        return true;
    }
    // Two purchase lines, possibly on the same account, with one VAT line on their total.
    bool purchaseTwo(const store::Date& date) {
        const std::int64_t first = purchaseAmount();
        const std::int64_t second = random_.amount(10000, 150000);
        const std::int64_t vat = percent(first + second, 19);
        folio(date, Kind::Purchases, "Facture d'achat " + std::to_string(pieces_["ACH"] + 1),
              {{pick(Role::Purchase), first, 0},
               {pick(Role::Purchase), second, 0},
               {pick(Role::VatDeductible), vat, 0},
               {pick(Role::Supplier), 0, first + second + vat}});
        return true;
    }
    // Paid at once from the bank; gives up when no bank picked can pay the total.
    bool service(const store::Date& date) {
        const std::int64_t net = serviceAmount();
        const std::int64_t vat = percent(net, 19);
        // The bank is checked before the service account is drawn, so a refusal uses fewer draws.
        const int bank = payingBank(net + vat);
        if (bank < 0) return false;
        const int account = pick(Role::Service);
        folio(date, Kind::Bank, year_.accounts[std::size_t(account)].title,
              {{account, net, 0}, {pick(Role::VatDeductible), vat, 0}, {bank, 0, net + vat}});
        return true;
    }
    bool serviceTwo(const store::Date& date) {
        const std::int64_t first = serviceAmount();
        const std::int64_t second = serviceAmount();
        const std::int64_t vat = percent(first + second, 19);
        const int bank = payingBank(first + second + vat);
        if (bank < 0) return false;
        folio(date, Kind::Bank, "Frais généraux",
              {{pick(Role::Service), first, 0},
               {pick(Role::Service), second, 0},
               {pick(Role::VatDeductible), vat, 0},
               {bank, 0, first + second + vat}});
        return true;
    }
    // Settles a customer's oldest open invoices.
    bool receipt(const store::Date& date) {
        const int customer = pickOpen(Role::Customer, true);
        // The demo's clients pay into its main bank account, whose statement it ships.
        const int bank = large_ || !has(Role::Bank) ? pick(Role::Bank) : byRole_[Role::Bank].front();
        // A customer with a debit balance may still have no open invoice, for instance when a
        // busy-bank receipt has already cleared the balance.
        if (customer < 0 || bank < 0 || open_[customer].empty()) return false;
        const std::size_t count = invoicesPaid(customer);
        const std::int64_t amount = oldest(customer, count);
        // The paid invoices leave the front of the queue, so the next payment starts with the
        // oldest one left.
        open_[customer].erase(open_[customer].begin(), open_[customer].begin() + std::ptrdiff_t(count));
        folio(date, Kind::Bank, "Règlement client " + year_.accounts[std::size_t(customer)].number,
              {{bank, amount, 0}, {customer, 0, amount}});
        return true;
    }
    // Settles a supplier's oldest open invoices, from a bank that can pay them.
    bool supplierPayment(const store::Date& date) {
        const int supplier = pickOpen(Role::Supplier, false);
        if (supplier < 0 || open_[supplier].empty()) return false;
        const std::size_t count = invoicesPaid(supplier);
        const std::int64_t amount = oldest(supplier, count);
        const int bank = payingBank(amount);
        if (bank < 0) return false;
        // Invoices are removed only once a bank has been found; otherwise they stay open for a
        // later payment.
        open_[supplier].erase(open_[supplier].begin(), open_[supplier].begin() + std::ptrdiff_t(count));
        folio(date, Kind::Bank, "Règlement fournisseur " + year_.accounts[std::size_t(supplier)].number,
              {{supplier, amount, 0}, {bank, 0, amount}});
        return true;
    }
    // A payment settles whole invoices, oldest first: most pay all they owe (ten invoices at most at
    // once), the others their oldest few.
    std::size_t invoicesPaid(int account) {
        // Six payments in ten settle everything open, up to ten invoices; the rest settle 1 to
        // `most`. With four open invoices, four are paid, or one to four.
        const std::size_t most = std::min<std::size_t>(open_[account].size(), 10);
        return random_.index(10) < 6 ? most : 1 + std::size_t(random_.index(most));
    }
    // Sum of the first `count` open invoices; the account must already have an entry in open_.
    std::int64_t oldest(int account, std::size_t count) const {
        const std::deque<std::int64_t>& items = open_.at(account);
        return std::accumulate(items.begin(), items.begin() + std::ptrdiff_t(count), std::int64_t(0));
    }
    // 1 for a client (owes on the debit side), -1 for a supplier, 0 for any other account.
    int owedSense(int account) const {
        // The sign that turns a balance into what is owed: positive for clients, negative for
        // suppliers.
        const Role role = year_.accounts[std::size_t(account)].role;
        return role == Role::Customer ? 1 : role == Role::Supplier ? -1 : 0;
    }
    // Moves money from a bank that can afford it into a cash account.
    bool cashTransfer(const store::Date& date) {
        if (!has(Role::Cash)) return false;
        const std::int64_t amount = random_.amount(20000, 150000);
        const int bank = payingBank(amount);
        if (bank < 0) return false;
        folio(date, Kind::Cash, "Alimentation caisse", {{pick(Role::Cash), amount, 0}, {bank, 0, amount}});
        return true;
    }
    // The generated year always buys on credit from a supplier, in the IMMO journal. The demo pays
    // from a bank when one can pay, and otherwise also buys on credit.
    bool assetPurchase(const store::Date& date) {
        const int asset = pick(Role::FixedAsset);
        const std::int64_t net = random_.amount(150000, 2500000);
        const std::int64_t vat = percent(net, 19);
        // The demo pays its equipment from the bank, so that its cash flow shows the investment.
        const Role vatRole = has(Role::VatOnAssets) ? Role::VatOnAssets : Role::VatDeductible;
        if (const int bank = large_ ? -1 : payingBank(net + vat); bank >= 0) {
            folio(date, Kind::Bank, "Acquisition " + year_.accounts[std::size_t(asset)].title,
                  {{asset, net, 0}, {pick(vatRole), vat, 0}, {bank, 0, net + vat}});
            return true;
        }
        folio(date, Kind::Assets, "Acquisition " + year_.accounts[std::size_t(asset)].title,
              {{asset, net, 0}, {pick(vatRole), vat, 0}, {pick(Role::Supplier), 0, net + vat}});
        return true;
    }

    // The Year being filled; its accounts must not change while the Builder exists, since every
    // index refers to them.
    Year& year_;
    bool large_;
    Random& random_;
    // Signed balance per account index, debit minus credit.
    std::vector<std::int64_t> balance_;
    // Account indices by role, in chart order.
    std::map<Role, std::vector<int>> byRole_;
    // Last piece number used in each journal.
    std::map<std::string, int> pieces_;
    // Keyed by account index, each queue in order of invoicing.
    std::map<int, std::deque<std::int64_t>> open_; // each client's and supplier's unpaid invoices
};

// Every code journalFor returns in the generated year has an entry here, including BQ2, PAIE and
// IMMO.
std::vector<Journal> largeJournals() {
    return {{"ACH", "ACHATS"},   {"VTE", "VENTES"},          {"BQ", "BANQUE"},
            {"BQ2", "BANQUE 2"}, {"CAI", "CAISSE"},          {"OD", "OPERATIONS DIVERSES"},
            {"PAIE", "PAIE"},    {"IMMO", "IMMOBILISATIONS"}};
}

// Builder writes only to ACH, VTE, BQ, CAI and OD in the demo; AN is only declared.
std::vector<Journal> standardJournals() {
    return {{"ACH", "ACHATS"},
            {"VTE", "VENTES"},
            {"BQ", "BANQUE"},
            {"CAI", "CAISSE"},
            {"OD", "OPERATIONS DIVERSES"},
            {"AN", "A NOUVEAUX"}};
}

// Days from 1 January of `year` to `date`.
int dayOfYear(const store::Date& date) {
    // datenum counts seconds, so the day difference is divided by 86400: 1 February gives 31.
    return int((store::datenum(date) - store::datenum({date.year, 1, 1})) / 86400);
}

// Inverse of dayOfYear: day 0 is 1 January, and day 59 in a common year subtracts January's 31 and
// February's 28 to reach 1 March.
store::Date dateOfDay(int year, int day) {
    store::Date d{year, 1, 1};
    while (day >= store::daysInMonth(year, d.month)) {
        day -= store::daysInMonth(year, d.month);
        ++d.month;
    }
    d.day = day + 1;
    return d;
}

// What the demo's accountant typed in the annex schedules, at their rows and columns in the statements
// window: a subsidiary, the maturities of the balance sheet's receivables and debts at the year's
// end (the loan's next year of repayments within a year, the rest within five), the shares and the
// staff.
void typeDemoAnnexes(Year& year) {
    // Balances are computed again from the openings and every folio, as the books will show them
    // at the end of the year.
    std::vector<std::int64_t> balance;
    for (const Account& a : year.accounts)
        balance.push_back(a.openingDebit - a.openingCredit);
    for (const Folio& f : year.folios)
        for (const Line& l : f.lines)
            balance[std::size_t(l.account)] += l.debit - l.credit;
    // Appends one typed value at a schedule's row and column.
    auto cell = [&](const char* schedule, int row, int column, std::string value) {
        year.annexes.push_back({schedule, row, column, std::move(value)});
    };

    // Participations: name, equity, share held (%), book value, control, last result.
    std::int64_t shares = 0, staffCosts = 0;
    for (std::size_t i = 0; i < year.accounts.size(); ++i) {
        const Account& a = year.accounts[i];
        if (a.role == Role::Participation) {
            // One row for the subsidiary: name, equity, share held (60.00 written in centimes),
            // book value, control and last result; column 1 stays empty.
            cell("participations", 0, 0, "SARL TASSILI LOGISTIQUE");
            cell("participations", 0, 2, std::to_string(5000000 * kUnit));
            cell("participations", 0, 3, std::to_string(60 * kUnit));
            cell("participations", 0, 4, std::to_string(balance[i]));
            cell("participations", 0, 5, "Contrôle exclusif");
            cell("participations", 0, 6, std::to_string(850000 * kUnit));
        }
        // Number of 1 000 DA shares in the opening capital, which the demo has rounded to whole
        // thousands of shares.
        if (a.role == Role::Capital) shares = a.openingCredit / (1000 * kUnit);
        // Year-end payroll and social charges, split among staff categories below.
        if (a.role == Role::StaffCost || a.role == Role::SocialCharge) staffCosts += balance[i];
    }

    // Maturities, by the side of each balance as the balance sheet takes it.
    enum Row {
        // Row numbers in the maturities schedule.
        kCustomers = 2,
        kOtherDebtors = 3,
        kTaxAssets = 4,
        kBorrowings = 8,
        kSuppliers = 10,
        kTaxes = 11,
        kOtherDebts = 12,
        kOverdrafts = 13
    };
    // Amount per row, always positive, summed over accounts.
    std::map<int, std::int64_t> byRow;
    for (std::size_t i = 0; i < year.accounts.size(); ++i) {
        const std::int64_t b = balance[i];
        const bool debit = b > 0;
        switch (year.accounts[i].role) {
        case Role::Customer:
            // A customer in credit is a debt, and a supplier in debit a receivable, so each
            // balance lands on the side the balance sheet gives it.
            byRow[debit ? kCustomers : kOtherDebts] += debit ? b : -b;
            break;
        case Role::Supplier:
            byRow[debit ? kOtherDebtors : kSuppliers] += debit ? b : -b;
            break;
        case Role::Staff:
        case Role::SocialBody:
        case Role::PartnersCapital:
            byRow[debit ? kOtherDebtors : kOtherDebts] += debit ? b : -b;
            break;
        case Role::VatDeductible:
        case Role::VatCollected:
        case Role::VatCollectedReduced:
        case Role::VatOnAssets:
            byRow[debit ? kTaxAssets : kTaxes] += debit ? b : -b;
            break;
        case Role::Loan:
            // The loan's credit balance is negative, so subtracting it adds what is still owed.
            byRow[kBorrowings] -= b;
            break;
        case Role::Bank:
        case Role::Cash:
            // Only a bank or cash account in credit counts, as an overdraft; debit balances are
            // assets and have no maturity here.
            if (!debit) byRow[kOverdrafts] -= b;
            break;
        default:
            break;
        }
    }
    // The taxes owed are left to the proposal (the balance sheet's, within a year): the IBS is booked
    // after these cells are typed.
    byRow.erase(kTaxes);
    for (const auto& [row, amount] : byRow) {
        // A loan of 4 500 000 DA puts 1 000 000 in column 2 (within a year) and 3 500 000 in
        // column 3; every other row falls wholly within a year.
        const std::int64_t withinAYear = row == kBorrowings ? std::min(amount, 1000000 * kUnit) : amount;
        if (withinAYear != 0) cell("echeances", row, 2, std::to_string(withinAYear));
        if (amount != withinAYear) cell("echeances", row, 3, std::to_string(amount - withinAYear));
    }

    // Shares of 1 000 DA: those of the opening capital, and those the increase issued.
    cell("actions", 0, 1, std::to_string(shares));
    // The shares the increase issued: 2 000 000 DA at 80 % to capital, divided by 1 000 DA.
    cell("actions", 1, 1, "1600");
    // Face value of one share, 1 000 DA in centimes.
    cell("actions", 5, 1, std::to_string(1000 * kUnit));

    // Staff: average headcount and the staff costs of the year by category.
    const std::int64_t managers = percent(staffCosts, 30), supervisors = percent(staffCosts, 25);
    // Headcounts of 4, 9 and 22, with 30 %, 25 % and the rest of the staff costs; the third column
    // takes the rounding so the three add up exactly.
    for (const auto& [column, heads, costs] :
         {std::tuple{1, 4, managers}, {2, 9, supervisors}, {3, 22, staffCosts - managers - supervisors}}) {
        cell("effectifs", 0, column, std::to_string(heads));
        cell("effectifs", 1, column, std::to_string(costs));
    }
}

} // namespace

// A whole calendar year ending on 31 December.
Profile largeProfile(std::uint64_t seed, int year) {
    return {seed, year, {year, 12, 31}, 250000, 2000};
}

// A demo year that ends on `today`, so only the month ends already past are booked.
Profile demoProfile(std::uint64_t seed, const store::Date& today) {
    return {seed, today.year, today, 300, 0};
}

// Draws the chart's openings first and then every folio from the same stream, so the same profile
// always gives the same year.
Year generateYear(const Profile& profile) {
    Random random(profile.seed);
    Year year;
    year.year = profile.year;
    // A positive number of sub-accounts chooses the generated chart and the large journals; zero
    // chooses the demo chart.
    const bool large = profile.subAccounts > 0;
    year.journals = large ? largeJournals() : standardJournals();
    year.accounts = large ? generatedChart(profile.subAccounts) : demoChart();
    setOpeningBalances(year.accounts, random, large);

    // Month ends up to the last day, then ordinary days spread evenly for the remaining folios.
    const store::Date last = std::min(profile.lastDay, store::Date{profile.year, 12, 31});
    // Number of days covered, 1 January included: 365 for a whole common year.
    const int days = dayOfYear(last) + 1;
    std::vector<int> monthEnds;
    for (int m = 1; m <= 12; ++m) {
        const store::Date end{profile.year, m, store::daysInMonth(profile.year, m)};
        // Month ends after the last day are left out.
        if (end <= last) monthEnds.push_back(dayOfYear(end));
    }
    // Each month end: payroll, its payment, the charges, depreciation, the VAT return; a repayment a quarter.
    int calendar = 0;
    // Five folios per month end (payroll, salary transfer, social charges, depreciation, VAT
    // return), plus the quarter's loan repayment: 64 for twelve months. This assumes each of them
    // is written.
    for (std::size_t m = 0; m < monthEnds.size(); ++m)
        calendar += 5 + ((m + 1) % 3 == 0 ? 1 : 0);
    // The demo's operations of the year spread over its ordinary days.
    const int yearlyFolios = large ? 0 : Builder::kYearlyFolios;
    // The folios left for ordinary days: a demo of 300 folios over a whole year keeps 300 - 64 - 8
    // = 228.
    const int ordinary = std::max(0, profile.folios - calendar - yearlyFolios);

    // Clients and suppliers pay within 30 to 60 days.
    std::map<Role, int> seen;
    // Payment delays must be set before the Builder starts, since folio() copies them onto invoice
    // lines.
    for (Account& a : year.accounts) {
        const int k = seen[a.role]++;
        // By position among their peers: customers take 30, 45 and 60 days in turn, suppliers 30
        // and 60.
        if (a.role == Role::Customer) a.paymentDays = (k % 3 + 2) * 15;
        if (a.role == Role::Supplier) a.paymentDays = (k % 2 + 1) * 30;
    }
    Builder builder(year, large, random, profile.openItems);
    int busyBank = -1;
    // The first bank account in chart order takes the busy operations.
    for (std::size_t a = 0; busyBank < 0 && a < year.accounts.size(); ++a)
        if (year.accounts[a].role == Role::Bank) busyBank = int(a);
    const std::int64_t busy = busyBank < 0 ? 0 : profile.busyBankLines;
    std::size_t nextMonthEnd = 0;
    for (int k = 0; k < ordinary; ++k) {
        // The first ordinary day is 1 January and the last is the last day.
        const int day = ordinary > 1 ? int(std::int64_t(k) * (days - 1) / (ordinary - 1)) : 0;
        // A month end is booked before the first ordinary day that follows it, so ordinary
        // operations on the month end's own day come before it.
        while (nextMonthEnd < monthEnds.size() && monthEnds[nextMonthEnd] < day)
            builder.monthEnd(dateOfDay(profile.year, monthEnds[nextMonthEnd++]));
        builder.ordinary(dateOfDay(profile.year, day));
        // The busy account's operations follow the days of the others.
        for (std::int64_t b = busy * k / ordinary; b < busy * (k + 1) / ordinary; ++b)
            builder.busyBankOperation(dateOfDay(profile.year, day), busyBank);
        // Operation `which` runs at k = ordinary * which / 7: with 228 ordinary days, at k = 32,
        // 65, 97, 130, 162 and 195.
        for (int which = 1; yearlyFolios > 0 && which <= Builder::kYearlyOperations; ++which)
            if (k == ordinary * which / (Builder::kYearlyOperations + 1))
                builder.yearly(dateOfDay(profile.year, day), which);
    }
    // Month ends after the last ordinary day.
    while (nextMonthEnd < monthEnds.size())
        builder.monthEnd(dateOfDay(profile.year, monthEnds[nextMonthEnd++]));
    // The annexes need the final balances, so they are typed once every folio is in.
    if (!large) typeDemoAnnexes(year);
    return year;
}

// ---------------------------------------------------------------------------------------------
// Writers

namespace {

// Wraps one SQLite connection. The first failure writes its message into the caller's string and
// turns every later call into a no-op, so a sequence of calls can be checked once at the end.
class Database {
  public:
    Database(const std::filesystem::path& path, std::string& error) : error_(error) {
        // Written through the layer that checks pages, as the program writes: the template's files reserve
        // the checks' bytes, and a page written without its check would not read.
        store::usePageChecks();
        // Opened read-write without the create flag, so the file must already exist, as copied
        // from the template.
        if (sqlite3_open_v2(path.string().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("ouverture de " + path.string());
    }
    // Closing with a transaction still open leaves its writes uncommitted.
    ~Database() {
        for (auto* s : statements_)
            sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    bool ok() const { return ok_; }
    // Returns whether the connection is still free of errors, so `return db.exec("commit")`
    // reports the whole sequence.
    bool exec(const char* sql) {
        if (ok_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
        return ok_;
    }
    // Statements are kept so the destructor finalizes them; after a failure a null statement is
    // stored and returned.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (ok_ && sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) fail(sql);
        statements_.push_back(s);
        return s;
    }
    // Returns true only when a row is wanted and found, and then leaves the statement unreset for
    // the caller to reset. Otherwise it resets the statement so it can be stepped again; its
    // bindings are kept until rebound.
    bool step(sqlite3_stmt* s, bool wantRow = false) {
        if (!ok_) return false;
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW && wantRow) return true;
        sqlite3_reset(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(sqlite3_sql(s));
        return false;
    }

  private:
    // Keeps only the first error's message.
    void fail(const std::string& what) {
        if (ok_) error_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : "");
        ok_ = false;
    }
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    std::string& error_;
    bool ok_ = true;
};

// SQLITE_TRANSIENT makes SQLite copy the text, so temporaries may be passed.
void bindText(sqlite3_stmt* s, int column, const std::string& text) {
    sqlite3_bind_text(s, column, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// The trail's insert, its values those the program writes (store::trailRow).
std::string trailInsert() {
    // Twenty placeholders, so kTrailRowColumns and trailRow must both supply twenty values.
    return std::string("insert into fpiste (") + store::kTrailRowColumns +
           ") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
}

// SQLite parameters are numbered from 1, so value i binds at i + 1.
void bindRow(sqlite3_stmt* s, const std::vector<store::TrailValue>& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        const store::TrailValue& v = row[i];
        const int at = int(i + 1);
        switch (v.type) {
        case store::TrailValue::Type::Null:
            sqlite3_bind_null(s, at);
            break;
        case store::TrailValue::Type::Integer:
            sqlite3_bind_int64(s, at, v.integer);
            break;
        case store::TrailValue::Type::Text:
            bindText(s, at, v.bytes);
            break;
        case store::TrailValue::Type::Blob:
            sqlite3_bind_blob(s, at, v.bytes.data(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

// Fills the copied template's tables: journals not already present, every account with its opening
// balance, and a party record for each account with a payment delay.
bool writeTables(const Year& year, const std::filesystem::path& file, std::string& error) {
    Database db(file, error);
    // Durability is not needed for a file being generated; everything goes in one transaction.
    db.exec("pragma synchronous=off");
    db.exec("begin");
    sqlite3_stmt* exists = db.prepare("select 1 from fjl where codejl=?");
    sqlite3_stmt* journal = db.prepare("insert into fjl (codejl,lib) values (?,?)");
    for (const Journal& j : year.journals) {
        if (!db.ok()) break;
        bindText(exists, 1, j.code);
        // A journal code already in the template is kept, and its statement is reset here since
        // step() left it on its row.
        if (db.step(exists, true)) {
            sqlite3_reset(exists);
            continue;
        }
        bindText(journal, 1, j.code);
        bindText(journal, 2, j.title);
        db.step(journal);
    }
    sqlite3_stmt* account = db.prepare("insert into fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) values (?,?,?,?)");
    for (const Account& a : year.accounts) {
        if (!db.ok()) break;
        bindText(account, 1, a.number);
        bindText(account, 2, a.title);
        sqlite3_bind_int64(account, 3, a.openingDebit);
        sqlite3_bind_int64(account, 4, a.openingCredit);
        db.step(account);
    }
    // The clients' and suppliers' identity as the sub-account table types it: name, address, tax number,
    // trade register, article d'imposition, delay. The demo's last supplier has not given its tax number
    // yet.
    sqlite3_stmt* party =
        db.prepare("insert into ftiers (numcpte,lettrable,raisonsociale,adresse,nif,rc,article,delai) values "
                   "(?,0,?,?,?,?,?,?)");
    // Twelve cities, picked by the account number's remainder modulo 12.
    static const char* const cities[] = {"Alger",   "Oran",   "Constantine", "Annaba", "Blida", "Sétif",
                                         "Tlemcen", "Béjaïa", "Batna",       "Biskra", "Chlef", "Tizi Ouzou"};
    // Last supplier in chart order, the one left without a tax number in the demo.
    std::string lastSupplier;
    for (const Account& a : year.accounts)
        if (a.role == Role::Supplier && a.paymentDays != 0) lastSupplier = a.number;
    // Only the demo chart has a reduced-rate VAT account, so its presence identifies the demo.
    const bool demo = std::any_of(year.accounts.begin(), year.accounts.end(),
                                  [](const Account& a) { return a.role == Role::VatCollectedReduced; });
    for (const Account& a : year.accounts) {
        if (!db.ok()) break;
        // Only clients and suppliers have a payment delay, set by generateYear.
        if (a.paymentDays == 0) continue;
        // Number "411003" gives lot 411003 % 97 + 1 = 15 and cities[411003 % 12] = cities[3].
        const int n = int(store::leadingInteger(a.number));
        bindText(party, 1, a.number);
        bindText(party, 2, a.title);
        bindText(party, 3,
                 "Lot n° " + std::to_string(n % 97 + 1) + ", zone d'activités, " +
                     cities[std::size_t(n) % 12]);
        // An empty tax number for the demo's last supplier; every other party's tax number embeds
        // its account number.
        bindText(party, 4, demo && a.number == lastSupplier ? "" : "00016" + a.number + "0000");
        // For "411003": "16/00-411003B13", the last digit plus 10.
        bindText(party, 5, "16/00-" + a.number + "B" + std::to_string(10 + a.number.back() - '0'));
        bindText(party, 6, "16" + a.number + "001");
        sqlite3_bind_int64(party, 7, a.paymentDays);
        db.step(party);
    }
    // Returns false if any earlier step failed, since exec() then does nothing.
    return db.exec("commit");
}

// The trail's genesis over the journals and opening balances just written, dated 1 January.
bool startTrail(const Year& year, const std::filesystem::path& exerciseDir, store::TrailHead& head,
                std::string& error) {
    // Must run after writeTables, because the genesis records the state of the tables it wrote.
    store::Db db;
    db.setErrorReporter([&](const std::string& text) { error = text; });
    if (!db.open(store::kTables, (exerciseDir / "table.db").string()) ||
        !db.open(store::kEntries, (exerciseDir / "imp.db").string()) || !store::ensureTrailTables(db)) {
        if (error.empty()) error = "ouverture de " + exerciseDir.string();
        return false;
    }
    // Sequence 1, dated 1 January at 08:00, with no previous hash, carrying booksItems of the
    // tables as they stand.
    store::TrailRecord genesis{1,
                               store::formatDate({year.year, 1, 1}) + " 08:00:00",
                               store::trail_op::kGenesis,
                               "",
                               store::booksItems(db, {}),
                               ""};
    // The first link in the chain is hashed over an empty previous hash.
    genesis.hash = store::recordHash("", genesis);
    head = {genesis.seq, genesis.hash};
    if (!store::insertTrailRecord(db, {}, genesis)) return false;
    // Both files are closed so that openExerciseFolder can open the folder itself.
    db.close(store::kTables);
    db.close(store::kEntries);
    // The program's first sign-in to the year, right after its creation, records the state of its tables
    // and gives it the company's identity.
    const store::Date day = store::today();
    const store::TimeOfDay time = store::timeOfDay();
    // The clock is set to 1 January at 08:00 while the folder is opened, so that anything it
    // records carries that time; it is restored afterwards whether the opening worked or not.
    store::setToday({year.year, 1, 1});
    store::setTimeOfDay({8, 0, 0});
    std::string message;
    const bool opened =
        store::openExerciseFolder(db, exerciseDir, message) && store::ensureCompanyIdentity(db);
    store::setToday(day);
    store::setTimeOfDay(time);
    if (!opened) {
        error = message;
        return false;
    }
    // The head is read again, since opening the folder may have appended records after the
    // genesis.
    head = store::trailHead(db);
    return true;
}

// A record after `head`, chained to it; `head` becomes it.
void appendRecord(Database& db, sqlite3_stmt* insert, store::TrailHead& head, store::TrailRecord r) {
    // Each record's hash covers the previous head's hash, so the records must be appended in order
    // and `head` always names the last one.
    r.hash = store::recordHash(head.hash, r);
    head = {r.seq, r.hash};
    bindRow(insert, store::trailRow(r));
    db.step(insert);
}

// Each line goes in with its trail record, as the entries window writes it, on the folio's day.
bool writeEntries(const Year& year, const std::filesystem::path& file, store::TrailHead& head,
                  std::string& error) {
    // Inserts each line into fimp, its due date into fecheance when it has a delay, and a trail
    // record chained after `head`, all in one transaction.
    Database db(file, error);
    db.exec("pragma synchronous=off");
    // A negative cache size is in KiB, so about 64 MiB for the bulk insert.
    db.exec("pragma cache_size=-65536");
    db.exec("begin");
    sqlite3_stmt* insert =
        db.prepare("insert into fimp (folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit)"
                   " values (?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* record = db.prepare(trailInsert().c_str());
    sqlite3_stmt* due = db.prepare("insert into fecheance (folio,ligne,echeance) values (?,?,?)");
    for (const Folio& f : year.folios) {
        const std::string date = store::formatDate(f.date);
        const std::int64_t datenum = store::datenum(f.date);
        // Lines are numbered from 1 within each folio, as the due dates and trail items expect.
        int ligne = 0;
        for (const Line& l : f.lines) {
            // Stops at the first error, without committing.
            if (!db.ok()) return false;
            const std::string& account = year.accounts[std::size_t(l.account)].number;
            sqlite3_bind_int64(insert, 1, f.number);
            bindText(insert, 2, date);
            sqlite3_bind_int64(insert, 3, datenum);
            bindText(insert, 4, f.journal);
            bindText(insert, 5, f.piece);
            sqlite3_bind_int64(insert, 6, ++ligne);
            bindText(insert, 7, account);
            bindText(insert, 8, f.label);
            sqlite3_bind_int64(insert, 9, l.debit);
            sqlite3_bind_int64(insert, 10, l.credit);
            db.step(insert);
            // The trail record repeats the line's values as text, exactly as they were inserted.
            std::vector<std::string> items{store::encodeItem(
                store::ItemKind::Line, {std::to_string(f.number), date, std::to_string(datenum), f.journal,
                                        f.piece, std::to_string(ligne), account, f.label,
                                        std::to_string(l.debit), std::to_string(l.credit)})};
            if (l.dueDays > 0) {
                // The due date is the folio's date plus the delay: 30 days after 10 March is 9
                // April.
                const std::string dueDate =
                    store::formatDate(store::dateOfDatenum(datenum + std::int64_t(l.dueDays) * 86400));
                sqlite3_bind_int64(due, 1, f.number);
                sqlite3_bind_int64(due, 2, ligne);
                bindText(due, 3, dueDate);
                db.step(due);
                items.push_back(store::encodeItem(
                    store::ItemKind::DueDate, {std::to_string(f.number), std::to_string(ligne), dueDate}));
            }

            // Each line's record is stamped on its folio's day at 09:00.
            store::TrailRecord r{head.seq + 1, date + " 09:00:00",      store::trail_op::kLineAdded,
                                 "",           store::joinItems(items), ""};
            appendRecord(db, record, head, std::move(r));
        }
    }
    return db.exec("commit");
}

// The typed annex cells into bil.db, each schedule with its record in the trail, on the last day.
bool writeAnnexes(const Year& year, const std::filesystem::path& exerciseDir, store::TrailHead head,
                  std::string& error) {
    // Writes nothing when no annex was typed, as for the generated year.
    if (year.annexes.empty()) return true;
    Database sheet(exerciseDir / "bil.db", error);
    sheet.exec("begin");
    sqlite3_stmt* insert =
        sheet.prepare("insert into fannexe (exercice,tableau,ligne,colonne,valeur) values (?,?,?,?,?)");
    // One trail record per schedule, holding all of its cells.
    std::map<std::string, std::vector<std::string>> items;
    for (const AnnexCell& c : year.annexes) {
        sqlite3_bind_int64(insert, 1, year.year);
        bindText(insert, 2, c.schedule);
        sqlite3_bind_int64(insert, 3, c.row);
        sqlite3_bind_int64(insert, 4, c.column);
        bindText(insert, 5, c.value);
        sheet.step(insert);
        items[c.schedule].push_back(store::encodeItem(
            store::ItemKind::Annex, {std::to_string(year.year), c.schedule, std::to_string(c.row),
                                     std::to_string(c.column), c.value}));
    }
    // bil.db is committed before the trail records go into imp.db; a failure there leaves the
    // cells written without their records.
    if (!sheet.exec("commit")) return false;
    Database entries(exerciseDir / "imp.db", error);
    entries.exec("begin");
    sqlite3_stmt* record = entries.prepare(trailInsert().c_str());
    // Stamped on the last folio's day at 18:00, after that day's entries; 1 January when there is
    // no folio.
    const std::string when =
        store::formatDate(year.folios.empty() ? store::Date{year.year, 1, 1} : year.folios.back().date);
    // The map orders schedules by name, which fixes the order of their records in the chain.
    for (const auto& [schedule, cells] : items) {
        store::TrailRecord r{head.seq + 1, when + " 18:00:00",      store::trail_op::kAnnex,
                             "",           store::joinItems(cells), ""};
        appendRecord(entries, record, head, std::move(r));
    }
    return entries.exec("commit");
}

} // namespace

// Builds a new exercise folder from the template; it refuses to write over an existing one.
bool writeExercise(const Year& year, const std::filesystem::path& templateData,
                   const std::filesystem::path& exerciseDir, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(exerciseDir, ec)) {
        error = exerciseDir.string() + " existe déjà";
        return false;
    }
    // The copy provides the database files that Database opens without creating them.
    if (!files::copyFolder(templateData, exerciseDir, error)) return false;
    store::TrailHead head;
    // Each step needs the previous ones: tables before the genesis, the genesis's head before the
    // entries, the entries' head before the annexes; the first failure stops the rest.
    return writeTables(year, exerciseDir / "table.db", error) && startTrail(year, exerciseDir, head, error) &&
           writeEntries(year, exerciseDir / "imp.db", head, error) &&
           writeAnnexes(year, exerciseDir, head, error);
}

// Adds the year's lines to an existing folder whose chart already holds every account and which
// has no entries yet; tables, openings and annexes are left untouched.
bool appendEntries(const Year& year, const std::filesystem::path& exerciseDir, std::string& error) {
    store::TrailHead head;
    {
        store::Db db;
        db.setErrorReporter([&](const std::string& text) { error = text; });
        if (!db.open(store::kTables, (exerciseDir / "table.db").string()) ||
            !db.open(store::kEntries, (exerciseDir / "imp.db").string())) {
            if (error.empty()) error = "ouverture de " + exerciseDir.string();
            return false;
        }
        // Every account the folios may use must already exist in the folder's chart.
        for (const Account& a : year.accounts)
            if (db.scalar(store::kTables, "select count(*) from fpcd where numcpte=?", {a.number}) == 0) {
                error = "le sous-compte " + a.number + " manque dans " + exerciseDir.string();
                return false;
            }
        // Refuses a folder that already holds entries, so the lines are never added twice.
        if (db.scalar(store::kEntries, "select count(*) from fimp") != 0) {
            error = exerciseDir.string() + " a déjà des écritures";
            return false;
        }
        // The chain continues from the existing last record; the scope closes this connection
        // before writeEntries opens imp.db.
        head = store::trailHead(db);
    }
    return writeEntries(year, exerciseDir / "imp.db", head, error);
}

// Signed centimes as decimal text with two places: -12345 gives "-123.45" and 5 gives "0.05".
std::string plainAmount(std::int64_t centimes) {
    const bool negative = centimes < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative int64 does not overflow.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(centimes) : std::uint64_t(centimes);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "",
                  (unsigned long long)(magnitude / 100), (unsigned long long)(magnitude % 100));
    return text;
}

// Writes one text transaction for the opening balances and then one per folio, each line's amount
// debit minus credit, so credits appear negative.
bool writeLedgerJournal(const Year& year, const std::filesystem::path& file, std::string& error) {
    // Binary mode keeps the line endings exactly as written, on every platform.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "écriture impossible de " + file.string();
        return false;
    }
    auto date = [](const store::Date& d) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.year, d.month, d.day);
        return std::string(text);
    };
    out << "; Exercice " << year.year
        << " : soldes d'ouverture, puis un folio par transaction (crédits négatifs)\n\n";
    // Accounts opening at zero are left out of the opening transaction.
    out << date({year.year, 1, 1}) << " * Soldes d'ouverture\n";
    for (const Account& a : year.accounts)
        if (a.openingDebit != a.openingCredit)
            out << "    " << a.number << "  " << plainAmount(a.openingDebit - a.openingCredit) << "\n";
    out << "\n";
    for (const Folio& f : year.folios) {
        out << date(f.date) << " * (" << f.journal << " " << f.piece << ") " << f.label << "  ; folio "
            << f.number << "\n";
        for (const Line& l : f.lines)
            out << "    " << year.accounts[std::size_t(l.account)].number << "  "
                << plainAmount(l.debit - l.credit) << "\n";
        out << "\n";
    }
    // The stream is flushed and checked once, so a failed write anywhere in the file is reported.
    out.flush();
    if (!out) {
        error = "écriture impossible de " + file.string();
        return false;
    }
    return true;
}

} // namespace yeargen
