#include "entries/entry_ops.h"

#include "store/amounts.h"
#include "store/dates.h"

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

void clearAccountAndAmounts(EntryForm& form) {
    form.account.clear();
    form.debit.clear();
    form.credit.clear();
}

const char* const kLineCondition = " where folio=? and jl=? and piece=? and numcpte=?";

store::Params lineKey(const EntryForm& form) {
    return {form.folio, form.journalCode, form.piece, form.account};
}

bool lineExists(store::Db& db, const EntryForm& form) {
    db.query(kEntries, std::string("select folio from fimp") + kLineCondition + " limit 1", lineKey(form));
    return db.next(kEntries);
}

} // namespace

long long folioValue(const std::string& text) {
    return store::leadingInteger(store::trim(text));
}

bool amountGiven(const std::string& text) {
    // Spaces are only grouping: "- 123.45" (a loaded negative amount) counts as given.
    std::string t = store::removeSpaces(text);
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
    return store::leadingInteger(t) > 0;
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

bool recordLine(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    if (!isFolioNumber(form.folio)) form.folio = std::to_string(nextFolioNumber(db));

    if (!store::isValidDate(form.date)) return refuse(dialogs, "Date incorrecte ! ");
    if (form.journalCode.empty()) return refuse(dialogs, "Code journal incorrect!");
    if (form.account.empty() || !store::isValidAmount(form.account))
        return refuse(dialogs, "N° de compte incorrect ! ");
    if (form.label.empty()) return refuse(dialogs, "Libellé de l'opération incorrect ! ");

    const std::string debit = store::trim(form.debit).empty() ? "0" : form.debit;
    const std::string credit = store::trim(form.credit).empty() ? "0" : form.credit;
    const bool debitGiven = amountGiven(debit);
    const bool creditGiven = amountGiven(credit);
    if (debitGiven == creditGiven)
        return refuse(dialogs,
                      "Montants incorrects ! Vous devez saisir soit un montant débit, soit un crédit ");
    if (!store::isValidAmount(debit)) return refuse(dialogs, "Montant débit incorrect !");
    if (!store::isValidAmount(credit)) return refuse(dialogs, "Montant crédit incorrect !");

    db.query(kTables, "select numcpte from fpcd where numcpte=?", {form.account});
    if (!db.next(kTables)) return refuse(dialogs, "N° de compte inexistant dans la table des sous-comptes !");
    db.query(kTables, "select codejl from fjl where codejl=?", {form.journalCode});
    if (!db.next(kTables)) return refuse(dialogs, "Code journal inexistant dans la table des journaux !");

    const std::string datenum = std::to_string(store::dateToDatenum(form.date));
    const std::string ligne = std::to_string(form.grid.size() + 1);

    // Replacing a line is one change: a failed insert must not lose the line it replaces.
    db.update(kEntries, "begin");
    bool ok = true;
    if (lineExists(db, form))
        ok = db.update(kEntries, std::string("delete from fimp") + kLineCondition, lineKey(form));
    ok = ok &&
         db.update(kEntries,
                   "insert into fimp (folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit) "
                   "values (?,?,?,?,?,?,?,?,?,?)",
                   {form.folio, form.date, datenum, form.journalCode, form.piece, ligne, form.account,
                    form.label, store::amountToCentimes(debit), store::amountToCentimes(credit)});
    db.update(kEntries, ok ? "commit" : "rollback");
    if (!ok) return false;

    clearAccountAndAmounts(form);
    showFolio(db, form);
    if (form.status.empty()) form.status = kPendingFolio;
    form.focus = Field::JournalCode;
    return true;
}

bool checkAccount(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    const std::string number = form.account;
    if (number.size() != 6 || !allDigits(number)) {
        dialogs.message("Erreur", "N° de compte incorrect ! (6 chiffres obligatoires)");
        return false;
    }
    db.query(kTables, "select lib from fpcd where numcpte=?", {number});
    if (db.next(kTables)) {
        form.accountTitle = db.text(kTables, 0);
        return false;
    }
    if (!dialogs.askYesNo("Nouveau compte", "Ce n° de compte n'existe pas. Voulez-vous le créer?"))
        return false;
    // Capitals as the tables window types them (Qt's case mapping, accents included).
    const std::string title =
        QString::fromStdString(
            dialogs.askText("Intitulé du compte", "Saisissez le libellé du compte", "").value_or(""))
            .toUpper()
            .toStdString();
    if (store::trim(title).empty()) {
        dialogs.message("Erreur", "Le libellé du compte est incorrect !");
        return false;
    }
    if (!db.update(kTables, "insert into fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) values (?,?,?,?)",
                   {number, title, "0", "0"}))
        return false;
    form.accountTitle = title;
    dialogs.message("Confirmation", "Le compte " + number + " a été créé !");
    return true;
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
    db.query(kEntries, "select datenum from fimp where folio=? limit 1", {form.folio});
    if (!db.next(kEntries)) return;
    form.date = datenumToDate(db.integer(kEntries, 0));

    db.query(kEntries,
             "select datefolio,jl,piece,numcpte,libop,debit,credit from fimp where folio=? order by "
             "jl,piece,credit",
             {form.folio});
    while (db.next(kEntries)) {
        form.grid.push_back(
            ui::GridRow({db.text(kEntries, 0), db.text(kEntries, 1), db.text(kEntries, 2),
                         std::to_string(form.grid.size() + 1), db.text(kEntries, 3), db.text(kEntries, 4),
                         display(db.text(kEntries, 5)), display(db.text(kEntries, 6))}));
    }
    showFolioTotals(db, form);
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
    const std::int64_t balance = store::parseCentimes(debit) - store::parseCentimes(credit);
    const std::string shown = store::formatCentimes(balance) + " ";
    form.totals.debitBalance = balance >= 0 ? shown : "";
    form.totals.creditBalance = balance >= 0 ? "" : shown;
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
    if (db.scalar(kEntries, "select sum(debit-credit) from fimp where folio=?", {form.folio}) != 0) {
        dialogs.message("Erreurs détectées", "Les totaux ne sont pas soldés ! ");
        form.status = kPendingFolio;
    } else {
        form.status = kValidFolio;
    }
}

void deleteLine(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    if (!lineExists(db, form)) return;
    if (!dialogs.askYesNo("Confirmation", "Etes-vous sûr de vouloir supprimer cette écriture?")) return;
    db.update(kEntries, std::string("delete from fimp") + kLineCondition, lineKey(form));
    clearAccountAndAmounts(form);
    showFolio(db, form);
}

std::optional<std::string> cancelFolio(store::Db& db, ui::Dialogs& dialogs, EntryForm& form) {
    if (folioValue(form.folio) <= 0) return std::nullopt;
    db.query(kEntries, "select folio from fimp where folio=? limit 1", {form.folio});
    if (!db.next(kEntries)) return std::nullopt;
    if (!dialogs.askYesNo("Confirmation", "Etes-vous sûr de vouloir supprimer définitivement ce folio?"))
        return std::nullopt;
    const std::string folio = form.folio;
    db.update(kEntries, "delete from fimp where folio=?", {folio});
    clearEntryTab(form);
    return folio;
}

void clearEntryTab(EntryForm& form) {
    for (std::string* field : {&form.folio, &form.journalCode, &form.journalTitle, &form.account,
                               &form.accountTitle, &form.label, &form.debit, &form.credit, &form.status})
        field->clear();
    form.grid.clear();
    form.totals = {};
}

void newFolio(store::Db& db, EntryForm& form) {
    clearEntryTab(form);
    form.folio = std::to_string(nextFolioNumber(db));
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
    lookUpJournalTitle(db, form);
    db.query(kTables, "select lib from fpcd where numcpte=?", {form.account});
    if (db.next(kTables)) form.accountTitle = db.text(kTables, 0);
}

EntryLists fillEntryLists(store::Db& db) {
    EntryLists lists;
    auto column = [&db](int conn, const char* sql, std::vector<std::string>& out) {
        db.query(conn, sql);
        while (db.next(conn))
            out.push_back(db.text(conn, 0));
    };
    column(kEntries, "select distinct folio from fimp order by folio", lists.folios);
    column(kTables, "select numcpte from fpcd order by numcpte", lists.accounts);
    column(kTables, "select lib from fpcd order by Lib", lists.accountTitles);
    column(kTables, "select lib from fjl order by Lib", lists.journalTitles);
    return lists;
}

} // namespace entries
