#include "entries/entry_ops.h"

#include "entries/locked_folio_ops.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/bank_books.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/lettering.h"
#include "store/locks.h"
#include "store/matches.h"
#include "store/tables_trail.h"
#include "store/trail.h"
#include "ui/year_guard.h"

#include <QString>

#include <algorithm>

namespace entries {

using store::kEntries;
using store::kTables;

namespace {

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A folio written into fimp must be a plain positive number: anything else would be stored as text
// in an integer column and sort after every folio.
bool isFolioNumber(const std::string& text) {
    const std::string t = store::trim(text);
    return allDigits(t) && store::leadingInteger(t) > 0;
}

bool refuse(ui::Dialogs& dialogs, const char* text) {
    dialogs.message("Erreur", text);
    return false;
}

// The title beside the account follows its number: emptied with it.
void clearAccountAndAmounts(EntryForm& form) {
    form.account.clear();
    form.accountTitle.clear();
    form.dueDate.clear();
    form.debit.clear();
    form.credit.clear();
}

// One line of a folio, by its stored number. Databases written before lines were numbered apart may
// hold two lines of one folio under one number: the journal, piece and account tell them apart, and
// the rowid makes sure a change never touches more than one line.
const char* const kOneLine = " where rowid=(select rowid from fimp where folio=? and ligne=? and jl=? and "
                             "piece=? and numcpte=? order by rowid limit 1)";

store::Params oneLine(const EntryForm& form, const std::string& ligne) {
    return {form.folio, ligne, form.journalCode, form.piece, form.account};
}

struct NamedLine {
    std::string ligne;
    bool loaded = false; // the line loaded from the grid, not merely one with the same key
    std::int64_t datenum = 0;
};

// The line of the folio the fields name: the line loaded from the grid while its journal, piece and
// account are unchanged, else the first line of the folio with that journal, piece and account.
std::optional<NamedLine> namedLine(store::Db& db, const EntryForm& form) {
    if (!form.line.empty()) {
        db.query(
            kEntries,
            "select ligne,datenum from fimp where folio=? and ligne=? and jl=? and piece=? and numcpte=?",
            oneLine(form, form.line));
        if (db.next(kEntries)) return NamedLine{db.text(kEntries, 0), true, db.integer(kEntries, 1)};
    }
    db.query(kEntries,
             "select ligne,datenum from fimp where folio=? and jl=? and piece=? and numcpte=? order by ligne "
             "limit 1",
             {form.folio, form.journalCode, form.piece, form.account});
    if (db.next(kEntries)) return NamedLine{db.text(kEntries, 0), false, db.integer(kEntries, 1)};
    return std::nullopt;
}

// The line items of fimp's rows that `where` selects, for the trail.
std::vector<std::string> lineItems(store::Db& db, const std::string& where, const store::Params& params) {
    return store::queryLineItems(db, kEntries,
                                 std::string("select ") + store::kLineColumns + " from fimp" + where, params);
}

// Runs `change` and appends its record in one transaction on imp.db: both are written or neither.
bool withTrail(store::Db& db, const std::function<bool()>& change) {
    if (!db.update(kEntries, "begin immediate")) return false;
    if (change() && db.update(kEntries, "commit")) return true;
    db.update(kEntries, "rollback");
    return false;
}

// Whether a line may change: a lettered line may not (its number would be reused, its match unbalanced).
// The refusal's box is shown here.
bool lineMayChange(store::Db& db, ui::Dialogs& dialogs, const store::LineKey& line) {
    const auto refusal = store::matchedLineRefusal(db, line);
    if (!refusal) return true;
    if (!refusal->empty()) dialogs.message("Erreur", *refusal);
    return false;
}

store::LineKey keyOf(const EntryForm& form, const std::string& ligne) {
    return {folioValue(form.folio), store::leadingInteger(store::trim(ligne))};
}

const char* const kOneDueDate = " where folio=? and ligne=?";

store::Params dueDateKey(const store::LineKey& line) {
    return {std::to_string(line.folio), std::to_string(line.ligne)};
}

// The due date of a line written (or rewritten), with its item for the record.
bool writeDueDate(store::Db& db, const store::LineKey& line, const std::string& date,
                  std::vector<std::string>& after) {
    if (date.empty()) return true;
    after.push_back(store::dueDateItem(line, date));
    return db.update(kEntries, "insert or replace into fecheance (folio,ligne,echeance) values (?,?,?)",
                     {std::to_string(line.folio), std::to_string(line.ligne), date});
}

// The year of a date that isValidDate accepted (dd/mm/yyyy).
long long yearOf(const std::string& date) {
    return store::leadingInteger(store::trim(date).substr(6));
}

} // namespace

long long folioValue(const std::string& text) {
    return store::leadingInteger(store::trim(text));
}

bool amountGiven(const std::string& text) {
    // What would be stored, not the integer part alone: 0.50 is an amount (a rounding difference).
    return store::isValidAmount(text) && store::parseCentimes(store::amountToCentimes(text)) != 0;
}

std::string datenumToDate(long long datenum) {
    // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
    long long days = datenum >= 0 ? datenum / 86400 : -((-datenum + 86399) / 86400);
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return store::formatDate({year, month, day});
}

long long nextFolioNumber(store::Db& db) {
    return db.scalar(kEntries, "select max(folio) from fimp") + 1;
}

std::string entryDateDefault(const std::string& exercise) {
    const store::Date today = store::today();
    if (today.year == store::leadingInteger(store::trim(exercise))) return store::formatDate(today);
    return "31/12/" + store::trim(exercise);
}

std::string newFolioDate(const EntryForm& form) {
    return store::isValidDate(form.typedDate) ? form.typedDate : entryDateDefault(form.exercise);
}

bool recordLine(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (!isFolioNumber(form.folio)) form.folio = std::to_string(nextFolioNumber(db));

    if (!store::isValidDate(form.date)) return refuse(dialogs, "Date incorrecte ! ");
    if (form.journalCode.empty()) return refuse(dialogs, "Code journal incorrect!");
    if (form.account.empty()) return refuse(dialogs, "N° de compte incorrect ! ");
    if (!store::isSubAccountNumber(form.account)) return refuse(dialogs, store::kSixDigitsRequired);
    if (form.label.empty()) return refuse(dialogs, "Libellé de l'opération incorrect ! ");

    const std::string debit = store::trim(form.debit).empty() ? "0" : form.debit;
    const std::string credit = store::trim(form.credit).empty() ? "0" : form.credit;
    if (!store::isValidAmount(debit)) return refuse(dialogs, "Montant débit incorrect !");
    if (!store::isValidAmount(credit)) return refuse(dialogs, "Montant crédit incorrect !");
    if (store::hasMoreThanTwoDecimals(debit) || store::hasMoreThanTwoDecimals(credit))
        return refuse(dialogs, store::kTooManyDecimals);
    if (amountGiven(debit) == amountGiven(credit))
        return refuse(dialogs,
                      "Montants incorrects ! Vous devez saisir soit un montant débit, soit un crédit ");

    db.query(kTables, "select numcpte from fpcd where numcpte=?", {form.account});
    if (!db.next(kTables)) return refuse(dialogs, "N° de compte inexistant dans la table des sous-comptes !");
    db.query(kTables, "select codejl from fjl where codejl=?", {form.journalCode});
    if (!db.next(kTables)) return refuse(dialogs, "Code journal inexistant dans la table des journaux !");

    // A line of another year would be counted in this exercise's reports and statements.
    if (yearOf(form.date) != store::leadingInteger(store::trim(form.exercise))) {
        dialogs.message("Erreur",
                        "La date doit appartenir à l'exercice " + store::trim(form.exercise) + " !");
        return false;
    }

    // A due date is kept for a line of a lettrable account only, and not before the line's date.
    std::string dueDate;
    if (takesDueDate(db, form.account)) {
        dueDate = store::trim(form.dueDate);
        if (!dueDate.empty() && !store::isValidDueDate(dueDate))
            return refuse(dialogs, "Date d'échéance incorrecte ! ");
        if (!dueDate.empty() && store::dateToDatenum(dueDate) < store::dateToDatenum(form.date))
            return refuse(dialogs, "L'échéance ne peut précéder la date de l'écriture ! ");
    }

    // A validated folio, and a line of the closed period (by its new date or by the date of the line
    // it would replace), take no change: checked before anything is asked or written.
    const std::optional<NamedLine> existing = namedLine(db, form);
    std::vector<std::int64_t> days{store::dateToDatenum(form.date)};
    if (existing) days.push_back(existing->datenum);
    if (!folioMayChange(db, dialogs, form.folio, days)) return false;
    const bool matched = existing && store::hasMatchedLine(db, form.folio, existing->ligne);
    if (matched && existing->loaded) return refuse(dialogs, store::kMatchedLineText);

    // Two lines of one invoice may share folio, journal, piece and account: a new line replaces an
    // existing one only when the user says so.
    const bool replace =
        existing && (existing->loaded || dialogs.askYesNo("Confirmation", kReplaceQuestion, ui::Answer::No));
    if (replace && !lineMayChange(db, dialogs, keyOf(form, existing->ligne))) return false;

    const std::string datenum = std::to_string(store::dateToDatenum(form.date));
    const std::string centimesDebit = store::amountToCentimes(debit);
    const std::string centimesCredit = store::amountToCentimes(credit);
    const bool ok = withTrail(db, [&] {
        if (replace) {
            // The replaced line keeps its number; one statement, so it is replaced whole or not at all.
            store::Params values{form.date, datenum, form.label, centimesDebit, centimesCredit};
            const store::Params key = oneLine(form, existing->ligne);
            values.insert(values.end(), key.begin(), key.end());
            const store::LineKey line = keyOf(form, existing->ligne);
            std::vector<std::string> before = lineItems(db, kOneLine, key);
            for (std::string& due : store::dueDateItems(db, kOneDueDate, dueDateKey(line)))
                before.push_back(std::move(due));
            if (!db.update(kEntries,
                           std::string("update fimp set datefolio=?,datenum=?,libop=?,debit=?,credit=?") +
                               kOneLine,
                           values) ||
                !db.update(kEntries, std::string("delete from fecheance") + kOneDueDate, dueDateKey(line)))
                return false;
            std::vector<std::string> after = lineItems(db, kOneLine, key);
            return writeDueDate(db, line, dueDate, after) &&
                   store::appendTrail(db, store::trail_op::kLineReplaced, store::joinItems(before),
                                      store::joinItems(after));
        }
        // The number of a folio shown empty was only proposed: another program may have written to it
        // since, and its lines are not ours. Taken here, under the write lock, it cannot be shared.
        if (form.grid.empty() &&
            db.scalar(kEntries, "select count(*) from fimp where folio=?", {form.folio}) > 0)
            form.folio = std::to_string(nextFolioNumber(db));
        // A new line takes the folio's largest number plus one: numbers never repeat in a folio, also
        // after a deletion.
        if (!db.update(kEntries,
                       "insert into fimp (folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit) "
                       "select ?,?,?,?,?,coalesce(max(ligne),0)+1,?,?,?,? from fimp where folio=?",
                       {form.folio, form.date, datenum, form.journalCode, form.piece, form.account,
                        form.label, centimesDebit, centimesCredit, form.folio}))
            return false;
        const store::LineKey line{
            folioValue(form.folio),
            db.scalar(kEntries, "select ligne from fimp where rowid=last_insert_rowid()")};
        std::vector<std::string> after = lineItems(db, " where rowid=last_insert_rowid()", {});
        return writeDueDate(db, line, dueDate, after) &&
               store::appendTrail(db, store::trail_op::kLineAdded, "", store::joinItems(after));
    });
    if (!ok) return false;

    clearAccountAndAmounts(form);
    showFolio(db, form);
    if (form.status.empty()) form.status = kPendingFolio;
    // The next line of a folio usually shares its journal, piece, label and date: on to its account.
    form.focus = Field::Account;
    return true;
}

bool checkAccount(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    const std::string number = form.account;
    if (!store::isSubAccountNumber(number)) {
        dialogs.message("Erreur", store::kSixDigitsRequired);
        return false;
    }
    db.query(kTables, "select lib from fpcd where numcpte=?", {number});
    if (db.next(kTables)) {
        form.accountTitle = db.text(kTables, 0);
        // A line loaded from the grid keeps its own due date.
        if (!takesDueDate(db, number))
            form.dueDate.clear();
        else if (form.line.empty())
            form.dueDate = dueDateFor(db, form);
        return false;
    }
    if (!ui::yearMayChange(db, dialogs)) return false;
    // Creating an account destroys nothing: Return may answer yes.
    if (!dialogs.askYesNo("Nouveau compte", "Ce n° de compte n'existe pas. Voulez-vous le créer?",
                          ui::Answer::Yes))
        return false;
    // As typed, as the tables window keeps it.
    const std::string title =
        dialogs.askText("Intitulé du compte", "Saisissez le libellé du compte", "").value_or("");
    if (store::trim(title).empty()) {
        dialogs.message("Erreur", "Le libellé du compte est incorrect !");
        return false;
    }
    if (!store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
            return db.update(kTables, "insert into fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) values (?,?,?,?)",
                             {number, title, "0", "0"}) &&
                   store::recordTablesChange(db, trail, store::trail_op::kSubAccount, {},
                                             store::subAccountItemsOf(db, kTables, "main", number));
        }))
        return false;
    form.accountTitle = title;
    dialogs.message("Confirmation", "Le compte " + number + " a été créé !");
    return true;
}

