#include "tools/period_ops.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "store/integrity.h"
#include "store/trail.h"
#include "store/year_state.h"

namespace tools {

namespace {

constexpr const char* kPeriodNotClosed = "La clôture de la période n'a pas abouti : rien n'a été modifié.";

// What refuses to close the period up to `datenum`, before the question and again under the write lock:
// a closed year, a period already closed that far, folios up to the day not validated or not balanced.
// nullopt when it may be closed; the refusal otherwise, empty when a read broke off (told by the error box).
std::optional<std::string> periodRefusal(store::Db& db, std::int64_t datenum) {
    if (auto closed = store::closedYearRefusal(db)) return closed;
    const std::uint64_t failures = db.failures();
    const auto current = store::lockDate(db);
    if (db.failures() != failures) return std::string();
    if (current && current->datenum >= datenum)
        return "La période est déjà clôturée jusqu'au " + current->date + " !";
    const auto open = store::unvalidatedFolios(db, datenum, true);
    if (!open) return std::string();
    if (!open->empty()) return store::unvalidatedFoliosText(*open, store::unbalancedFolios(db, datenum));
    return std::nullopt;
}

} // namespace

std::optional<store::LockDate> closePeriod(store::Db& db, ui::Dialogs& dialogs, const std::string& exercise,
                                           const std::string& date) {
    auto refuse = [&](const std::string& text) -> std::optional<store::LockDate> {
        dialogs.message("Erreur", text.empty() ? kPeriodNotClosed : text);
        return std::nullopt;
    };
    if (auto closed = store::closedYearRefusal(db)) return refuse(*closed);
    const std::string day = store::trim(date);
    const std::int64_t datenum = store::dateToDatenum(day);
    if (!store::isValidDate(day) || day.substr(6) != store::trim(exercise))
        return refuse("Date incorrecte ! ");
    // Days still to come may yet receive entries: a closing is irreversible.
    if (datenum > store::datenum(store::today()))
        return refuse("La clôture de la période ne peut pas dépasser la date du jour (" +
                      store::formatDate(store::today()) + ") !");
    if (auto refusal = periodRefusal(db, datenum)) return refuse(*refusal);
    if (!dialogs.askYesNo("Clôture de période", "Clôturer la période jusqu'au " + day +
                                                    " ? Les écritures de cette période ne pourront plus "
                                                    "être modifiées."))
        return std::nullopt;
    if (!db.update(store::kEntries, "begin immediate")) return refuse("");
    // Under the write lock: a line recorded meanwhile by another program is seen.
    std::optional<std::string> refusal = periodRefusal(db, datenum);
    if (!refusal && store::recordLockDate(db, {}, day) && db.update(store::kEntries, "commit"))
        return store::LockDate{day, datenum};
    db.update(store::kEntries, "rollback");
    return refuse(refusal.value_or(""));
}

std::string closedPeriodStatus(const std::optional<store::LockDate>& lock) {
    return lock ? "Période clôturée jusqu'au " + lock->date : std::string("Aucune période clôturée");
}

std::string currentFingerprint(store::Db& db) {
    return store::fingerprintText(store::trailHead(db));
}

bool showIntegrityCheck(store::Db& db, ui::Dialogs& dialogs) {
    const store::IntegrityReport report = store::checkIntegrity(db);
    // A box stays readable: the first differences, then how many more.
    dialogs.message(report.intact() ? "Contrôle d'intégrité" : "Erreur",
                    store::integrityReportText(report, 20));
    return report.intact();
}

} // namespace tools
