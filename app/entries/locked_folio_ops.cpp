#include "entries/locked_folio_ops.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "store/locks.h"
#include "store/trail.h"
#include "ui/year_guard.h"

#include <algorithm>

namespace entries {

using store::kEntries;

bool folioMayChange(store::Db& db, ui::Dialogs& dialogs, const std::string& folio,
                    const std::vector<std::int64_t>& datenums) {
    // A read that broke off (told by the error box) is no answer: nothing may change.
    const std::uint64_t failures = db.failures();
    const auto lock = store::lockDate(db);
    const auto validation = store::folioValidation(db, folio);
    if (db.failures() != failures) return false;
    if (lock && lock &&
        std::any_of(datenums.begin(), datenums.end(), [&](std::int64_t d) { return d <= lock->datenum; })) {
        dialogs.message("Erreur", store::closedPeriodText(lock->date));
        return false;
    }
    if (validation) {
        dialogs.message("Erreur", store::kValidatedFolioText);
        return false;
    }
    return true;
}

std::optional<std::string> reverseFolio(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    const std::string exercise = store::trim(form.exercise);
    const std::string folio = store::trim(form.folio);
    if (folioValue(folio) <= 0 || !store::folioValidation(db, folio)) {
        dialogs.message("Erreur", "Seul un folio validé peut être extourné !");
        return std::nullopt;
    }
    // Proposed where it may be recorded: on the first day after a closed period.
    const auto lock = store::lockDate(db);
    std::string proposed = entryDateDefault(exercise);
    if (lock && store::dateToDatenum(proposed) <= lock->datenum) {
        const store::Date after = store::dateOfDatenum(lock->datenum + 86400);
        if (std::to_string(after.year) == exercise) proposed = store::formatDate(after);
    }
    const std::optional<std::string> typed =
        dialogs.askText("Extourne", "Date de l'extourne (jj/mm/aaaa) : ", proposed);
    if (!typed) return std::nullopt;
    const std::string date = store::trim(*typed);
    const std::int64_t datenum = store::dateToDatenum(date);
    if (!store::isValidDate(date) || date.substr(6) != exercise) {
        dialogs.message("Erreur", "Date incorrecte ! ");
        return std::nullopt;
    }
    if (lock && datenum <= lock->datenum) {
        dialogs.message("Erreur", "Date incorrecte : la période est clôturée jusqu'au " + lock->date);
        return std::nullopt;
    }
    if (!dialogs.askYesNo("Extourne", "Extourner le folio " + folio + " au " + date + " ?"))
        return std::nullopt;

    // The new folio, its lines in the order of the original's, and its record commit together.
    if (!db.update(kEntries, "begin immediate")) return std::nullopt;
    const std::string reversal = std::to_string(nextFolioNumber(db));
    bool ok = db.update(
        kEntries,
        "insert into fimp (folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit) "
        "select ?,?,?,jl,piece,row_number() over (order by ligne,rowid),numcpte,?||libop,credit,debit "
        "from fimp where folio=? order by ligne,rowid",
        {reversal, date, std::to_string(datenum), "EXTOURNE FOLIO " + folio + " - ", folio});
    if (ok) {
        const std::vector<std::string> lines = store::queryLineItems(
            db, kEntries,
            std::string("select ") + store::kLineColumns + " from fimp where folio=? order by ligne",
            {reversal});
        ok = store::appendTrail(db, store::trail_op::kReversal, "", store::joinItems(lines)) &&
             db.update(kEntries, "commit");
    }
    if (!ok) {
        db.update(kEntries, "rollback");
        return std::nullopt;
    }
    form.folio = reversal;
    showFolio(db, form);
    form.status = kPendingFolio;
    return reversal;
}

} // namespace entries
