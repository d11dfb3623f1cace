#include "entries/folio_validation_ops.h"

#include "entries/entry_ops.h"
#include "entries/totals.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/locks.h"
#include "store/trail.h"
#include "ui/year_guard.h"

#include <algorithm>

namespace entries {

using store::kEntries;
using store::kTables;

namespace {

constexpr ui::Rgb kUnbalancedColour{239, 39, 39};
constexpr ui::Rgb kValidatedColour{0, 110, 40};

// Every folio with a line of the period in the journal (any journal when the code is empty), with the
// figures of all its lines: a folio is validated whole. Bound: first and last datenum, the code twice.
const std::string kSelectedFolios =
    "select f.folio, min(f.datenum), min(f.jl), max(f.jl), sum(f.debit), sum(f.credit), v.numero, "
    "v.datevalid from fimp f left join fvalidation v on v.folio=f.folio group by f.folio having "
    "max(f.datenum>=cast(? as integer) and f.datenum<=cast(? as integer) and (?='' or f.jl=?))";
const std::string kInDateOrder = " order by min(f.datenum), f.folio";
// Those a validation takes: not validated yet, and balanced.
const std::string kFoliosToValidate =
    kSelectedFolios + " and max(v.folio) is null and sum(f.debit)=sum(f.credit)";

void release(store::Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

std::string plural(std::int64_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n > 1 ? many : one);
}

// The bound values of a selection, or nullopt after the box that refuses it.
std::optional<store::Params> selectionParams(store::Db& db, ui::Dialogs& dialogs,
                                             const FolioSelection& selection) {
    if (!checkPeriod(dialogs, selection.from, selection.to)) return std::nullopt;
    const std::int64_t from = store::dateToDatenum(selection.from), to = store::dateToDatenum(selection.to);
    if (to < from) {
        dialogs.message("Erreur", "Date fin incorrecte ! ");
        return std::nullopt;
    }
    std::string journal = store::trim(selection.journal);
    if (journal == kAllJournals) journal.clear();
    if (!journal.empty()) {
        const bool known =
            db.query(kTables, "select 1 from fjl where codejl=?", {journal}) && db.next(kTables);
        release(db, kTables);
        if (!known) {
            dialogs.message("Erreur", "Code journal inexistant dans la table des journaux !");
            return std::nullopt;
        }
    }
    return store::Params{std::to_string(from), std::to_string(to), journal, journal};
}

FolioList readFolios(store::Db& db, const store::Params& params) {
    FolioList list;
    store::Sum debits, credits;
    if (db.query(kEntries, kSelectedFolios + kInDateOrder, params))
        while (db.next(kEntries)) {
            const std::string debit = db.text(kEntries, 4), credit = db.text(kEntries, 5);
            const std::string first = db.text(kEntries, 2), last = db.text(kEntries, 3);
            const std::string number = db.text(kEntries, 6);
            ui::GridRow row({db.text(kEntries, 0), datenumToDate(db.integer(kEntries, 1)),
                             first == last ? first : kSeveralJournals, display(debit), display(credit), ""});
            if (!number.empty()) {
                row.cells[kListState] = validatedState(number, db.text(kEntries, 7));
                row.cellColours.push_back({kListState, kValidatedColour, std::nullopt});
                ++list.counts.validated;
            } else if (store::parseCentimes(debit) != store::parseCentimes(credit)) {
                row.cells[kListState] = kUnbalancedState;
                row.cellColours.push_back({kListState, kUnbalancedColour, std::nullopt});
                ++list.counts.unbalanced;
            } else {
                row.cells[kListState] = kToValidateState;
                ++list.counts.toValidate;
            }
            list.rows.push_back(row);
        }
    release(db, kEntries);
    list.shown = true;
    return list;
}

} // namespace

std::vector<std::string> validationJournals(store::Db& db) {
    std::vector<std::string> codes{kAllJournals};
    if (db.query(kTables, "select codejl from fjl order by codejl"))
        while (db.next(kTables))
            codes.push_back(db.text(kTables, 0));
    release(db, kTables);
    return codes;
}

FolioList listFolios(store::Db& db, ui::Dialogs& dialogs, const FolioSelection& selection) {
    const std::optional<store::Params> params = selectionParams(db, dialogs, selection);
    if (!params) return {};
    // A read that breaks off shows no list rather than part of one, with counts that would be wrong.
    return store::allOrNothing<FolioList>(db, [&] { return readFolios(db, *params); });
}

std::string folioCountText(const FolioCounts& counts) {
    return plural(counts.toValidate, "folio à valider", "folios à valider") + ", " +
           plural(counts.unbalanced, "déséquilibré", "déséquilibrés") + ", " +
           plural(counts.validated, "déjà validé", "déjà validés");
}

std::string validatedState(const std::string& number, const std::string& date) {
    return "Validé N° " + number + " le " + date;
}

std::optional<std::int64_t> validateFolios(store::Db& db, ui::Dialogs& dialogs,
                                           const FolioSelection& selection, const store::Progress& progress) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    const std::optional<store::Params> params = selectionParams(db, dialogs, selection);
    if (!params) return std::nullopt;
    const std::uint64_t failures = db.failures();
    // The folios to validate, in the order they are numbered, go into a work table of the connection:
    // read back one at a time, they are never all in memory. One pass over the year chooses them.
    auto chooseFolios = [&] {
        return db.update(kEntries, "create temp table if not exists validation_work (folio integer)") &&
               db.update(kEntries, "delete from temp.validation_work") &&
               db.update(kEntries,
                         "insert into temp.validation_work (folio) select folio from (" + kFoliosToValidate +
                             kInDateOrder + ")",
                         *params);
    };
    auto chosen = [&] {
        const std::int64_t n = db.scalar(kEntries, "select count(*) from temp.validation_work");
        release(db, kEntries);
        return n;
    };
    // Changes committed by another connection since the last call.
    auto dataVersion = [&] {
        const std::int64_t version = db.scalar(kEntries, "pragma data_version");
        release(db, kEntries);
        return version;
    };
    auto done = [&](std::optional<std::int64_t> result) {
        db.update(kEntries, "drop table if exists temp.validation_work");
        return result;
    };
    bool ok = chooseFolios();
    const std::int64_t version = dataVersion();
    const std::int64_t count = ok ? chosen() : 0;
    if (!ok || db.failures() != failures) return done(std::nullopt);
    if (count == 0) {
        dialogs.message("Validation des folios", "Il n'y a aucun folio à valider ! ");
        return done(std::nullopt);
    }
    const std::string question = count == 1
                                     ? "Valider définitivement 1 folio ? Il ne pourra plus être modifié."
                                     : "Valider définitivement " + std::to_string(count) +
                                           " folios ? Ils ne pourront plus être modifiés.";
    if (!dialogs.askYesNo("Confirmation", question)) return done(std::nullopt);