bool takesDueDate(store::Db& db, const std::string& account) {
    return store::isSubAccountNumber(account) && store::isLettrable(db, account).value_or(false);
}

std::string dueDateFor(store::Db& db, const EntryForm& form) {
    return store::defaultDueDate(db, form.account, form.date);
}

bool lookUpJournalTitle(store::Db& db, EntryForm& form) {
    db.query(kTables, "select lib from fjl where codejl=?", {form.journalCode});
    if (!db.next(kTables)) return false;
    form.journalTitle = db.text(kTables, 0);
    return true;
}

bool lookUpJournalCode(store::Db& db, EntryForm& form) {
    db.query(kTables, "select codejl from fjl where Lib=?", {form.journalTitle});
    if (!db.next(kTables)) return false;
    form.journalCode = db.text(kTables, 0);
    return true;
}

bool lookUpAccountNumber(store::Db& db, EntryForm& form) {
    db.query(kTables, "select numcpte from fpcd where lib=?", {form.accountTitle});
    if (!db.next(kTables)) return false;
    form.account = db.text(kTables, 0);
    return true;
}

void showFolio(store::Db& db, EntryForm& form) {
    if (folioValue(form.folio) <= 0) return;
    clearAccountAndAmounts(form);
    form.grid.clear();
    form.line.clear();
    // A read that breaks off, or a total too large, shows an empty folio rather than part of it.
    const auto shown = store::allOrNothing<std::optional<EntryForm>>(db, [&]() -> std::optional<EntryForm> {
        EntryForm f = form;
        db.query(kEntries, "select datenum from fimp where folio=? limit 1", {f.folio});
        if (!db.next(kEntries)) {
            // Nothing of another folio stays: a line typed here would take its date or be read
            // against its totals.
            f.date = newFolioDate(f);
            f.totals = {};
            f.gap.clear();
            f.status.clear();
            return f;
        }
        f.date = datenumToDate(db.integer(kEntries, 0));
        // In the order the lines were typed.
        db.query(
            kEntries,
            "select datefolio,jl,piece,ligne,numcpte,libop,debit,credit from fimp where folio=? order by "
            "ligne,rowid",
            {f.folio});
        while (db.next(kEntries)) {
            f.grid.push_back(ui::GridRow({db.text(kEntries, 0), db.text(kEntries, 1), db.text(kEntries, 2),
                                          db.text(kEntries, 3), db.text(kEntries, 4), db.text(kEntries, 5),
                                          display(db.text(kEntries, 6)), display(db.text(kEntries, 7))}));
        }
        showFolioTotals(db, f);
        // Whenever a validated folio is shown, the status line says so; another folio does not inherit it.
        if (const auto validation = store::folioValidation(db, f.folio))
            f.status = store::validatedFolioStatus(*validation);
        else if (isValidatedStatus(f.status))
            f.status.clear();
        return f;
    });
    if (shown) {
        form = *shown;
    } else {
        form.totals = {};
        form.gap.clear();
    }
}

