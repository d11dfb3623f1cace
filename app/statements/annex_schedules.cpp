// The annex schedules computed from the books: impairments of fixed assets and of current assets,
// provisions (opening + increases - reversals = closing, in the reader's sign: amounts positive), and
// the global result (the result and the changes booked directly in equity).
#include "statements/statement_tables.h"

#include <map>

namespace statements {

namespace {

const ui::Rgb kBand{211, 211, 211}, kInk{0, 0, 128};

// Opening, increases (credits), reversals (debits), closing of an impairment or a provision account.
const std::vector<Source> kMovements = {minus(OpeningNet), TotalCredit, TotalDebit, minus(ClosingBalance)};

} // namespace

const Statement& fixedAssetImpairments() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Écart d'acquisition (goodwill)",
            " Immobilisations incorporelles",
            " Immobilisations corporelles",
            " Immobilisations en cours",
            " Participations et créances rattachées",
            " Autres actifs financiers non courants",
            " Total",
        };
        st.gridColumns = 6;
        st.colours = {{{6}, kBand, kInk}};
        // clang-format off
        // The impairments the balance sheet deducts from its non-current assets, row by row.
        st.rules = rulesAdding(kMovements, {
            {prefix("2907"),             0},
            {prefix("290"),              1},
            {prefix("291", "292"),       2},
            {prefix("293"),              3},
            {prefix("296"),              4},
            {prefix("297", "298"),       5},
        });
        // clang-format on
        st.exclusive = true;
        st.subtotalTables = {0, 1, 2, 3};
        st.subtotals = {{6, rows(0, 5)}};
        st.columns = {{2, {0}}, {3, {1}}, {4, {2}}, {5, {3}}};
        return st;
    }();
    return s;
}

const Statement& provisionsSchedule() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Provisions passifs non courants",
            "    .Pensions et obligations similaires",
            "    .Impôts",
            "    .Renouvellement des immobilisations en concession",
            "    .Autres provisions pour charges",
            "    Total provisions passifs non courants",
            " Provisions passifs courants",
            "    .Provisions - passifs courants",
            "    Total provisions passifs courants",
            " Total général",
        };
        st.gridColumns = 6;
        st.colours = {{{5, 8, 9}, kBand, kInk}};
        st.blankRows = {0, 6};
        // clang-format off
        st.rules = rulesAdding(kMovements, {
            {prefix("153"),              1},
            {prefix("155"),              2},
            {prefix("156"),              3},
            {prefix("15"),               4},
            {prefix("481"),              7},
        });
        // clang-format on
        st.exclusive = true;
        st.subtotalTables = {0, 1, 2, 3};
        st.subtotals = {{5, rows(1, 4)}, {8, {7}}, {9, {5, 8}}};
        st.columns = {{2, {0}}, {3, {1}}, {4, {2}}, {5, {3}}};
        return st;
    }();
    return s;
}

// The gross values are the balance sheet's own, by its rules (every sub-account by the first that
// holds, on the side of its balance), so that each row details one row of the balance sheet.
const Statement& currentAssetImpairments() {
    static const Statement s = [] {
        const std::map<int, int> detailed = {
            {sheet::kStocks, 0}, {sheet::kCustomers, 1}, {sheet::kOtherDebtors, 2}, {sheet::kInvestments, 3}};
        Statement st;
        st.captions = {
            " Stocks et encours",
            " Clients",
            " Autres débiteurs",
            " Placements et autres actifs financiers courants",
            " Total",
        };
        st.gridColumns = 8;
        st.colours = {{{4}, kBand, kInk}};
        for (const Rule& rule : balanceSheetRules()) {
            Rule kept{rule.when, {}};
            for (const Target& t : rule.adds) {
                auto row = detailed.find(t.row);
                if (t.table == sheet::Liability || row == detailed.end()) continue;
                if (t.table == sheet::Gross) {
                    kept.adds.push_back({0, row->second, ClosingBalance});
                } else {
                    for (std::size_t i = 0; i < kMovements.size(); ++i)
                        kept.adds.push_back({int(i) + 1, row->second, kMovements[i]});
                }
            }
            st.rules.push_back(std::move(kept));
        }
        st.exclusive = true;
        st.subtotalTables = {0, 1, 2, 3, 4};
        st.subtotals = {{4, rows(0, 3)}};
        // Gross value at the closing, impairment opening, of the year, reversals, closing, net value.
        st.columns = {{2, {0}}, {3, {1}}, {4, {2}}, {5, {3}}, {6, {4}}, {7, {0}, {4}}};
        return st;
    }();
    return s;
}

const Statement& globalIncomeStatement() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Résultat net de l'exercice", " Écarts d'évaluation",           " Écarts de réévaluation",
            " Écarts d'équivalence",       " RÉSULTAT GLOBAL DE L'EXERCICE",
        };
        st.gridColumns = 6;
        st.colours = {{{4}, kBand, kInk}};
        enum { kIncome, kEquity };
        // clang-format off
        // Credit balances positive: a profit, a revaluation surplus.
        st.rules = {
            {prefix("6", "7"),  {{kIncome, 0, minus(Movement)}}},
            {prefix("104"),     {{kEquity, 1, minus(Movement)}}},
            {prefix("105"),     {{kEquity, 2, minus(Movement)}}},
            {prefix("107"),     {{kEquity, 3, minus(Movement)}}},
        };
        // clang-format on
        st.exclusive = true;
        st.subtotalTables = {kIncome, kEquity};
        st.subtotals = {{4, rows(0, 3)}};
        // In the income statement, directly in equity, both (year N and year N - 1).
        st.columns = {
            {2, {kIncome}}, {3, {kEquity}}, {4, {kIncome, kEquity}}, {5, {kIncome, kEquity}, {}, true}};
        st.blankCells = {{0, 3}, {1, 2}, {2, 2}, {3, 2}};
        return st;
    }();
    return s;
}

} // namespace statements
