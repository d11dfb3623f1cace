// The cash-flow statement, direct method, from the folios that move cash: receipts positive,
// payments negative, and the cash at both ends positive when there is cash, so that A + B + C is the
// change in cash whenever those folios balance.
#include "statements/statement_tables.h"

namespace statements {

namespace {

// The cash accounts: banks, cash in hand and the transfers between them.
Condition cash() {
    return prefix("51", "53", "54", "58");
}

} // namespace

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
        // Every line of a folio that moves cash, other than the cash lines themselves, goes to the
        // first row that takes it with its own amount: a credit brought cash in, a debit took it out.
        st.rules = join({
            {{cash(), {}}},
            rulesAdding({minus(Movement)}, {
                {prefix("41", "70", "71", "72", "73", "74"),                             1},
                {prefix("66", "627"),                                                    3},
                {prefix("40", "42", "43", "60", "61", "62", "63", "65")
                     .except({"404", "405", "627", "652"}),                              2},
                {prefix("444", "695", "698"),                                            4},
                {prefix("20", "21", "22", "23", "404", "405").debits(),                  8},
                {prefix("20", "21", "22", "23").credits(),                               9},
                {prefix("28", "29", "462", "752", "652"),                                9},
                {prefix("26", "27", "464").debits(),                                    10},
                {prefix("26", "27").credits(),                                          11},
                {prefix("465", "767", "667"),                                           11},
                {prefix("762", "763", "764", "765", "766", "768"),                      12},
                {prefix("761"),                                                         13},
                {prefix("101", "103", "108", "109"),                                    16},
                {prefix("457", "11", "12", "106"),                                      17},
                {prefix("16", "17").credits(),                                          18},
                {prefix("16", "17").debits(),                                           19},
                {anyAccount(),                                                           5},
            }),
        });
        st.exclusive = true;
        st.byCashFolios = true;
        // Cash the day before the period and at its end, positive when there is cash.
        st.balanceRules = {
            {cash(), {{0, 23, OpeningNet}, {0, 24, ClosingBalance}}},
        };
        st.subtotalTables = {0};
        st.subtotals = {
            {6,  {1, 2, 3, 4, 5}},
            {14, {8, 9, 10, 11, 12, 13}},
            {20, {16, 17, 18, 19}},
            {22, {6, 14, 20}},
            {25, {24}, /* minus */ {23}},
        };
        // clang-format on
        st.columns = {{2, {0}}, {3, {0}, {}, true}};
        st.previousNeedsMovements = true;
        return st;
    }();
    return s;
}

} // namespace statements
