/*
 * Lettering of a lettrable sub-account: it shows the account's lines with their codes and balance,
 * letters a chosen set of lines together (fully or partially), unletters whole codes and sets a
 * line's due date. Every change first passes ui::yearMayChange and isLettrableAccount. It then
 * reads the account's lines or stored matches, and writes through store::writeLettering or direct
 * updates inside inLetteringTransaction, so the change and its audit-trail record commit together
 * or not at all. Reads on store::kTables end with an empty query, which leaves that connection
 * without an open statement.
 */
#include "entries/lettering_ops.h"

#include "store/accounts.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/lettering.h"
#include "store/trail.h"
#include "ui/year_guard.h"

#include <algorithm>
#include <map>
#include <set>

namespace entries {

using store::kEntries;

namespace {

const ui::Rgb kOpeningItemColour{236, 236, 214};
const ui::Rgb kPartialColour{160, 90, 0};

bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

std::string absolute(std::int64_t amount) {
    return store::formatCentimes(amount < 0 ? store::negate(amount) : amount);
}

} // namespace

// Refuses with a box a number that is not a sub-account number, is unknown in fpcd or is not
// lettrable. A failed read (the failure counter moved, or store::isLettrable gave nothing) returns
// false without a box of its own.
bool isLettrableAccount(store::Db& db, ui::Dialogs& dialogs, const std::string& account) {
    const std::uint64_t failures = db.failures();
    if (!store::isSubAccountNumber(account)) return refuse(dialogs, store::kSixDigitsRequired);
    db.query(store::kTables, "select 1 from fpcd where numcpte=?", {account});
    const bool known = db.next(store::kTables);
    db.query(store::kTables, "select 1 where 0");
    if (db.failures() != failures) return false;
    if (!known) return refuse(dialogs, "N° de compte inexistant dans la table des sous-comptes !");
    const auto flag = store::isLettrable(db, account);
    if (!flag) return false;
    if (!*flag) return refuse(dialogs, kNotLettrableText);
    return true;
}

// Titles are read one account at a time, and an account missing from fpcd gets an empty title.
// When the lettrable accounts cannot be read, the list is empty.
std::vector<AccountChoice> lettrableAccountChoices(store::Db& db) {
    std::vector<AccountChoice> out;
    const auto accounts = store::lettrableAccounts(db);
    if (!accounts) return out;
    for (const std::string& number : *accounts) {
        db.query(store::kTables, "select lib from fpcd where numcpte=?", {number});
        out.push_back({number, db.next(store::kTables) ? db.text(store::kTables, 0) : std::string()});
    }
    db.query(store::kTables, "select 1 where 0");
    return out;
}

// Runs change inside a transaction that takes the write lock at once (begin immediate). The writer
// lives in its own block, so it is gone before the commit. A change that returns false, or a
// commit that fails, rolls everything back; a failed begin returns false with nothing run.
bool inLetteringTransaction(store::Db& db, const std::function<bool(store::TrailWriter&)>& change) {
    if (!db.update(kEntries, "begin immediate")) return false;
    bool ok = false;
    {
        store::TrailWriter writer(db);
        ok = change(writer);
    }
    if (ok && db.update(kEntries, "commit")) return true;
    db.update(kEntries, "rollback");
    return false;
}

namespace {

std::string today() {
    return store::formatDate(store::today());
}

} // namespace

// Opening items (à-nouveaux) show their own label on a tinted row, and a partial code gets a
// coloured code cell. A zero debit or credit shows as an empty cell.
ui::GridRow letteringRow(const store::BookLine& line) {
    ui::GridRow row(
        {line.date, line.journal, line.piece, line.opening() ? store::openingItemLabel(line) : line.label,
         line.dueDate, line.debit ? store::formatCentimes(line.debit) : "",
         line.credit ? store::formatCentimes(line.credit) : "", store::shownCode(line.code, line.partial)});
    if (line.opening()) row.background = kOpeningItemColour;
    if (line.partial) row.cellColours.push_back({kLetCode, kPartialColour, std::nullopt});
    return row;
}

LetteringList showLettering(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                            LetteringChoice choice) {
    LetteringList list;
    const std::string number = store::trim(account);
    if (!isLettrableAccount(db, dialogs, number)) return list;
    const auto lines = store::allOrNothing<std::optional<std::vector<store::BookLine>>>(
        db, [&] { return store::letteredLinesOf(db, number); });
    if (!lines) return list;
    db.query(store::kTables, "select lib from fpcd where numcpte=?", {number});
    if (db.next(store::kTables)) list.title = db.text(store::kTables, 0);
    db.query(store::kTables, "select 1 where 0");
    list.account = number;
    // The balance sums every line of the account, including those the choice hides, so it reads
    // the same for every choice. A positive sum ends in D, a negative one in C shown without its
    // sign, and zero has no letter.
    std::int64_t balance = 0;
    for (const store::BookLine& line : *lines) {
        balance += line.net();
        const bool lettered = !line.code.empty();
        // Open keeps lines without a code and partially lettered ones; Lettered keeps every line
        // with a code, partial ones included. Rows and lines grow together, one entry each, so a
        // row index names its line.
        const bool open = !lettered || line.partial;
        if ((choice == LetteringChoice::Open && !open) || (choice == LetteringChoice::Lettered && !lettered))
            continue;
        list.rows.push_back(letteringRow(line));
        list.lines.push_back(line);
    }
    list.balance = "Solde : " + absolute(balance) + (balance > 0 ? " D" : balance < 0 ? " C" : "");
    list.shown = true;
    return list;
}

// Example: a debit line of 150.00 and a credit line of 100.00 give « 2 ligne(s) » with an écart of
// 50.00; the gap is shown without its sign.
std::string selectionText(const std::vector<const store::BookLine*>& chosen) {
    std::int64_t debit = 0, credit = 0;
    for (const store::BookLine* line : chosen) {
        debit += line->debit;
        credit += line->credit;
    }
    return std::to_string(chosen.size()) + " ligne(s) : débit " + store::formatCentimes(debit) + ", crédit " +
           store::formatCentimes(credit) + ", écart " + absolute(debit - credit);
}

std::optional<std::string> letterLines(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                                       const std::vector<store::LineKey>& lines) {
    if (!ui::yearMayChange(db, dialogs) || !isLettrableAccount(db, dialogs, account)) return std::nullopt;
    // Duplicate keys count once, so the same line chosen twice is refused as fewer than two lines.
    const std::set<store::LineKey> chosen(lines.begin(), lines.end());
    if (chosen.size() < 2) {
        refuse(dialogs, "Sélectionnez au moins deux lignes à lettrer ensemble !");
        return std::nullopt;
    }
    const auto all = store::letteredLinesOf(db, account);
    if (!all) return std::nullopt;
    // The pointers point into *all, which is not changed afterwards, so they stay valid until the
    // end of the call.
    std::map<store::LineKey, const store::BookLine*> byKey;
    for (const store::BookLine& line : *all)
        byKey[line.key] = &line;
    std::set<std::string> partialCodes;
    for (const store::LineKey& key : chosen) {
        const auto it = byKey.find(key);
        if (it == byKey.end()) {
            refuse(dialogs, "Les lignes à lettrer ensemble doivent être du même compte (" + account + ") !");
            return std::nullopt;
        }
        const store::BookLine& line = *it->second;
        // A fully lettered line must be unlettered first; a partially lettered one may join, and
        // its code is then completed.
        if (!line.code.empty() && !line.partial) {
            refuse(dialogs, "Une ligne de la sélection est déjà lettrée (code " + line.code +
                                ") : délettrez-la d'abord.");
            return std::nullopt;
        }
        if (line.partial) partialCodes.insert(line.code);
    }
    // A partial code is completed whole: its other lines join the set.
    std::vector<const store::BookLine*> set;
    std::int64_t gap = 0;
    for (const store::BookLine& line : *all)
        if (chosen.count(line.key) || (line.partial && partialCodes.count(line.code))) {
            set.push_back(&line);
            gap = store::add(gap, line.net());
        }
    // Example: lines of 100.00 debit and 60.00 credit leave a gap of 40.00, so the code is partial
    // only after a « Oui ». Choosing one of them later with a 40.00 credit pulls its partner back
    // in and balances the whole code.
    const bool partial = gap != 0;
    if (partial && !dialogs.askYesNo("Lettrage",
                                     "La sélection n'est pas soldée (écart " + absolute(gap) +
                                         "). Lettrer partiellement ?",
                                     ui::Answer::No))
        return std::nullopt;
    std::string code;
    // Several partial codes merge into the first by store::codeBefore; with none, the account's
    // next code is drawn, and a failed read of it stops here.
    if (!partialCodes.empty()) {
        code = *std::min_element(
            partialCodes.begin(), partialCodes.end(),
            [](const std::string& a, const std::string& b) { return store::codeBefore(a, b); });
    } else {
        const auto next = store::nextCodeOf(db, account);
        if (!next) return std::nullopt;
        code = *next;
    }
    std::vector<store::Match> removed, added;
    const std::string date = today();
    // Each old partial match of the set is removed. Every line of the set, old or new, is added
    // again under the one code, carrying the partial flag and today's date.
    for (const store::BookLine* line : set) {
        if (line->partial) removed.push_back({line->key, account, line->code, true, ""});
        added.push_back({line->key, account, code, partial, date});
    }
    // The removed rows' items must be those stored, date included.
    if (!removed.empty()) {
        const auto stored = store::matchesOf(db, account);
        if (!stored) return std::nullopt;
        for (store::Match& m : removed)
            for (const store::Match& s : *stored)
                if (s.line == m.line) m = s;
    }
    if (!inLetteringTransaction(db, [&](store::TrailWriter& writer) {
            return store::writeLettering(db, writer, {}, removed, added);
        }))
        return std::nullopt;
    // The code given, or nullopt after a refusal, a declined question, a read failure or a write
    // that rolled back.
    return code;
}

bool unletterLines(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                   const std::vector<store::LineKey>& lines) {
    if (!ui::yearMayChange(db, dialogs) || !isLettrableAccount(db, dialogs, account)) return false;
    const auto matches = store::matchesOf(db, account);
    if (!matches) return false;
    const std::set<store::LineKey> chosen(lines.begin(), lines.end());
    // Any chosen line with a stored match brings in its whole code, so all lines of that code are
    // unlettered, not only the chosen ones.
    std::set<std::string> codes;
    for (const store::Match& m : *matches)
        if (chosen.count(m.line)) codes.insert(m.code);
    if (codes.empty()) return refuse(dialogs, "Aucune ligne lettrée dans la sélection !");
    std::vector<std::string> ordered(codes.begin(), codes.end());
    // Codes are put in store::codeBefore order for the question. Each is shown with the partial
    // mark taken from its matches.
    std::sort(ordered.begin(), ordered.end(),
              [](const std::string& a, const std::string& b) { return store::codeBefore(a, b); });
    std::vector<store::Match> removed;
    std::string shown;
    for (const std::string& code : ordered) {
        bool partial = false;
        for (const store::Match& m : *matches)
            if (m.code == code) {
                removed.push_back(m);
                partial = m.partial;
            }
        shown += (shown.empty() ? "" : ", ") + store::shownCode(code, partial);
    }
    const std::string question = ordered.size() == 1
                                     ? "Délettrer le code " + shown + " du compte " + account + " ?"
                                     : "Délettrer les codes " + shown + " du compte " + account + " ?";
    if (!dialogs.askYesNo("Délettrage", question, ui::Answer::No)) return false;
    return inLetteringTransaction(
        db, [&](store::TrailWriter& writer) { return store::writeLettering(db, writer, {}, removed, {}); });
}

bool setDueDate(store::Db& db, ui::Dialogs& dialogs, const std::string& account, const store::LineKey& line,
                const std::string& date) {
    if (!ui::yearMayChange(db, dialogs) || !isLettrableAccount(db, dialogs, account)) return false;
    // A key with folio 0 or below is an opening item, whose due date is not changed here.
    if (line.folio <= 0) return refuse(dialogs, "L'échéance d'un à-nouveau ne se modifie pas.");
    const std::string due = store::trim(date);
    const std::uint64_t failures = db.failures();
    // The entry date of the line, found by folio, ligne and account, bounds the due date. A line
    // not found or a failed read returns false without a box.
    db.query(kEntries, "select datenum from fimp where folio=? and ligne=? and numcpte=?",
             {std::to_string(line.folio), std::to_string(line.ligne), account});
    const bool found = db.next(kEntries);
    const std::int64_t day = found ? db.integer(kEntries, 0) : 0;
    db.query(kEntries, "select 1 where 0");
    if (db.failures() != failures || !found) return false;
    // An empty date removes the due date. Otherwise the date must be valid and not earlier than
    // the entry: 10/03 is refused for a line of 15/03 of the same year.
    if (!due.empty() && !store::isValidDueDate(due)) return refuse(dialogs, "Date d'échéance incorrecte ! ");
    if (!due.empty() && store::dateToDatenum(due) < day)
        return refuse(dialogs, "L'échéance ne peut précéder la date de l'écriture ! ");
    const store::Params key{std::to_string(line.folio), std::to_string(line.ligne)};
    return inLetteringTransaction(db, [&](store::TrailWriter& writer) {
        // The due-date row is deleted, then inserted again when a date is given. The trail records
        // the items before and after, and records nothing when they are equal, as when the same
        // date is set again.
        const std::vector<std::string> before = store::dueDateItems(db, " where folio=? and ligne=?", key);
        std::vector<std::string> after;
        if (!db.update(kEntries, "delete from fecheance where folio=? and ligne=?", key)) return false;
        if (!due.empty()) {
            after.push_back(store::dueDateItem(line, due));
            if (!db.update(kEntries, "insert into fecheance (folio,ligne,echeance) values (?,?,?)",
                           {key[0], key[1], due}))
                return false;
        }
        return before == after ||
               writer.append(store::trail_op::kDueDate, store::joinItems(before), store::joinItems(after));
    });
}

} // namespace entries
