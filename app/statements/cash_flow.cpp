// The cash-flow statement, direct method: the counterpart accounts' figures by prefix. Cash coming
// in is the credit of its counterpart, so it reads negative here, and the cash rows follow that sign.
#include "statements/statement_tables.h"

namespace statements {

const Statement& cashFlowStatement() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " 1.Flux de trésorerie provenant des activités opérationnelles :",
            " Encaissement reçus des clients",
            " Sommes versées aux fournisseurs et au personnel",
            " Intérêts et autres frais financiers payés",
            " Impôts sur les résultats payés",
            " Autres flux provenant des activités opérationnelles",
            " Flux de trésorerie net provenant des activités opérationnelles (A)",
            " 2.Flux de trésorerie provenant des activités d\u2019investissement",
            " Décaissements sur acquisition d'immobilisations corporelles ou",
            " Encaissements sur cessions d'immobilisations corporelles ou incorporelles",
            " Décaissements sur acquisition d'immobilisations financières",
            " Encaissements sur cessions d'immobilisations financières",
            " Intérêts encaissés sur placements financiers",
            " Dividendes et quote-part de résultats reçus",
            " Flux de trésorerie net provenant des activités d'investissement (B)",
            " Flux de trésorerie provenant des activités de financement",
            " Encaissements suite à l'émission d'actions",
            " Dividendes et autres distributions effectués",
            " Encaissements provenant d'emprunts",
            " Remboursements d'emprunts ou d'autres dettes assimilés",
            " Flux de trésorerie net provenant des activités de financement (C)",
            " Incidences des variations des taux de change sur liquidités et quasi-liquidités",
            " Variation de trésorerie de la période (A+B+C)",
            " Trésorerie et équivalents de trésorerie à l'ouverture de l'exercice",
            " Trésorerie et équivalents de trésorerie à la clôture de l'exercice",
            " Variation de trésorerie de la période",
        };
        st.gridColumns = 4;
        st.colours = {{{0, 6, 7, 14, 15, 20, 22, 25}, ui::Rgb{211, 211, 211}, ui::Rgb{0, 0, 128}}};
        // clang-format off
        // Condition                                                     row   N                       N - 1
        st.rules = {
            {prefix("41", "70"),                                           1, {Movement,               OpeningNet}},
            {prefix("467", "468", "48"),                                   1, {TotalCredit,            OpeningCredit}},
            {prefix("3", "42", "43"),                                      2, {Movement,               OpeningNet}},
            {prefix("60", "61", "63", "64"),                               2, {Movement,               OpeningNet}},
            {prefix("40").except({"404", "405"}),                          2, {Movement,               OpeningNet}},
            {prefix("62").except({"627"}),                                 2, {Movement,               OpeningNet}},
            {prefix("44").except({"444"}),                                 2, {Movement,               OpeningNet}},
            {prefix("138", "467", "468", "48"),                            2, {TotalDebit,             OpeningDebit}},
            {prefix("66", "627"),                                          3, {Movement,               OpeningNet}},
            {prefix("69", "444", "133", "134"),                            4, {Movement,               OpeningNet}},
            {prefix("404", "405"),                                         8, {Movement,               OpeningNet}},
            {prefix("20", "21", "22", "23", "24", "25"),                   8, {TotalDebit,             OpeningDebit}},
            {prefix("20", "21", "22", "23", "24", "25"),                   9, {TotalCredit,            OpeningCredit}},
            {prefix("462"),                                                9, {TotalCredit,            OpeningCredit}},
            {prefix("28"),                                                 9, {Movement,               OpeningNet}},
            {prefix("26", "27", "464"),                                   10, {TotalDebit,             OpeningDebit}},
            {prefix("26", "27", "465"),                                   11, {TotalCredit,            OpeningCredit}},
            {prefix("761", "762", "763", "765", "766", "768"),            12, {Movement,               OpeningNet}},
            {prefix("17"),                                                16, {TotalCredit,            OpeningCredit}},
            {prefix("457"),                                               17, {TotalDebit,             OpeningDebit}},
            {prefix("10", "11", "16", "18"),                              18, {TotalCredit,            OpeningCredit}},
            {prefix("45").except({"457"}),                                18, {TotalCredit,            OpeningCredit}},
            {prefix("11", "16", "17", "18"),                              19, {TotalDebit,             OpeningDebit}},
            {prefix("45").except({"457"}),                                19, {TotalDebit,             OpeningDebit}},
            // Cash at the opening and at the closing, in the sign of the flows above.
            {prefix("51", "52", "53", "54"),                              23, {minus(OpeningNet),     None}},
            {prefix("51", "52", "53", "54"),                              24, {minus(ClosingBalance), minus(OpeningNet)}},
        };
        st.tables = 2;
        st.subtotals = {
            {6,  {1, 2, 3, 4, 5}},
            {14, {8, 9, 10, 11, 12, 13}},
            {20, {16, 17, 18, 19}},
            {22, {6, 14, 20}},
            // Year N - 1 has no opening cash of its own: its variation stays zero.
            {25, {24}, /* minus */ {23}, /* only table */ 0},
        };
        // clang-format on
        st.columns = {{2, {0}}, {3, {1}}};
        return st;
    }();
    return s;
}

} // namespace statements
