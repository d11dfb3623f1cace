// Changes in equity, credit balances positive: one column per component, its balance the day before
// the period (N-1), the period's changes and its balance at the period's end (N), so that each column
// reconciles (row 8 + rows 9 to 15 = row 16) and the total of row 16 is the balance sheet's equity.
// The block of year N - 1 (rows 0 to 7) is the same statement over the closed year's figures; it
// stays blank when they are not known, or when the period does not open where that year closed.
// The balance rows name their days.
#include "statements/statement_tables.h"

#include "store/dates.h"

namespace statements {

namespace {

// Value tables, one per component column.
enum Component { Capital, Premium, Valuation, Revaluation, ResultReserves };

// Rows of year N; year N - 1 has the same rows 8 places higher.
enum Row {
    kOpening = 8,
    kRevaluationRow = 11,
    kNotInIncome = 12,
    kDividends = 13,
    kCapitalIncrease = 14,
    kResult = 15,
    kClosing = 16,
};

Target in(Component c, int row, Source source) {
    return {c, row, source};
}

// "31 décembre 2025", "1er avril 2025".
std::string spelledDate(const store::Date& d) {
    static const char* const months[] = {"janvier",   "février", "mars",     "avril",
                                         "mai",       "juin",    "juillet",  "août",
                                         "septembre", "octobre", "novembre", "décembre"};
    return (d.day == 1 ? std::string("1er") : std::to_string(d.day)) + " " + months[d.month - 1] + " " +
           std::to_string(d.year);
}

} // namespace

const Statement& equityChangesStatement() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " Solde au 31 décembre N-2",
            " Changement de méthode comptable",
            " Correction d'erreurs significatives",
            " Réévaluation des immobilisations",
            " Profits ou pertes non comptabilisés dans le compte de résultat",
            " Dividendes payés",
            " Augmentation de capital",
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
        st.colours = {{{0, 8, 16}, ui::Rgb{211, 211, 211}, ui::Rgb{0, 0, 128}}};
        const Condition capital = prefix("100", "101", "108", "109");
        const Condition premium = prefix("103");
        const Condition valuation = prefix("104");
        const Condition revaluation = prefix("105");
        const Condition reserves = prefix("106", "107", "11", "12");
        const Condition result = prefix("6", "7");
        // clang-format off
        st.rules = {
            // Balances the day before the period and at its end
            {capital,       {in(Capital,        kOpening, minus(OpeningNet)), in(Capital,        kClosing, minus(ClosingBalance))}},
            {premium,       {in(Premium,        kOpening, minus(OpeningNet)), in(Premium,        kClosing, minus(ClosingBalance))}},
            {valuation,     {in(Valuation,      kOpening, minus(OpeningNet)), in(Valuation,      kClosing, minus(ClosingBalance))}},
            {revaluation,   {in(Revaluation,    kOpening, minus(OpeningNet)), in(Revaluation,    kClosing, minus(ClosingBalance))}},
            {reserves,      {in(ResultReserves, kOpening, minus(OpeningNet)), in(ResultReserves, kClosing, minus(ClosingBalance))}},
            {result,        {in(ResultReserves, kOpening, minus(OpeningNet)), in(ResultReserves, kClosing, minus(ClosingBalance))}},
            // The period's changes
            {revaluation,   {in(Revaluation,    kRevaluationRow,  minus(Movement))}},
            {valuation,     {in(Valuation,      kNotInIncome,     minus(Movement))}},
            // Dividends are what 457 received; the rest of the movement of the reserves (reserves
            // turned into capital, among others) shows beside the capital increase.
            {prefix("457"), {in(ResultReserves, kDividends,       minus(TotalCredit)),
                             in(ResultReserves, kCapitalIncrease, TotalCredit)}},
            {capital,       {in(Capital,        kCapitalIncrease, minus(Movement))}},
            {premium,       {in(Premium,        kCapitalIncrease, minus(Movement))}},
            {reserves,      {in(ResultReserves, kCapitalIncrease, minus(Movement))}},
            {result,        {in(ResultReserves, kResult,          minus(Movement))}},
        };
        // clang-format on
        st.columns = {{1, {Capital}},     {2, {Premium}},        {3, {Valuation}},
                      {4, {Revaluation}}, {5, {ResultReserves}}, {6, {0, 1, 2, 3, 4}}};
        // Year N - 1's rows 8 to 15 are the block of rows 0 to 7.
        st.previousRows = PreviousRows{kOpening, kResult, -8};
        st.previousNeedsMovements = true;
        st.captionsOf = [captions = st.captions](const Period& period) {
            std::vector<std::string> named = captions;
            named[0] = " Solde au " + spelledDate({period.year - 2, 12, 31});
            named[kOpening] = " Solde au " + spelledDate(store::dateOfDatenum(period.start - 86400));
            named[kClosing] = " Solde au " + spelledDate(store::dateOfDatenum(period.end));
            return named;
        };
        return st;
    }();
    return s;
}

} // namespace statements
