/*
 * Reads and writes what can no longer change in imp.db: folio validations in fvalidation and the
 * closing day in the lock table. Each write is paired with a trail record. It also lists the
 * folios that stand in the way, with the French refusal that names them. The write functions
 * neither begin nor roll back; after a failure, the caller must undo what was already written. The
 * listing functions compare db.failures() before and after a read, so a read that broke off is not
 * taken for a whole list.
 */
#include "store/locks.h"

#include "store/dates.h"

#include <algorithm>
#include <set>

namespace store {

namespace {

void release(Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

} // namespace

std::optional<FolioValidation> folioValidation(Db& db, const std::string& folio) {
    std::optional<FolioValidation> found;
    // Only the first row counts. A failed query reads as not validated.
    if (db.query(kEntries, "select numero,datevalid from fvalidation where folio=?", {folio}) &&
        db.next(kEntries))
        found = FolioValidation{db.text(kEntries, 0), db.text(kEntries, 1)};
    release(db, kEntries);
    return found;
}

std::string validatedFolioStatus(const FolioValidation& validation) {
    return "FOLIO VALIDÉ N° " + validation.number + " LE " + validation.date;
}

std::optional<FolioValidation> recordValidation(Db& db, const std::string& folio) {
    // The number is one more than the highest so far, or 0 + 1 when the table is empty: numbers 1
    // to 4 stored give "5", and an empty table gives "1".
    const FolioValidation validation{
        std::to_string(db.scalar(kEntries, "select ifnull(max(numero),0) from fvalidation") + 1),
        formatDate(today())};
    // The read of the maximum is ended before the insert on the same connection.
    release(db, kEntries);
    // A failed insert or trail append gives nullopt. An inserted row is not removed here; it is
    // left to the caller's rollback.
    if (!db.update(kEntries, "insert into fvalidation (folio,numero,datevalid) values (?,?,?)",
                   {folio, validation.number, validation.date}) ||
        !appendTrail(db, trail_op::kFolioValidated, "",
                     validationItem(folio, validation.number, validation.date)))
        return std::nullopt;
    return validation;
}

std::optional<LockDate> lockDate(Db& db, const TrailPlace& place) {
    std::optional<LockDate> found;
    // Only the first row is read. recordLockDate keeps a single row by deleting before it inserts.
    if (db.query(place.conn, "select datecloture,datenum from " + place.table(kLockTable) + " limit 1") &&
        db.next(place.conn))
        found = LockDate{db.text(place.conn, 0), db.integer(place.conn, 1)};
    release(db, place.conn);
    return found;
}

std::string closedPeriodText(const std::string& date) {
    return "La période est clôturée jusqu'au " + date + " !";
}

bool recordLockDate(Db& db, const TrailPlace& place, const std::string& date) {
    // The previous day is read before the delete, so the trail record carries it as its before
    // side. The before side is empty when no day was set.
    const std::optional<LockDate> previous = lockDate(db, place);
    const std::string datenum = std::to_string(dateToDatenum(date));
    return db.update(place.conn, "delete from " + place.table(kLockTable)) &&
           db.update(place.conn,
                     "insert into " + place.table(kLockTable) + " (datecloture,datenum) values (?,?)",
                     {date, datenum}) &&
           appendTrail(db, place, trail_op::kPeriodClosed,
                       previous ? lockItem(previous->date, std::to_string(previous->datenum)) : std::string(),
                       lockItem(date, datenum));
}

std::optional<std::vector<std::string>> unvalidatedFolios(Db& db, std::optional<std::int64_t> upTo,
                                                          bool balanced) {
    std::vector<std::string> folios;
    // Without a day or a balance to check, the folio index alone answers (the closing of a large year).
    const std::string sql = !upTo && !balanced
                                ? "select distinct folio from fimp where folio not in (select folio from "
                                  "fvalidation) order by folio"
                                : "select f.folio from fimp f left join fvalidation v on v.folio=f.folio "
                                  "group by f.folio having " +
                                      std::string(upTo ? "min(f.datenum)<=cast(? as integer) and " : "") +
                                      "(max(v.folio) is null" +
                                      (balanced ? " or sum(f.debit-f.credit)<>0" : "") + ") order by f.folio";
    // Failures are counted before the read and after it. Any failure during the read, even after
    // some rows, gives nullopt.
    const std::uint64_t failures = db.failures();
    // The grouped form keeps a folio when its earliest line is on or before `upTo` (if given) and
    // either it has no fvalidation row (max(v.folio) is null) or, with `balanced`, its debits
    // minus credits are not zero. So a validated folio of 100 debit and 90 credit is kept, and so
    // is an unvalidated balanced one. The day is bound as text, so the SQL casts it.
    if (db.query(kEntries, sql, upTo ? Params{std::to_string(*upTo)} : Params{}))
        while (db.next(kEntries))
            folios.push_back(db.text(kEntries, 0));
    release(db, kEntries);
    if (db.failures() != failures) return std::nullopt;
    return folios;
}

std::vector<std::string> unbalancedFolios(Db& db, std::optional<std::int64_t> upTo) {
    std::vector<std::string> folios;
    const std::uint64_t failures = db.failures();
    const std::string sql = "select folio from fimp group by folio having " +
                            std::string(upTo ? "min(datenum)<=cast(? as integer) and " : "") +
                            "sum(debit-credit)<>0 order by folio";
    if (db.query(kEntries, sql, upTo ? Params{std::to_string(*upTo)} : Params{}))
        while (db.next(kEntries))
            folios.push_back(db.text(kEntries, 0));
    release(db, kEntries);
    // Part of a list would tell some unbalanced folios as merely not validated: none is told apart then.
    if (db.failures() != failures) folios.clear();
    return folios;
}

namespace {

// « (1, 2, 3) », or the first 20 numbers « … et 267 autres ».
std::string someOf(const std::vector<std::string>& folios) {
    constexpr std::size_t kShown = 20;
    std::string text = "(";
    // With 21 folios, the text ends « 20 et 1 autre) ».
    for (std::size_t i = 0; i < folios.size() && i < kShown; ++i)
        text += (i ? ", " : "") + folios[i];
    if (folios.size() > kShown) {
        const std::size_t others = folios.size() - kShown;
        text += " et " + std::to_string(others) + (others == 1 ? " autre" : " autres");
    }
    return text + ")";
}

} // namespace

std::string unvalidatedFoliosText(const std::vector<std::string>& folios,
                                  const std::vector<std::string>& unbalanced) {
    // A folio in `unbalanced` but not in `folios` is ignored. Both lists keep the order of
    // `folios`.
    const std::set<std::string> notBalanced(unbalanced.begin(), unbalanced.end());
    std::vector<std::string> toValidate, toBalance;
    for (const std::string& folio : folios)
        (notBalanced.count(folio) ? toBalance : toValidate).push_back(folio);
    std::string text;
    if (toValidate.size() == 1)
        text = "Le folio " + toValidate.front() + " n'est pas validé. Validez-le dans " +
               kFolioValidationMenu + ".";
    else if (!toValidate.empty())
        text = std::to_string(toValidate.size()) + " folios ne sont pas validés " + someOf(toValidate) +
               ". Validez-les dans " + kFolioValidationMenu + ".";
    // The newline goes only between two parts, so either part alone starts the text. No folios at
    // all give an empty text.
    if (!toBalance.empty()) text += text.empty() ? "" : "\n";
    if (toBalance.size() == 1)
        text += "Le folio " + toBalance.front() + " est déséquilibré. Soldez-le, puis validez-le.";
    else if (!toBalance.empty())
        text += std::to_string(toBalance.size()) + " folios sont déséquilibrés " + someOf(toBalance) +
                ". Soldez-les, puis validez-les.";
    return text;
}

} // namespace store
