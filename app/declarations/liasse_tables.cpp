// The tables of the liasse fiscale as data. Captions name the SCF accounts each row reads, with the
// titles of the shipped chart; "Autres comptes 63" and the like take what the detailed rows leave, so
// that each total is its accounts' whole balance.
#include "declarations/liasse_tables.h"

#include <stdexcept>

namespace declarations {

using namespace statements;

namespace {

const ui::Rgb kBand{211, 211, 211}, kInk{0, 0, 128};

// Opening, increases (credits), decreases (debits), closing of a depreciation, impairment or provision
// account, as positive amounts.
const std::vector<Source> kAllowances = {minus(OpeningNet), TotalCredit, TotalDebit, minus(ClosingBalance)};

// Each stock account family 30 to 37 gets a row. Its opening net balance, total debits, total
// credits and closing balance go into tables 0 to 3, which grid columns 1 to 4 show. For example,
// an account 31 opening at 500 with 200 debited and 150 credited closes at 550.
Statement stocks() {
    Statement st;
    st.captions = {
        " 30 Stocks de marchandises",
        " 31 Matières premières et fournitures",
        " 32 Autres approvisionnements",
        " 33 En-cours de production de biens",
        " 34 En-cours de production de services",
        " 35 Stocks de produits",
        " 36 Stocks provenant d'immobilisations",
        " 37 Stocks à l'extérieur",
        " Total",
    };
    // One caption column plus the four amount columns.
    st.gridColumns = 5;
    st.colours = {{{rows::kStocksTotal}, kBand, kInk}};
    // clang-format off
    st.rules = rulesAdding({OpeningNet, TotalDebit, TotalCredit, ClosingBalance}, {
        {prefix("30"), 0}, {prefix("31"), 1}, {prefix("32"), 2}, {prefix("33"), 3},
        {prefix("34"), 4}, {prefix("35"), 5}, {prefix("36"), 6}, {prefix("37"), 7},
    });
    // clang-format on
    st.exclusive = true;
    // The total row sums rows 0 to 7 in each of the four tables.
    st.subtotalTables = {0, 1, 2, 3};
    st.subtotals = {{rows::kStocksTotal, statements::rows(0, 7)}};
    st.columns = {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}};
    return st;
}

// The products' stocks at both ends of the year and their change, which the accounts 72 book.
Statement storedOutput() {
    // Accounts 33, 34 and 35 fill tables 0 to 2 with their opening, closing and movement. Accounts
    // 72 fill only table 2 (the variation column) of row 4, negated so that a credit shows
    // positive.
    Statement st;
    st.captions = {
        " 33 En-cours de production de biens",
        " 34 En-cours de production de services",
        " 35 Stocks de produits",
        " Total",
        " 72 Production stockée ou déstockée",
    };
    st.gridColumns = 4;
    st.colours = {{{rows::kStoredTotal}, kBand, kInk}};
    // clang-format off
    st.rules = join({
        rulesAdding({OpeningNet, ClosingBalance, Movement}, {
            {prefix("33"), 0}, {prefix("34"), 1}, {prefix("35"), 2},
        }),
        {{prefix("72"), {{2, rows::kStoredAccount72, minus(Movement)}}}},
    });
    // clang-format on
    st.exclusive = true;
    // The total covers rows 0 to 2 only, so the account 72 row is never added into it. It stays
    // beside the total as a figure to compare.
    st.subtotalTables = {0, 1, 2};
    st.subtotals = {{rows::kStoredTotal, statements::rows(0, 2)}};
    st.columns = {{1, {0}}, {2, {1}}, {3, {2}}};
    // Account 72 has no opening or closing stock, so its cells in grid columns 1 and 2 stay empty.
    st.blankCells = {{rows::kStoredAccount72, 1}, {rows::kStoredAccount72, 2}};
    return st;
}

// Rows of charges or products (credit positive), year N and year N - 1.
Statement byAccount(std::vector<std::string> captions, std::vector<Rule> rules,
                    std::vector<Subtotal> subtotals, std::vector<int> headers, std::vector<int> totals) {
    // All figures are one table of movements. Grid column 1 shows it for year N, and grid column
    // 2, marked for the previous year, shows the same table read for year N - 1.
    Statement st;
    st.captions = std::move(captions);
    st.gridColumns = 3;
    // Total rows get the band colour and ink, while header rows keep their background and take
    // only the ink.
    st.colours = {{totals, kBand, kInk}, {headers, std::nullopt, kInk}};
    st.rules = std::move(rules);
    st.exclusive = true;
    st.subtotalTables = {0};
    st.subtotals = std::move(subtotals);
    // Header rows carry a title and no figures.
    st.blankRows = std::move(headers);
    st.columns = {{1, {0}}, {2, {0}, {}, true}};
    return st;
}

// Each general prefix comes after its detailed ones, and the statement is exclusive, so "63" takes
// only what 631 to 637 leave: 632, 633 or 638 land in row 6. Likewise "64" fills row 12 and "62"
// fills row 22 with 623 and 629. Headers are rows 0, 8 and 14.
Statement charges() {
    // clang-format off
    return byAccount(
        {
            " Charges de personnel",
            "    631 Rémunérations du personnel",
            "    634 Rémunération de l'exploitant individuel",
            "    635 Cotisations aux organismes sociaux",
            "    636 Charges sociales de l'exploitant individuel",
            "    637 Autres charges sociales",
            "    638 Autres charges de personnel",
            "    Total des charges de personnel (63)",
            " Impôts, taxes et versements assimilés",
            "    641 Impôts, taxes et versements assimilés sur rémunérations",
            "    642 Impôts et taxes non récupérables sur le chiffre d'affaires",
            "    645 Autres impôts et taxes (hors impôts sur le résultat)",
            "    Autres comptes 64",
            "    Total des impôts, taxes et versements assimilés (64)",
            " Autres services extérieurs",
            "    621 Personnel extérieur à l'entreprise",
            "    622 Rémunérations d'intermédiaires et honoraires",
            "    624 Transports de biens et transports collectifs du personnel",
            "    625 Déplacements, missions et réceptions",
            "    626 Frais postaux et de télécommunications",
            "    627 Services bancaires et assimilés",
            "    628 Cotisations et divers",
            "    629 Rabais, remises et ristournes obtenus, autres comptes 62",
            "    Total des autres services extérieurs (62)",
        },
        rulesAdding({Movement}, {
            {prefix("631"), 1}, {prefix("634"), 2}, {prefix("635"), 3}, {prefix("636"), 4},
            {prefix("637"), 5}, {prefix("63"), 6},
            {prefix("641"), 9}, {prefix("642"), 10}, {prefix("645"), 11}, {prefix("64"), 12},
            {prefix("621"), 15}, {prefix("622"), 16}, {prefix("624"), 17}, {prefix("625"), 18},
            {prefix("626"), 19}, {prefix("627"), 20}, {prefix("628"), 21}, {prefix("62"), 22},
        }),
        {{rows::kStaffTotal, statements::rows(1, 6)}, {rows::kTaxesTotal, statements::rows(9, 12)},
         {rows::kServicesTotal, statements::rows(15, 22)}},
        {0, 8, 14}, {rows::kStaffTotal, rows::kTaxesTotal, rows::kServicesTotal});
    // clang-format on
}

// Charges 651 to 658 read their movement as it is. Products 751 to 758 read it negated, so credits
// show positive. As in table 3, "65" and "75" come last and take what the detailed prefixes leave.
// Headers are rows 0 and 10.
Statement otherOperating() {
    // clang-format off
    return byAccount(
        {
            " Autres charges opérationnelles",
            "    651 Redevances pour concessions, brevets, licences, logiciels et accès similaires",
            "    652 Moins-values sur sorties d'actifs immobilisés non financiers",
            "    653 Jetons de présence",
            "    654 Pertes sur créances irrécouvrables",
            "    655 Quote-part de résultat sur opérations faites en commun",
            "    656 Amendes et pénalités, subventions accordées, dons et libéralités",
            "    657 Charges exceptionnelles de gestion courante",
            "    658 Autres charges de gestion courante, autres comptes 65",
            "    Total des autres charges opérationnelles (65)",
            " Autres produits opérationnels",
            "    751 Redevances pour concessions, brevets, licences, logiciels et valeurs similaires",
            "    752 Plus-values sur sorties d'actifs immobilisés non financiers",
            "    753 Jetons de présence et rémunérations d'administrateurs ou de gérants",
            "    754 Quotes-parts de subventions d'investissement virées au résultat de l'exercice",
            "    755 Quotes-parts de résultat sur opérations faites en commun",
            "    756 Rentrées sur créances amorties",
            "    757 Produits exceptionnels sur opérations de gestion",
            "    758 Autres produits de gestion courante, autres comptes 75",
            "    Total des autres produits opérationnels (75)",
        },
        join({
            rulesAdding({Movement}, {
                {prefix("651"), 1}, {prefix("652"), 2}, {prefix("653"), 3}, {prefix("654"), 4},
                {prefix("655"), 5}, {prefix("656"), 6}, {prefix("657"), 7}, {prefix("65"), 8},
            }),
            rulesAdding({minus(Movement)}, {
                {prefix("751"), 11}, {prefix("752"), 12}, {prefix("753"), 13}, {prefix("754"), 14},
                {prefix("755"), 15}, {prefix("756"), 16}, {prefix("757"), 17}, {prefix("75"), 18},
            }),
        }),
        {{rows::kOtherChargesTotal, statements::rows(1, 8)}, {rows::kOtherProductsTotal, statements::rows(11, 18)}},
        {0, 10}, {rows::kOtherChargesTotal, rows::kOtherProductsTotal});
    // clang-format on
}

// A depreciation account opening with a credit balance of 1000, credited 300 and debited 100,
// shows 1000, 300, 100 and 1200 through the allowance sources. Prefixes go from specific to
// general: 2807 reaches row 0 before 280 could take it, and 2818 falls through to row 5 by "281".
Statement depreciation() {
    Statement st;
    st.captions = {
        " Écart d'acquisition (goodwill)",
        " Immobilisations incorporelles",
        " Terrains et agencements de terrains",
        " Constructions",
        " Installations techniques, matériel et outillage industriels",
        " Autres immobilisations corporelles",
        " Immobilisations mises en concession",
        " Immobilisations en cours",
        " Immobilisations financières",
        " Total",
    };
    // The grid has the caption, the four allowance columns and two further titled columns. Only
    // grid columns 1 to 4 are mapped to the statement's tables.
    st.gridColumns = 7;
    st.colours = {{{rows::kDepreciationTotal}, kBand, kInk}};
    // clang-format off
    st.rules = rulesAdding(kAllowances, {
        {prefix("2807", "2907"),                 0},
        {prefix("280", "290"),                   1},
        {prefix("2811", "2812", "2911", "2912"), 2},
        {prefix("2813", "2913"),                 3},
        {prefix("2815", "2915"),                 4},
        {prefix("281", "291"),                   5},
        {prefix("282", "292"),                   6},
        {prefix("293"),                          7},
        {prefix("296", "297", "298"),            8},
    });
    // clang-format on
    st.exclusive = true;
    st.subtotalTables = {0, 1, 2, 3};
    // The total sums the nine families, rows 0 to 8, in each of the four tables.
    st.subtotals = {{rows::kDepreciationTotal, statements::rows(0, 8)}};
    st.columns = {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}};
    return st;
}