void openFolio(store::Db& db, EntryForm& form) {
    showFolio(db, form);
    if (form.grid.empty()) return;
    const ui::GridRow& last = form.grid.back();
    form.journalCode = last.cell(kJournalCol);
    form.piece = last.cell(kPieceCol);
    form.label = last.cell(kLabelCol);
    form.journalTitle.clear(); // a journal no longer in the table has none
    lookUpJournalTitle(db, form);
    db.query(kTables, "select 1 where 0");
}

void showFolioTotals(store::Db& db, EntryForm& form) {
    db.query(kEntries, "select sum(debit),sum(credit) from fimp where folio=?", {form.folio});
    std::string debit, credit;
    if (db.next(kEntries)) {
        debit = db.text(kEntries, 0);
        credit = db.text(kEntries, 1);
    }
    form.totals.debit = display(debit) + " ";
    form.totals.credit = display(credit) + " ";
    const std::int64_t balance = store::subtract(store::parseCentimes(debit), store::parseCentimes(credit));
    const std::string shown = store::formatCentimes(balance) + " ";
    form.totals.debitBalance = balance >= 0 ? shown : "";
    form.totals.creditBalance = balance >= 0 ? "" : shown;
    form.gap = balance == 0
                   ? ""
                   : "Écart : " + store::formatCentimes(balance < 0 ? store::negate(balance) : balance);
}

