#include "tools/period_ops.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "store/integrity.h"
#include "store/trail.h"

namespace tools {

std::optional<store::LockDate> closePeriod(store::Db& db, ui::Dialogs& dialogs, const std::string& exercise,
                                           const std::string& date) {
    const std::string day = store::trim(date);
    const std::int64_t datenum = store::dateToDatenum(day);
    if (!store::isValidDate(day) || day.substr(6) != store::trim(exercise)) {
        dialogs.message("Erreur", "Date incorrecte ! ");
        return std::nullopt;
    }
    if (const auto current = store::lockDate(db); current && current->datenum >= datenum) {
        dialogs.message("Erreur", "La période est déjà clôturée jusqu'au " + current->date + " !");
        return std::nullopt;
    }
    if (const auto open = store::unvalidatedFolios(db, datenum, true); !open.empty()) {
        dialogs.message("Erreur", store::unvalidatedFoliosText(open, store::unbalancedFolios(db, datenum)));
        return std::nullopt;
    }
    if (!dialogs.askYesNo("Clôture de période", "Clôturer la période jusqu'au " + day +
                                                    " ? Les écritures de cette période ne pourront plus "
                                                    "être modifiées."))
        return std::nullopt;
    if (!db.update(store::kEntries, "begin immediate")) return std::nullopt;
    if (!store::recordLockDate(db, {}, day) || !db.update(store::kEntries, "commit")) {
        db.update(store::kEntries, "rollback");
        return std::nullopt;
    }
    return store::LockDate{day, datenum};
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