    // One transaction: every folio is validated with its record, or none. Folios changed by another
    // session while the question was open are chosen again, under the write lock.
    if (!db.update(kEntries, "begin immediate")) return done(std::nullopt);
    if (dataVersion() != version) ok = chooseFolios();
    const std::int64_t total = ok ? chosen() : 0;
    const std::int64_t first = db.scalar(kEntries, "select ifnull(max(numero),0) from fvalidation") + 1;
    const std::string date = store::formatDate(store::today());
    store::TrailWriter trail(db);
    std::int64_t validated = 0;
    // The bar moves by hundredths: a call per folio would cost more than the folio's validation.
    const std::int64_t step = std::max<std::int64_t>(1, total / 100);
    if (progress) progress(0, 100);
    if (ok && db.query(kEntries, "select folio from temp.validation_work order by rowid"))
        while (ok && db.next(kEntries)) {
            const std::string folio = db.text(kEntries, 0);
            const std::string number = std::to_string(first + validated);
            ok = db.update(kEntries, "insert into fvalidation (folio,numero,datevalid) values (?,?,?)",
                           {folio, number, date}) &&
                 trail.append(store::trail_op::kFolioValidated, "",
                              store::validationItem(folio, number, date));
            if (++validated % step == 0 && progress) progress(int(validated * 100 / total), 100);
        }
    release(db, kEntries);
    // A read that broke off leaves folios out: nothing is validated then.
    ok = ok && total > 0 && validated == total && db.failures() == failures &&
         db.update(kEntries, "drop table temp.validation_work") && db.update(kEntries, "commit");
    if (!ok) {
        db.update(kEntries, "rollback");
        // Validated meanwhile by another session: nothing was left to do.
        if (total == 0 && db.failures() == failures)
            dialogs.message("Validation des folios", "Il n'y a aucun folio à valider ! ");
        return done(std::nullopt);
    }
    if (progress) progress(100, 100);
    dialogs.message("Validation des folios", total == 1
                                                 ? "1 folio a été validé (N° " + std::to_string(first) + ")."
                                                 : std::to_string(total) + " folios ont été validés (N° " +
                                                       std::to_string(first) + " à " +
                                                       std::to_string(first + total - 1) + ").");
    return total;
}

} // namespace entries