void validateFolio(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    form.status.clear();
    if (folioValue(form.folio) <= 0) {
        dialogs.message("Erreurs détectées", "N° de folio incorrect ! ");
        return;
    }
    if (form.grid.empty()) {
        dialogs.message("Erreurs détectées", "Il n'y a aucune écriture à valider ! ");
        return;
    }
    // Validating a validated folio changes nothing, and says so: a key pressed for nothing is a doubt.
    if (const auto validation = store::folioValidation(db, form.folio)) {
        form.status = store::validatedFolioStatus(*validation);
        dialogs.message("Information", "Le folio " + store::trim(form.folio) + " est déjà validé (n° " +
                                           validation->number + " le " + validation->date + ").");
        return;
    }
    if (!ui::yearMayChange(db, dialogs)) return;
    const std::uint64_t failures = db.failures();
    const std::int64_t balance =
        db.scalar(kEntries, "select sum(debit-credit) from fimp where folio=?", {form.folio});
    // A sum that could not be made (told already) proves nothing: the folio is not called valid.
    if (db.failures() != failures) return;
    form.status = kPendingFolio;
    if (balance != 0) {
        dialogs.message("Erreurs détectées", "Les totaux ne sont pas soldés ! ");
        return;
    }
    if (!dialogs.askYesNo("Confirmation", "Valider définitivement le folio " + store::trim(form.folio) +
                                              " ? Il ne pourra plus être modifié."))
        return;
    std::optional<store::FolioValidation> validation;
    if (withTrail(db, [&] {
            return (validation = store::recordValidation(db, store::trim(form.folio))).has_value();
        }))
        form.status = store::validatedFolioStatus(*validation);
}