// Rows 0 and 3 are headings with no figures. The total adds the six account rows 1, 2 and 4 to 7,
// so the blank headings stay out of it. Each row reads its accounts through the same allowance
// sources as table 5.
Statement provisions() {
    Statement st;
    st.captions = {
        " Provisions pour risques et charges",
        "    Provisions - passifs non courants (15)",
        "    Provisions - passifs courants (481)",
        " Pertes de valeur",
        "    Sur immobilisations (29)",
        "    Sur stocks et en-cours (39)",
        "    Sur comptes de tiers (49)",
        "    Sur actifs financiers courants (59)",
        " Total",
    };
    st.gridColumns = 5;
    st.colours = {{{rows::kProvisionsTotal}, kBand, kInk}, {{0, 3}, std::nullopt, kInk}};
    st.blankRows = {0, 3};
    // clang-format off
    st.rules = rulesAdding(kAllowances, {
        {prefix("15"),  rows::kProvisionsRisks},
        {prefix("481"), rows::kProvisionsCurrent},
        {prefix("29"),  rows::kLossesFixed},
        {prefix("39"),  rows::kLossesStocks},
        {prefix("49"),  rows::kLossesThirdParties},
        {prefix("59"),  rows::kLossesFinancial},
    });
    // clang-format on
    st.exclusive = true;
    st.subtotalTables = {0, 1, 2, 3};
    st.subtotals = {{rows::kProvisionsTotal, {1, 2, 4, 5, 6, 7}}};
    st.columns = {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}};
    return st;
}

