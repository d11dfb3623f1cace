// Both sides of the balance sheet. Year N takes the balances brought forward with the year's
// figures (withOpeningBalances); the liabilities' year N - 1 is the opening balances alone.
#include "statements/statement_tables.h"

namespace statements {

const Statement& balanceSheetAssets() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " ACTIF IMMOBILISE (NON COURANT)",
            " Ecart d'acquisition (ou goodwill)",
            " Immobilisations incorporelles",
            " Immobilisations corporelles",
            " Immobilisations en cours",
            " Immobilisations financières",
            "    .Titres mis en équivalence - entreprises associées",
            "    .Autres participations et créances rattachées",
            "    .Autres titres immobilisés",
            "    .Prêts et autres actifs financiers non courants",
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
            "             TOTAL GENERAL ACTIF",
        };
        st.gridColumns = 4;
        st.colours = {
            {{10, 21}, ui::Rgb{69, 69, 69}, ui::Rgb{240, 240, 240}},
            {{22}, ui::Rgb{152, 152, 152}, ui::Rgb{255, 250, 250}},
        };
        // clang-format off
        // Condition                                                   row   BRUT        AMORT. PROV.
        st.rules = {
            {prefix("207"),                                              1, {Movement,   None}},
            {prefix("2807", "2907"),                                     1, {None,       Movement}},
            {prefix("20").except({"207"}),                               2, {Movement,   None}},
            {prefix("280").except({"2807"}),                             2, {None,       Movement}},
            {prefix("290").except({"2907"}),                             2, {None,       Movement}},
            {prefix("21", "22").except({"229"}),                         3, {Movement,   None}},
            {prefix("281", "282", "291", "292"),                         3, {None,       Movement}},
            {prefix("23"),                                               4, {Movement,   None}},
            {prefix("293"),                                              4, {None,       Movement}},
            {prefix("265"),                                              6, {Movement,   None}},
            {prefix("26").except({"265", "269"}),                        7, {Movement,   None}},
            {prefix("271", "272", "273"),                                8, {Movement,   None}},
            {prefix("274", "275", "276"),                                9, {Movement,   None}},
            {numbers(300000, 380000),                                   12, {Movement,   None}},
            {prefix("39"),                                              12, {None,       Movement}},
            {prefix("41").except({"419"}),                              14, {Movement,   None}},
            {prefix("491"),                                             14, {None,       Movement}},
            {prefix("409"),                                             15, {Movement,   None}},
            {prefix("42", "43").onlyWhenMovementPositive(),             15, {TotalDebit, None}},
            {prefix("45", "46", "486", "489").onlyWhenMovementPositive(), 15, {TotalDebit, None}},
            {prefix("44").exceptNumbers(444000, 448999).onlyWhenMovementPositive(), 15, {TotalDebit, None}},
            {prefix("495", "496"),                                      15, {None,       Movement}},
            {prefix("444", "445", "447"),                               16, {Movement,   None}},
            {prefix("48").onlyWhenTotalDebitPositive(),                 17, {TotalDebit, None}},
            {prefix("50").except({"509"}),                              19, {Movement,   None}},
            {prefix("519"),                                             20, {Movement,   None}},
            {numbers(510000, 549999).onlyWhenMovementPositive(),        20, {TotalDebit, None}},
            {prefix("59"),                                              20, {None,       Movement}},
        };
        st.tables = 2;
        st.subtotals = {
            {10, rows(0, 9)},
            {21, rows(12, 20)},
            {22, {10, 21}},
        };
        // clang-format on
        // NET (N) is the gross amount plus the depreciation, which is a negative (credit) amount.
        st.columns = {{1, {0}}, {2, {1}}, {3, {0, 1}}};
        st.yearNIncludesOpeningBalances = true;
        return st;
    }();
    return s;
}

const Statement& balanceSheetLiabilities() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " CAPITAUX PROPRES",
            " Capital émis (ou compte de l'exploitant)",
            " Capital non appelé",
            " Primes et réserves (Réserves consolidées (1))",
            " Ecart de réévaluation",
            " Ecart d'équivalence (1)",
            " Résultat net (Résultat net part du groupe) (1)",
            " Autres capitaux propres - Report à nouveau",
            "    .Part de la société consolidante (1)",
            "    .Part des minoritaires (1)",
            "    TOTAL I",
            " PASSIFS NON COURANTS",
            " Emprunts et dettes financières",
            " Impôts (différés et provisionnés)",
            " Autres dettes non courantes",
            " Provisions et produits comptabilisés d'avance",
            "    TOTAL PASSIFS NON COURANTS II",
            " PASSIFS COURANTS",
            " Fournisseurs et comptes rattachés",
            " Impôts",
            " Autres dettes",
            " Trésorerie passif",
            "    TOTAL PASSIFS COURANTS III",
            "    TOTAL GENERAL PASSIF",
        };
        st.gridColumns = 4;
        st.colours = {
            {{10, 16, 22, 23}, ui::Rgb{69, 69, 69}, ui::Rgb{255, 255, 255}},
            {{0, 8, 9, 11, 17}, std::nullopt, ui::Rgb{0, 0, 139}},
        };
        // clang-format off
        // Condition                                        row   N            N - 1
        st.rules = {
            {prefix("101", "108"),                            1, {Movement,    OpeningNet}},
            {prefix("109"),                                   2, {Movement,    OpeningNet}},
            {prefix("104", "106"),                            3, {Movement,    OpeningNet}},
            {prefix("105"),                                   4, {Movement,    OpeningNet}},
            {prefix("107"),                                   5, {Movement,    OpeningNet}},
            {prefix("12"),                                    6, {Movement,    OpeningNet}},
            {prefix("11"),                                    7, {Movement,    OpeningNet}},
            {prefix("16", "17"),                             12, {Movement,    OpeningNet}},
            {prefix("134", "155"),                           13, {Movement,    OpeningNet}},
            {prefix("229"),                                  14, {Movement,    OpeningNet}},
            {prefix("15", "131", "132").except({"155"}),     15, {Movement,    OpeningNet}},
            {prefix("40").except({"409"}),                   18, {Movement,    OpeningNet}},
            {prefix("444", "445", "447"),                    19, {TotalCredit, OpeningCredit}},
            {prefix("419", "509"),                           20, {Movement,    OpeningNet}},
            {prefix("42", "43", "45", "46", "48"),           20, {TotalCredit, OpeningCredit}},
            {numbers(440000, 443999),                        20, {TotalCredit, OpeningCredit}},
            {numbers(448000, 449999),                        20, {TotalCredit, OpeningCredit}},
            {prefix("519"),                                  21, {Movement,    OpeningNet}},
            {prefix("51", "52"),                             21, {TotalCredit, OpeningCredit}},
        };
        st.tables = 2;
        st.subtotals = {
            {8, {3, 5, 6}},
            {9, {1, 2, 4, 7}},
            {10, {8, 9}},
            {16, {12, 13, 14, 15}},
            {22, {18, 19, 20, 21}},
            {23, {10, 16, 22}},
        };
        // clang-format on
        st.columns = {{2, {0}}, {3, {1}}};
        st.yearNIncludesOpeningBalances = true;
        return st;
    }();
    return s;
}

} // namespace statements