void deleteLine(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    if (!ui::yearMayChange(db, dialogs)) return;
    const std::optional<NamedLine> line = namedLine(db, form);
    if (!line) return;
    if (!folioMayChange(db, dialogs, form.folio, {line->datenum})) return;
    if (!lineMayChange(db, dialogs, keyOf(form, line->ligne))) return;
    if (!dialogs.askYesNo("Confirmation", "Êtes-vous sûr de vouloir supprimer cette écriture?")) return;
    const store::Params key = oneLine(form, line->ligne);
    const store::Params due = dueDateKey(keyOf(form, line->ligne));
    withTrail(db, [&] {
        std::vector<std::string> before = lineItems(db, kOneLine, key);
        for (std::string& item : store::dueDateItems(db, kOneDueDate, due))
            before.push_back(std::move(item));
        return db.update(kEntries, std::string("delete from fimp") + kOneLine, key) &&
               db.update(kEntries, std::string("delete from fecheance") + kOneDueDate, due) &&
               store::appendTrail(db, store::trail_op::kLineDeleted, store::joinItems(before), "");
    });
    clearAccountAndAmounts(form);
    showFolio(db, form);
}

std::optional<std::string> cancelFolio(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    if (folioValue(form.folio) <= 0 || !ui::yearMayChange(db, dialogs)) return std::nullopt;
    db.query(kEntries, "select min(datenum) from fimp where folio=? having count(*)>0", {form.folio});
    if (!db.next(kEntries)) return std::nullopt;
    const std::int64_t first = db.integer(kEntries, 0);
    if (!folioMayChange(db, dialogs, form.folio, {first})) return std::nullopt;
    if (const auto refusal = store::matchedFolioRefusal(db, folioValue(form.folio))) {
        if (!refusal->empty()) dialogs.message("Erreur", *refusal);
        return std::nullopt;
    }
    if (!dialogs.askYesNo("Confirmation", "Êtes-vous sûr de vouloir supprimer définitivement ce folio?"))
        return std::nullopt;
    const std::string folio = form.folio;
    // One record for the whole folio, holding every line it had and their due dates.
    const bool cancelled = withTrail(db, [&] {
        std::vector<std::string> before = lineItems(db, " where folio=? order by ligne", {folio});
        for (std::string& item : store::dueDateItems(db, " where folio=? order by ligne", {folio}))
            before.push_back(std::move(item));
        return db.update(kEntries, "delete from fimp where folio=?", {folio}) &&
               db.update(kEntries, "delete from fecheance where folio=?", {folio}) &&
               store::appendTrail(db, store::trail_op::kFolioCancelled, store::joinItems(before), "");
    });
    if (!cancelled) return std::nullopt;
    clearEntryTab(form);
    return folio;
}