// Prefixes text with n spaces. The year column titles use it to shift "Exercice N" and "Montant"
// by six.
std::string blanks(int n, const char* text) {
    return std::string(std::size_t(n), ' ') + text;
}

// These four columns, each 120 wide, are shared by tables 5, 8, 8/1 and 8/2, after their own
// leading columns.
const std::vector<ColumnTitle> kAllowanceColumns = {
    {"Cumul au début de l'exercice", 120},
    {"Dotations de l'exercice", 120},
    {"Reprises et diminutions", 120},
    {"Cumul à la fin de l'exercice", 120},
};

// first is taken by value, so the shared column list is copied and never changed.
std::vector<ColumnTitle> with(std::vector<ColumnTitle> first, const std::vector<ColumnTitle>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace

// Built once on first call. Each of the 15 keys appears exactly once. Table 7's amount columns
// skip the folio, name and date columns, and table 11's skip column 4, the rate or type of
// control.
const std::vector<LiasseTab>& liasseTabs() {
    static const std::vector<LiasseTab> tabs = {
        {LiasseKey::Stocks,
         "1",
         "1",
         "Tableau 1",
         "TABLEAU 1 : MOUVEMENTS DES STOCKS",
         {{"Stocks", 330},
          {"Stock au début de l'exercice", 120},
          {"Mouvements débit", 120},
          {"Mouvements crédit", 120},
          {"Stock à la fin de l'exercice", 120}},
         {1, 2, 3, 4}},
        {LiasseKey::StoredOutput,
         "2",
         "2",
         "Tableau 2",
         "TABLEAU 2 : FLUCTUATION DE LA PRODUCTION STOCKÉE",
         {{"Production stockée", 330},
          {"Stock au début de l'exercice", 120},
          {"Stock à la fin de l'exercice", 120},
          {"Variation (fin - début)", 120}},
         {1, 2, 3}},
        {LiasseKey::Charges,
         "3",
         "3",
         "Tableau 3",
         "TABLEAU 3 : CHARGES DE PERSONNEL, IMPÔTS, TAXES ET VERSEMENTS ASSIMILÉS, AUTRES SERVICES",
         {{"Désignation", 450}, {blanks(6, "Exercice N"), 120}, {blanks(6, "Exercice N - 1"), 120}},
         {1, 2}},
        {LiasseKey::OtherOperating,
         "4",
         "4",
         "Tableau 4",
         "TABLEAU 4 : AUTRES CHARGES ET PRODUITS OPÉRATIONNELS",
         {{"Désignation", 450}, {blanks(6, "Exercice N"), 120}, {blanks(6, "Exercice N - 1"), 120}},
         {1, 2}},
        {LiasseKey::Depreciation,
         "5",
         "5",
         "Tableau 5",
         "TABLEAU 5 : AMORTISSEMENTS ET PERTES DE VALEUR",
         with(with({{"Immobilisations", 280}}, kAllowanceColumns),
              {{"Dotations fiscalement déductibles", 120}, {"Écart (dotations non déductibles)", 120}}),
         {1, 2, 3, 4, 5, 6}},
        {LiasseKey::Acquisitions,
         "6",
         "6",
         "Tableau 6",
         "TABLEAU 6 : IMMOBILISATIONS CRÉÉES OU ACQUISES AU COURS DE L'EXERCICE",
         {{"Immobilisations", 330},
          {"Montant brut", 120},
          {"TVA déduite", 120},
          {"Montant net à amortir", 120}},
         {1, 2, 3}},
        {LiasseKey::Disposals,
         "7",
         "7",
         "Tableau 7",
         "TABLEAU 7 : IMMOBILISATIONS CÉDÉES AU COURS DE L'EXERCICE (PLUS OU MOINS-VALUES)",
         {{"Folio", 50},
          {"Nature des immobilisations cédées", 220},
          {"Date d'acquisition", 90},
          {"Montant brut", 105},
          {"Amortissements et pertes de valeur", 105},
          {"Valeur nette comptable", 105},
          {"Prix de cession", 105},
          {"Plus ou moins-value", 105}},
         {3, 4, 5, 6, 7}},
        {LiasseKey::Provisions,
         "8",
         "8",
         "Tableau 8",
         "TABLEAU 8 : PROVISIONS ET PERTES DE VALEUR",
         with({{"Provisions et pertes de valeur", 330}}, kAllowanceColumns),
         {1, 2, 3, 4}},
        {LiasseKey::ReceivableLosses,
         "8/1",
         "8-1",
         "Tableau 8/1",
         "TABLEAU 8/1 : PERTES DE VALEUR SUR CRÉANCES",
         with({{"Compte", 70}, {"Intitulé", 260}}, kAllowanceColumns),
         {2, 3, 4, 5}},
        {LiasseKey::ShareLosses,
         "8/2",
         "8-2",
         "Tableau 8/2",
         "TABLEAU 8/2 : PERTES DE VALEUR SUR ACTIONS ET PARTS SOCIALES",
         with({{"Compte", 70}, {"Intitulé", 260}}, kAllowanceColumns),
         {2, 3, 4, 5}},
        {LiasseKey::FiscalResult,
         "9",
         "9",
         "Tableau 9",
         "TABLEAU 9 : DÉTERMINATION DU RÉSULTAT FISCAL ET IMPÔT SUR LES BÉNÉFICES",
         {{"Désignation", 500}, {blanks(6, "Exercice N"), 130}, {blanks(6, "Exercice N - 1"), 130}},
         {1, 2}},
        {LiasseKey::Allocation,
         "10",
         "10",
         "Tableau 10",
         "TABLEAU 10 : AFFECTATION DU RÉSULTAT DE L'EXERCICE N - 1",
         {{"Désignation", 500}, {blanks(6, "Montant"), 130}},
         {1}},
        {LiasseKey::Subsidiaries,
         "11",
         "11",
         "Tableau 11",
         "TABLEAU 11 : FILIALES ET PARTICIPATIONS",
         {{"Filiales et entités associées", 250},
          {"Capitaux propres", 100},
          {"Q/P capital détenu", 100},
          {"Valeur comp. des titres", 100},
          {"Taux ou type de contrôle", 100},
          {"Résultat dernier Ex.", 100},
          {"Dividendes encaissés", 100},
          {"Prêts et avances ac.", 100},
          {"Pertes de valeurs", 100}},
         {1, 2, 3, 5, 6, 7, 8}},
        {LiasseKey::Fees,
         "12",
         "12",
         "Tableau 12",
         "TABLEAU 12 : COMMISSIONS, COURTAGES, REDEVANCES, HONORAIRES, SOUS-TRAITANCE, RÉMUNÉRATIONS "
         "DIVERSES ET FRAIS DE SIÈGE",
         {{"Bénéficiaire", 230}, {"Compte", 70}, {"NIF", 140}, {"Adresse", 250}, {"Montant", 120}},
         {4}},
        {LiasseKey::ProfessionalTax,
         "13",
         "13",
         "Tableau 13",
         "TABLEAU 13 : TAXE SUR L'ACTIVITÉ PROFESSIONNELLE (TAP)",
         {{"Désignation", 500}, {blanks(6, "Montant"), 130}},
         {1}},
    };
    return tabs;
}

// An unknown key makes tabIndex throw std::out_of_range before at() is reached.
const LiasseTab& liasseTab(LiasseKey key) {
    return liasseTabs().at(std::size_t(tabIndex(key)));
}

// Linear search over the tab list. The returned index is the key's position there, not its enum
// value.
int tabIndex(LiasseKey key) {
    const auto& tabs = liasseTabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].key == key) return int(i);
    throw std::out_of_range("liasse table");
}

