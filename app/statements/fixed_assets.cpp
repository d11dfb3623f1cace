// The fixed-asset schedules over the period. Evolution: gross value the day before the period +
// increases - decreases = gross value at its end. Depreciation: credit balances read as positive
// amounts, opening + augmentations - diminutions = closing. The total of each is the sum of every row
// it shows, goodwill included.
#include "statements/statement_tables.h"

namespace statements {

// Built once on the first call and returned as the same object after that. The rules are not
// exclusive, so an account adds to every row whose condition it meets. The except lists keep each
// account on one row: 2051 matches both "2051" and "20", and only row 3's except stops it from
// being counted twice.
const Statement& fixedAssetEvolution() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Écart d'acquisition",
            " Immobilisations incorporelles",
            " Logiciels",
            " Autres immobilisations incorporelles",
            " Immobilisations corporelles",
            " Terrains",
            " Bâtiments et constructions",
            " Installations, machines et outillages",
            " Matériel de transport",
            " Autres immobilisations corporelles",
            " Immobilisations en cours",
            " Immobilisations corporelles en cours",
            " Immobilisations incorporelles en cours",
            " Avances sur immobilisations",
            " Immobilisations financières",
            " Titres des filiales",
            " Titres mis en équivalence - entreprises associées",
            " Autres participations et créances rattachées",
            " Autres titres immobilisés",
            " Prêts et autres actifs financiers non courants",
            " Total général",
        };
        // Grid columns 1 to 4 show tables 0 to 3, one value column each.
        st.gridColumns = 5;
        // The grey rows are the group headings and the general total, which are the rows
        // computeSubtotals fills rather than the rules.
        st.colours = {{{1, 4, 10, 14, 20}, ui::Rgb{211, 211, 211}, ui::Rgb{0, 0, 128}}};
        // clang-format off
        // Valeur brute (Ouv.), Augmentation, Diminution, Valeur brute (Clot.)
        st.rules = rulesAdding({OpeningNet, TotalDebit, TotalCredit, ClosingBalance}, {
            {prefix("207"),                                                        0},
            {prefix("204", "2051"),                                                2},
            {prefix("20").except({"204", "2051", "207"}),                          3},
            {prefix("211", "212"),                                                 5},
            {prefix("213"),                                                        6},
            {prefix("215"),                                                        7},
            {prefix("2182"),                                                       8},
            {prefix("21", "22").except({"211", "212", "213", "215", "2182", "229"}), 9},
            {prefix("232"),                                                       11},
            {prefix("237"),                                                       12},
            {prefix("238"),                                                       13},
            {prefix("261"),                                                       15},
            {prefix("265"),                                                       16},
            {prefix("26").except({"261", "265", "269"}),                          17},
            {prefix("271", "272", "273"),                                         18},
            {prefix("274", "275", "276"),                                         19},
        });
        st.subtotalTables = {0, 1, 2, 3};
        // Each group row sums its detail rows in tables 0 to 3. Row 20 adds goodwill (row 0) to
        // the four group rows, so each detail row is counted once. Example: a 2131 with an opening
        // debit of 10000, period debits of 2000 and credits of 500 lands in row 6 as 10000, 2000,
        // 500, 11500, and 10000 + 2000 - 500 = 11500.
        st.subtotals = {
            {1,  {2, 3}},
            {4,  {5, 6, 7, 8, 9}},
            {10, {11, 12, 13}},
            {14, {15, 16, 17, 18, 19}},
            {20, {0, 1, 4, 10, 14}},
        };
        // clang-format on
        st.columns = {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}};
        return st;
    }();
    return s;
}

// Depreciation accounts carry credit balances, so the opening and closing figures are negated.
// Credits count as augmentations and debits as diminutions.
const Statement& depreciationSchedule() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Écart d'acquisition",
            " Immobilisations incorporelles",
            " Logiciels",
            " Autres immobilisations incorporelles",
            " Immobilisations corporelles",
            " Terrains",
            " Bâtiments et constructions",
            " Installations, machines et outillages",
            " Matériel de transport",
            " Autres immobilisations corporelles",
            " Total général",
        };
        st.gridColumns = 6;
        st.colours = {{{1, 4, 10}, ui::Rgb{211, 211, 211}, ui::Rgb{0, 0, 128}}};
        // clang-format off
        // Opening depreciation, augmentations, diminutions, closing depreciation.
        st.rules = rulesAdding({minus(OpeningNet), TotalCredit, TotalDebit, minus(ClosingBalance)}, {
            {prefix("2807"),                                                 0},
            {prefix("2804", "28051"),                                        2},
            {prefix("280"),                                                  3},
            {prefix("2811", "2812"),                                         5},
            {prefix("2813"),                                                 6},
            {prefix("2815"),                                                 7},
            {prefix("28182"),                                                8},
            {prefix("281", "282"),                                           9},
        });
        // Needed because these prefixes overlap: the first rule that holds takes the account. So
        // 28045 stops at row 2 ("2804") before the broader "280" of row 3, and 28182 stops at row
        // 8 before "281" of row 9. Without this, those accounts would reach two rows, and their
        // group subtotal twice. Example: a 2813 with an opening credit of 800 and a period credit
        // of 200 adds 800, 200, 0, 1000 to row 6.
        st.exclusive = true;
        st.subtotalTables = {0, 1, 2, 3};
        // The row 10 total is goodwill depreciation (row 0) plus the two group rows 1 and 4.
        st.subtotals = {
            {1,  {2, 3}},
            {4,  {5, 6, 7, 8, 9}},
            {10, {0, 1, 4}},
        };
        // clang-format on
        st.columns = {{2, {0}}, {3, {1}}, {4, {2}}, {5, {3}}};
        return st;
    }();
    return s;
}

} // namespace statements
