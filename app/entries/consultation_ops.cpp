#include "entries/consultation_ops.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

namespace entries {

namespace {

struct Sums {
    store::Sum debit, credit;
};

// A difference shows on the debit side when it is 0 or more, else its absolute value on the credit side.
std::pair<std::string, std::string> balanceSides(const Sums& sums) {
    const std::int64_t difference = store::subtract(sums.debit, sums.credit);
    if (difference < 0) return {store::formatCentimes(0), store::formatCentimes(store::negate(difference))};
    return {store::formatCentimes(difference), store::formatCentimes(0)};
}

ui::GridRow subtotalRow(const std::string& label, const std::string& debit, const std::string& credit) {
    ui::GridRow row({"", "", "", "", "", label, debit, credit});
    row.background = kSubtotalKeyColour;
    row.cellColours = {{5, std::nullopt, kSubtotalLabelColour},
                       {6, std::nullopt, kSubtotalAmountColour},
                       {7, std::nullopt, kSubtotalAmountColour}};
    return row;
}

void addSubtotals(ui::GridRows& rows, const std::string& folio, const Sums& sums) {
    rows.push_back(subtotalRow("SOUS-TOTAL FOLIO " + folio, store::formatCentimes(sums.debit),
                               store::formatCentimes(sums.credit)));
    const auto [debit, credit] = balanceSides(sums);
    rows.push_back(subtotalRow("SOLDE FOLIO " + folio, debit, credit));
}

Consultation consultation(store::Db& db, const std::string& a, const std::string& b) {
    Consultation result;
    // One ordered read of the period; a folio's lines come together, so its subtotals are made on the way.
    std::string current;
    Sums folio, period;
    db.query(store::kEntries, kConsultationQuery, {a, b});
    while (db.next(store::kEntries)) {
        std::string number = db.text(store::kEntries, 0);
        if (current.empty()) current = number;
        if (number != current) {
            addSubtotals(result.rows, current, folio);
            current = number;
            folio = {};
        }
        // Amounts are read as the integers they are stored as: no text conversion, then no parse.
        const std::int64_t d = db.integer(store::kEntries, 6), c = db.integer(store::kEntries, 7);
        result.rows.push_back(
            ui::GridRow({std::move(number), db.text(store::kEntries, 1), db.text(store::kEntries, 2),
                         db.text(store::kEntries, 3), db.text(store::kEntries, 4),
                         db.text(store::kEntries, 5), store::formatCentimes(d), store::formatCentimes(c)}));
        folio.debit += d;
        folio.credit += c;
        period.debit += d;
        period.credit += c;
    }
    addSubtotals(result.rows, current, folio);

    const auto [debitBalance, creditBalance] = balanceSides(period);
    result.totals =
        Totals{store::formatCentimes(period.debit) + " ", store::formatCentimes(period.credit) + " ",
               debitBalance + " ", creditBalance + " "};
    return result;
}

} // namespace

Consultation showConsultation(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                              const std::string& to) {
    Consultation result;
    if (!checkPeriod(dialogs, from, to)) return result;
    const std::string a = std::to_string(store::dateToDatenum(from));
    const std::string b = std::to_string(store::dateToDatenum(to));
    // A read that breaks off, or a total too large, shows nothing rather than part of the period.
    return store::allOrNothing(
        db, [&] { return consultation(db, a, b); }, Consultation{{}, Totals{}});
}

} // namespace entries