// The six statements are built on the first call and returned by address afterwards. Tables 6, 7,
// 8/1, 8/2 and 9 to 13 get nullptr.
const Statement* liasseStatement(LiasseKey key) {
    static const Statement s1 = stocks(), s2 = storedOutput(), s3 = charges(), s4 = otherOperating(),
                           s5 = depreciation(), s8 = provisions();
    switch (key) {
    case LiasseKey::Stocks:
        return &s1;
    case LiasseKey::StoredOutput:
        return &s2;
    case LiasseKey::Charges:
        return &s3;
    case LiasseKey::OtherOperating:
        return &s4;
    case LiasseKey::Depreciation:
        return &s5;
    case LiasseKey::Provisions:
        return &s8;
    default:
        return nullptr;
    }
}

// Goodwill 207 is excluded from the intangible row, so it is counted once. The "Autres
// immobilisations corporelles" row takes classes 21 and 22 except the prefixes with their own rows
// and 229. For example, 2183 goes there, while 2182 is matériel de transport.
const std::vector<Family>& acquisitionFamilies() {
    static const std::vector<Family> families = {
        {" Écart d'acquisition (goodwill)", prefix("207")},
        {" Immobilisations incorporelles", prefix("20").except({"207"})},
        {" Terrains et agencements de terrains", prefix("211", "212")},
        {" Constructions", prefix("213")},
        {" Installations techniques, matériel et outillage industriels", prefix("215")},
        {" Matériel de transport", prefix("2182")},
        {" Autres immobilisations corporelles",
         prefix("21", "22").except({"211", "212", "213", "215", "2182", "229"})},
        {" Immobilisations en cours", prefix("232", "237", "238")},
    };
    return families;
}

const std::vector<std::string>& feeAccountPrefixes() {
    static const std::vector<std::string> prefixes = {"611", "621", "622", "651"};
    return prefixes;
}

} // namespace declarations
