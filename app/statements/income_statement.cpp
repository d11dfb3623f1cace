// The income statement by nature: the lines of the period on the accounts of classes 6 and 7, products
// and charges both as positive amounts, each subtotal the difference its caption names on the figures
// shown (value added = I - II), so that a profit is positive. Year N - 1 is the closed year's statement.
#include "statements/statement_tables.h"

namespace statements {

const Statement& incomeStatement() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Ventes et produits annexes",
            " Variation stocks produits finis et en cours",
            " Production immobilisée",
            " Subventions d'exploitation",
            " I. PRODUCTION DE L'EXERCICE",
            " Achats consommés",
            " Services extérieurs et autres consommations",
            " II. CONSOMMATION DE L'EXERCICE",
            " III. VALEUR AJOUTÉE D'EXPLOITATION (I-II)",
            " Charges de personnel",
            " Impôts, taxes et versements assimilés",
            " IV. EXCÉDENT BRUT D'EXPLOITATION",
            " Autres produits opérationnels",
            " Autres charges opérationnelles",
            " Dotations aux amortissements, provisions et pertes de valeur",
            " Reprise sur pertes de valeurs et provisions",
            " V. RÉSULTAT OPÉRATIONNEL",
            " Produits financiers",
            " Charges financières",
            " VI. RÉSULTAT FINANCIER",
            " VII. RÉSULTAT ORDINAIRE AVANT IMPÔTS (V+VI)",
            " Impôts exigibles sur résultats ordinaires",
            " Impôts différés (Variations) sur résultats ordinaires",
            "    TOTAL DES PRODUITS DES ACTIVITÉS ORDINAIRES",
            "    TOTAL DES CHARGES DES ACTIVITÉS ORDINAIRES",
            " VIII. RÉSULTAT NET DES ACTIVITÉS ORDINAIRES",
            " Éléments extraordinaires (produits) (à préciser)",
            " Éléments extraordinaires (charges) (à préciser)",
            " IX. RÉSULTAT EXTRAORDINAIRE",
            " X. RÉSULTAT NET DE L'EXERCICE",
            " Part dans les résultats nets des sociétés mises en équivalence (1)",
            " XI. RÉSULTAT NET DE L'ENSEMBLE CONSOLIDÉ (1)",
            " Dont part des minoritaires (1)",
            " Part du groupe (1)",
        };
        st.gridColumns = 4;
        st.colours = {
            {{4, 7, 8, 11, 16, 19, 20, 23, 24, 25, 28, 29, 31}, ui::Rgb{211, 211, 211}, ui::Rgb{0, 0, 128}}};
        // clang-format off
        // Each account of classes 6 and 7 is taken by the first rule that holds, with the period's
        // balance as a product (credit positive) or a charge (debit positive).
        const std::vector<Source> product = {minus(Movement)}, charge = {Movement};
        st.rules = join({
            rulesAdding(product, {
                {prefix("70"),           0},
                {prefix("72"),           1},
                {prefix("73"),           2},
                {prefix("74"),           3},
                {prefix("75"),          12},
                {prefix("78"),          15},
                {prefix("76"),          17},
                {prefix("77"),          26},
            }),
            rulesAdding(charge, {
                {prefix("60"),           5},
                {prefix("61", "62"),     6},
                {prefix("63"),           9},
                {prefix("64"),          10},
                {prefix("65"),          13},
                {prefix("68"),          14},
                {prefix("66"),          18},
                {prefix("690", "695", "698"), 21},
                {prefix("692", "693"),  22},
                {prefix("67"),          27},
            }),
            // What no row names: taxes on the result, other charges, other products.
            fallbacks(rulesAdding(charge, {
                {prefix("69"),          21},
                {prefix("6"),           13},
            })),
            fallbacks(rulesAdding(product, {
                {prefix("7"),           12},
            })),
        });
        st.exclusive = true;
        st.classification =
            Classification{prefix("6", "7"), Movement, "Comptes non classés dans le compte de résultat : "};
        st.subtotalTables = {0};
        // Each subtotal as its caption reads on the figures shown: I - II, V + VI, ...
        st.subtotals = {
            {4,  {0, 1, 2, 3}},
            {7,  {5, 6}},
            {8,  {4}, /* minus */ {7}},
            {11, {8}, /* minus */ {9, 10}},
            {16, {11, 12, 15}, /* minus */ {13, 14}},
            {19, {17}, /* minus */ {18}},
            {20, {16, 19}},
            {23, {4, 12, 15, 17}},
            {24, {7, 9, 10, 13, 14, 18, 21, 22}},
            {25, {23}, /* minus */ {24}},
            {28, {26}, /* minus */ {27}},
            {29, {25, 28}},
        };
        // Consolidated statements only: shown, without a figure.
        st.blankRows = {30, 31, 32, 33};
        // clang-format on
        st.columns = {{2, {0}}, {3, {0}, {}, true}};
        return st;
    }();
    return s;
}

} // namespace statements
