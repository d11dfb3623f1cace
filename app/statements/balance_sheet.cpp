// Both sides of the balance sheet from one table of rules: every sub-account is taken once, by the
// first rule that holds, with its balance at the closing date. Assets read debit balances as positive
// amounts, depreciation and impairment as positive amounts deducted; equity and liabilities read
// credit balances as positive amounts. Classes 6 and 7 count once, as the result: the year's lines
// in "Résultat net", what they brought forward in "Report à nouveau".
#include "statements/statement_tables.h"

namespace statements {

namespace {

using namespace sheet;

Target asset(int row) {
    return {Gross, row, ClosingBalance};
}
Target deducted(int row) {
    return {Deducted, row, minus(ClosingBalance)};
}
Target liability(int row) {
    return {Liability, row, minus(ClosingBalance)};
}

// Whatever the side of the balance.
std::vector<Rule> to(const Condition& when, Target target) {
    return {{when, {target}}};
}
// A debit balance to one row, a credit balance to another.
std::vector<Rule> bySide(const Condition& when, Target debit, Target credit) {
    return {{when.debitBalance(), {debit}}, {when.creditBalance(), {credit}}};
}

} // namespace

const std::vector<Rule>& balanceSheetRules() {
    // clang-format off
    static const std::vector<Rule> rules = join({
        // Class 1: equity, non-current liabilities
        to(prefix("101", "108"),                 liability(kCapital)),
        to(prefix("109"),                        liability(kUncalledCapital)),
        to(prefix("103", "104", "106"),          liability(kPremiumsReserves)),
        to(prefix("105"),                        liability(kRevaluation)),
        to(prefix("107"),                        liability(kEquityDifference)),
        // The class's and the group's own numbers (100000), as the chart lets them be sub-accounts.
        to(prefix("100"),                        liability(kCapital)),
        to(prefix("11", "12"),                   liability(kRetainedEarnings)),
        to(prefix("16", "17"),                   liability(kBorrowings)),
        to(prefix("134", "155"),                 liability(kDeferredTaxes)),
        to(prefix("15", "131", "132"),           liability(kProvisions)),
        to(prefix("133"),                        asset(kDeferredTaxAssets)),
        bySide(prefix("18", "138"),              asset(kOtherDebtors),       liability(kOtherDebts)),
        to(prefix("13"),                         liability(kProvisions)),
        // Class 2: fixed assets, gross; their depreciation and impairment deducted
        to(prefix("229"),                        liability(kOtherNonCurrentDebts)),
        to(prefix("269", "279"),                 liability(kOtherDebts)),
        to(prefix("207"),                        asset(kGoodwill)),
        to(prefix("2807", "2907"),               deducted(kGoodwill)),
        to(prefix("20"),                         asset(kIntangible)),
        to(prefix("280", "290"),                 deducted(kIntangible)),
        to(prefix("211", "212"),                 asset(kLand)),
        to(prefix("2811", "2812", "2911", "2912"), deducted(kLand)),
        to(prefix("213"),                        asset(kBuildings)),
        to(prefix("2813", "2913"),               deducted(kBuildings)),
        to(prefix("21"),                         asset(kOtherTangible)),
        to(prefix("281", "291"),                 deducted(kOtherTangible)),
        to(prefix("22"),                         asset(kConcession)),
        to(prefix("282", "292"),                 deducted(kConcession)),
        to(prefix("23"),                         asset(kInProgress)),
        to(prefix("293"),                        deducted(kInProgress)),
        to(prefix("265"),                        asset(kEquityAccounted)),
        to(prefix("26"),                         asset(kParticipations)),
        to(prefix("296"),                        deducted(kParticipations)),
        to(prefix("271", "272", "273"),          asset(kOtherSecurities)),
        to(prefix("27"),                         asset(kLoans)),
        to(prefix("297", "298"),                 deducted(kLoans)),
        // Class 3: stocks
        to(prefix("30", "31", "32", "33", "34", "35", "36", "37", "38"), asset(kStocks)),
        to(prefix("39"),                         deducted(kStocks)),
        // Class 4: third parties by the side of their balance, debit / credit
        bySide(prefix("40"),                     asset(kOtherDebtors),       liability(kSuppliers)),
        bySide(prefix("41"),                     asset(kCustomers),          liability(kOtherDebts)),
        to(prefix("491"),                        deducted(kCustomers)),
        bySide(prefix("442", "444", "445", "447"), asset(kTaxAssets),        liability(kTaxes)),
        bySide(prefix("42", "43", "440", "441", "443", "446", "448", "449", "45", "46", "47"),
                                                 asset(kOtherDebtors),       liability(kOtherDebts)),
        bySide(prefix("48"),                     asset(kOtherCurrentAssets), liability(kOtherDebts)),
        to(prefix("49"),                 deducted(kOtherDebtors)),
        // Class 5: investments and cash
        to(prefix("509"),                        liability(kOtherDebts)),
        to(prefix("50", "52"),                   asset(kInvestments)),
        to(prefix("59"),                         deducted(kInvestments)),
        to(prefix("519"),                        liability(kBankOverdrafts)),
        bySide(prefix("51", "53", "54", "58"),   asset(kCash),               liability(kBankOverdrafts)),
        // Classes 6 and 7: the result of the year, and what older closings left in them
        {{prefix("6", "7"), {{Liability, kNetResult, minus(Movement)},
                             {Liability, kRetainedEarnings, minus(OpeningNet)}}}},
    });
    // clang-format on
    return rules;
}

namespace {

Statement balanceSheet() {
    Statement st;
    st.rules = balanceSheetRules();
    st.exclusive = true;
    st.classification = Classification{anyAccount(), ClosingBalance, "Comptes non classés dans le bilan : "};
    st.withoutSavedYear = WithoutSavedYear::OpeningBalances;
    st.gridColumns = 4;
    return st;
}

} // namespace

const Statement& balanceSheetAssets() {
    static const Statement s = [] {
        Statement st = balanceSheet();
        st.captions = {
            " ACTIF IMMOBILISÉ (NON COURANT)",
            " Écart d'acquisition (ou goodwill)",
            " Immobilisations incorporelles",
            " Immobilisations corporelles",
            "    .Terrains",
            "    .Bâtiments",
            "    .Autres immobilisations corporelles",
            "    .Immobilisations en concession",
            " Immobilisations en cours",
            " Immobilisations financières",
            "    .Titres mis en équivalence - entreprises associées",
            "    .Autres participations et créances rattachées",
            "    .Autres titres immobilisés",
            "    .Prêts et autres actifs financiers non courants",
            "    .Impôts différés actif",
            "             TOTAL ACTIF NON COURANT",
            " ACTIF COURANT",
            " Stocks et encours",
            " Créances et emplois assimilés",
            "    .Clients",
            "    .Autres débiteurs",
            "    .Impôts",
            "    .Autres actifs courants",
            " Disponibilités et assimilés",
            "    .Placements et autres actifs financiers courants",
            "    .Trésorerie",
            "             TOTAL ACTIF COURANT",
            "             TOTAL GÉNÉRAL ACTIF",
        };
        st.gridColumns = 6;
        st.colours = {
            {{kNonCurrentTotal, kCurrentTotal}, ui::Rgb{69, 69, 69}, ui::Rgb{240, 240, 240}},
            {{kAssetsTotal}, ui::Rgb{152, 152, 152}, ui::Rgb{255, 250, 250}},
        };
        st.blankRows = {0, 3, 9, 16, 18, 23};
        st.subtotalTables = {Gross, Deducted};
        st.subtotals = {
            {kNonCurrentTotal, rows(kGoodwill, kDeferredTaxAssets)},
            {kCurrentTotal, rows(kStocks, kCash)},
            {kAssetsTotal, {kNonCurrentTotal, kCurrentTotal}},
        };
        // NOTE (empty), BRUT, AMORT. PROV., NET (N) = BRUT - AMORT. PROV., and the net of year N - 1.
        st.columns = {
            {2, {Gross}},
            {3, {Deducted}},
            {4, {Gross}, {Deducted}},
            {5, {Gross}, {Deducted}, true},
        };
        return st;
    }();
    return s;
}

const Statement& balanceSheetLiabilities() {
    static const Statement s = [] {
        Statement st = balanceSheet();
        st.captions = {
            " CAPITAUX PROPRES",
            " Capital émis (ou compte de l'exploitant)",
            " Capital non appelé",
            " Primes et réserves (Réserves consolidées (1))",
            " Écart de réévaluation",
            " Écart d'équivalence (1)",
            " Résultat net (Résultat net part du groupe) (1)",
            " Autres capitaux propres - Report à nouveau",
            "    .Part de la société consolidante (1)",
            "    .Part des minoritaires (1)",
            "    TOTAL I",
            " PASSIFS NON COURANTS",
            " Emprunts et dettes financières",
            " Impôts (différés et provisionnés)",
            " Autres dettes non courantes",
            " Provisions et produits constatés d'avance",
            "    TOTAL PASSIFS NON COURANTS II",
            " PASSIFS COURANTS",
            " Fournisseurs et comptes rattachés",
            " Impôts",
            " Autres dettes",
            " Trésorerie passif",
            "    TOTAL PASSIFS COURANTS III",
            "    TOTAL GÉNÉRAL PASSIF",
        };
        st.colours = {
            {{10, 16, 22, 23}, ui::Rgb{69, 69, 69}, ui::Rgb{255, 255, 255}},
            {{0, 8, 9, 11, 17}, std::nullopt, ui::Rgb{0, 0, 139}},
        };
        // Rows 8 and 9 belong to consolidated statements: shown, without a figure.
        st.blankRows = {0, 8, 9, 11, 17};
        st.subtotalTables = {Liability};
        st.subtotals = {
            {10, rows(1, 7)},
            {16, {12, 13, 14, 15}},
            {22, {18, 19, 20, 21}},
            {23, {10, 16, 22}},
        };
        st.columns = {{2, {Liability}}, {3, {Liability}, {}, true}};
        return st;
    }();
    return s;
}

} // namespace statements