void clearEntryTab(EntryForm& form) {
    for (std::string* field :
         {&form.folio, &form.journalCode, &form.journalTitle, &form.account, &form.accountTitle, &form.label,
          &form.debit, &form.credit, &form.dueDate, &form.status, &form.line, &form.gap})
        field->clear();
    form.grid.clear();
    form.totals = {};
    form.date = newFolioDate(form);
}

void newFolio(store::Db& db, EntryForm& form) {
    clearEntryTab(form);
    form.folio = std::to_string(nextFolioNumber(db));
}

void clearEntryLine(EntryForm& form) {
    for (std::string* field :
         {&form.journalCode, &form.journalTitle, &form.piece, &form.account, &form.accountTitle, &form.label,
          &form.debit, &form.credit, &form.dueDate, &form.line})
        field->clear();
    form.focus = Field::JournalCode;
}

std::int64_t folioGap(store::Db& db, const std::string& folio) {
    return db.scalar(kEntries, "select ifnull(sum(debit-credit),0) from fimp where folio=?", {folio});
}

std::string leaveUnbalancedFolioQuestion(const std::string& folio, std::int64_t gap) {
    return "Le folio " + store::trim(folio) + " n'est pas soldé (écart " +
           store::formatCentimes(gap < 0 ? store::negate(gap) : gap) +
           "). Voulez-vous le quitter quand même ?";
}

