/*
 * Converts a typed period into a range of months of the exercise and back into its caption,
 * proposes the month to declare, and reads third parties from two tables. periodOf reads "Tn/aaaa"
 * itself and leaves every other text to monthOf; periodText writes the caption for the result.
 * partiesOf takes names from the sub-account table first, then lets the third-party table override
 * them, so a party without a raison sociale keeps its sub-account title.
 */
#include "declarations/declaration_period.h"

#include "declarations/g50_ops.h"
#include "store/amounts.h"
#include "store/dates.h"

namespace declarations {

std::int64_t DeclarationPeriod::firstDay() const {
    return store::datenum({year, first, 1});
}

std::int64_t DeclarationPeriod::lastDay() const {
    // daysInMonth makes February end on the 29th in a leap year.
    return store::datenum({year, last, store::daysInMonth(year, last)});
}

std::optional<DeclarationPeriod> periodOf(const std::string& typed, int year) {
    const std::string text = store::trim(typed);
    // A leading T or t means a quarter; every other text is tried as a month.
    if (!text.empty() && (text[0] == 'T' || text[0] == 't')) {
        // Exactly seven characters, quarter 1 to 4, slash at index 2: "T5/2026" and "T1/26" are
        // refused.
        if (text.size() != 7 || text[1] < '1' || text[1] > '4' || text[2] != '/') return std::nullopt;
        for (std::size_t i : {3, 4, 5, 6})
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // The year must be the exercise's own: "T2/2025" typed in exercise 2026 gives nullopt.
        if (store::leadingInteger(text.substr(3)) != year) return std::nullopt;
        const int quarter = text[1] - '0';
        // Quarter q covers months 3q − 2 to 3q: T3 gives July to September.
        return DeclarationPeriod{year, 3 * quarter - 2, 3 * quarter};
    }
    if (const auto month = monthOf(text, year)) return DeclarationPeriod{year, *month, *month};
    return std::nullopt;
}

std::string periodText(const DeclarationPeriod& p) {
    if (!p.quarter()) return "Mois de " + monthName(p.first) + " " + std::to_string(p.year);
    // Inverts the quarter's first month: first 10 gives (10 + 2) / 3 = 4, « 4e trimestre ».
    const int quarter = (p.first + 2) / 3;
    return std::to_string(quarter) + (quarter == 1 ? "er" : "e") + " trimestre " + std::to_string(p.year);
}

std::string proposedMonth(const std::string& exercise) {
    const int year = int(store::leadingInteger(exercise));
    const store::Date today = store::today();
    int month = 12;
    // In the exercise's own year, January proposes January, since the month before belongs to
    // another exercise. A later year of the exercise keeps 12; a past one gives December.
    if (today.year == year) month = today.month > 1 ? today.month - 1 : 1;
    if (today.year < year) month = 1;
    // Zero-padded: month 3 of 2026 gives "03/2026".
    return (month < 10 ? "0" : "") + std::to_string(month) + "/" + std::to_string(year);
}

std::map<std::string, Party> partiesOf(store::Db& db, const std::string& low, const std::string& high) {
    std::map<std::string, Party> parties;
    // The bounds compare as text, so every sub-account that sorts between low and high is taken.
    if (db.query(store::kTables, "select numcpte, lib from fpcd where numcpte>=? and numcpte<?", {low, high}))
        while (db.next(store::kTables))
            parties[db.text(store::kTables, 0)].name = store::trim(db.text(store::kTables, 1));
    if (db.query(store::kTables,
                 "select numcpte, raisonsociale, adresse, nif, rc, article from ftiers"
                 " where numcpte>=? and numcpte<?",
                 {low, high}))
        while (db.next(store::kTables)) {
            // operator[] also creates a party for a third-party row with no sub-account title.
            Party& p = parties[db.text(store::kTables, 0)];
            // An empty raison sociale keeps the title read from fpcd.
            if (const std::string name = store::trim(db.text(store::kTables, 1)); !name.empty())
                p.name = name;
            p.address = store::trim(db.text(store::kTables, 2));
            p.nif = store::trim(db.text(store::kTables, 3));
            p.rc = store::trim(db.text(store::kTables, 4));
            p.article = store::trim(db.text(store::kTables, 5));
        }
    // Leaves kTables on an empty result instead of the ftiers one.
    db.query(store::kTables, "select 1 where 0");
    return parties;
}

std::string amountOrBlank(long long centimes) {
    return centimes ? store::formatCentimes(centimes) : std::string();
}

} // namespace declarations
