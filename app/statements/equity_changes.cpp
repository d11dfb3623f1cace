// Changes in equity: one column per component, the balance brought forward (N-1), the year's
// changes and the closing balance (N), so that each column reconciles:
// row 7 + rows 8 to 14 = row 15.
#include "statements/statement_tables.h"

namespace statements {

namespace {

// Value tables, one per component column.
enum Component { Capital, Premium, Valuation, Revaluation, ResultReserves };

} // namespace

const Statement& equityChangesStatement() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Solde au 31 décembre N-2",
            " Changement de méthode comptable",
            " Correction d'erreurs significatives",
            " Réévalutation des immobilisations",
            " Profits ou pertes non comptabilisés dans le compte de résultat",
            " Dividendes payés",
            " Résultat net de l'exercice",
            " Solde au 31 décembre N-1",
            " Changement de méthode comptable",
            " Correction d'erreurs significatives",
            " Réévaluation des immobilisations",
            " Profits ou pertes non comptabilisés dans le compte de résultat",
            " Dividendes payés",
            " Augmentation de capital",
            " Résultat net de l'exercice",
            " Solde au 31 décembre N",
        };
        st.gridColumns = 7;
        st.colours = {{{0, 7, 15}, ui::Rgb{211, 211, 211}, ui::Rgb{0, 0, 128}}};
        const Condition capital = prefix("101", "108", "109");
        const Condition premium = prefix("103");
        const Condition valuation = prefix("104");
        const Condition revaluation = prefix("105");
        const Condition resultReserves = prefix("106", "107", "11", "12");
        auto in = [](Component c, Source source) {
            std::array<Source, kValueTables> adds{};
            adds[std::size_t(c)] = source;
            return adds;
        };
        // clang-format off
        st.rules = {
            // Solde au 31 décembre N-1
            {capital,            7, in(Capital,        OpeningNet)},
            {premium,            7, in(Premium,        OpeningNet)},
            {valuation,          7, in(Valuation,      OpeningNet)},
            {revaluation,        7, in(Revaluation,    OpeningNet)},
            {resultReserves,     7, in(ResultReserves, OpeningNet)},
            // Réévaluation des immobilisations
            {revaluation,       10, in(Revaluation,    Movement)},
            // Profits ou pertes non comptabilisés dans le compte de résultat
            {valuation,         11, in(Valuation,      Movement)},
            // Dividendes payés: what the appropriation of the result did not keep in equity
            {prefix("12"),      12, in(ResultReserves, TotalDebit)},
            {prefix("106", "107", "11"), 12, in(ResultReserves, Movement)},
            // Augmentation de capital
            {capital,           13, in(Capital,        Movement)},
            {premium,           13, in(Premium,        Movement)},
            // Résultat net de l'exercice
            {prefix("12"),      14, in(ResultReserves, minus(TotalCredit))},
            // Solde au 31 décembre N
            {capital,           15, in(Capital,        ClosingBalance)},
            {premium,           15, in(Premium,        ClosingBalance)},
            {valuation,         15, in(Valuation,      ClosingBalance)},
            {revaluation,       15, in(Revaluation,    ClosingBalance)},
            {resultReserves,    15, in(ResultReserves, ClosingBalance)},
        };
        // clang-format on
        st.tables = 5;
        st.columns = {{1, {Capital}},     {2, {Premium}},        {3, {Valuation}},
                      {4, {Revaluation}}, {5, {ResultReserves}}, {6, {0, 1, 2, 3, 4}}};
        return st;
    }();
    return s;
}

} // namespace statements