bool mayLeaveFolio(store::Db& db, ui::Dialogs& dialogs, const std::string& folio) {
    if (folioValue(folio) <= 0) return true;
    const std::int64_t gap = folioGap(db, folio);
    return gap == 0 ||
           dialogs.askYesNo(kLeaveFolioTitle, leaveUnbalancedFolioQuestion(folio, gap), ui::Answer::No);
}

std::optional<std::string> adjacentFolio(store::Db& db, const std::string& folio, int step) {
    const std::string from = std::to_string(folioValue(folio));
    // An empty field goes to the last folio going up or down alike.
    const char* sql = folioValue(folio) <= 0 ? "select max(folio) from fimp"
                      : step > 0             ? "select min(folio) from fimp where folio>?"
                                             : "select max(folio) from fimp where folio<?";
    std::optional<std::string> found;
    if (db.query(kEntries, sql, folioValue(folio) <= 0 ? store::Params{} : store::Params{from}) &&
        db.next(kEntries) && !db.text(kEntries, 0).empty())
        found = db.text(kEntries, 0);
    db.query(kEntries, "select 1 where 0"); // no read left pending on imp.db
    return found;
}

void loadLine(store::Db& db, EntryForm& form, int row) {
    if (row < 0 || row >= int(form.grid.size())) return;
    const ui::GridRow& line = form.grid[std::size_t(row)];
    form.journalCode = line.cell(kJournalCol);
    form.piece = line.cell(kPieceCol);
    form.account = line.cell(kAccountCol);
    form.label = line.cell(kLabelCol);
    form.debit = line.cell(kDebitCol);
    form.credit = line.cell(kCreditCol);
    form.line = line.cell(kLineCol);
    lookUpJournalTitle(db, form);
    db.query(kTables, "select lib from fpcd where numcpte=?", {form.account});
    if (db.next(kTables)) form.accountTitle = db.text(kTables, 0);
    form.dueDate.clear();
    db.query(kEntries, "select echeance from fecheance where folio=? and ligne=?",
             dueDateKey(keyOf(form, form.line)));
    if (db.next(kEntries)) form.dueDate = db.text(kEntries, 0);
    db.query(kEntries, "select 1 where 0");
}

std::string choiceText(const AccountChoice& choice) {
    return choice.number + " — " + choice.title;
}

namespace {

// Capitals without accents: « extérieure » finds « EXTERIEURE » and « EXTÉRIEURE ».
QString searchable(const std::string& text) {
    const QString decomposed = QString::fromStdString(text).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out.toUpper();
}

} // namespace

std::vector<AccountChoice> matchAccounts(const std::vector<AccountChoice>& accounts,
                                         const std::string& typed) {
    const std::string text = store::trim(typed);
    if (text.empty()) return accounts;
    const QString wanted = searchable(text);
    std::vector<AccountChoice> found;
    for (const AccountChoice& a : accounts)
        if (a.number.starts_with(text) || searchable(a.title).contains(wanted)) found.push_back(a);
    return found;
}

EntryLists fillEntryLists(store::Db& db) {
    EntryLists lists;
    auto column = [&db](int conn, const char* sql, std::vector<std::string>& out) {
        db.query(conn, sql);
        while (db.next(conn))
            out.push_back(db.text(conn, 0));
    };
    db.query(kTables, "select numcpte,lib from fpcd order by numcpte");
    while (db.next(kTables))
        lists.accounts.push_back({db.text(kTables, 0), db.text(kTables, 1)});
    column(kTables, "select lib from fpcd order by Lib", lists.accountTitles);
    column(kTables, "select lib from fjl order by Lib", lists.journalTitles);
    return lists;
}

} // namespace entries
