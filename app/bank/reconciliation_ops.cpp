/*
 * Lists a bank account's open statement lines and book lines (entries in fimp and, when that table
 * exists, opening items carried from the previous year as folio 0), shows them as grid rows, and
 * records or undoes matches. A match is a set of rows in the match table sharing one code, one row
 * per member, with the other side's columns null. matchAutomatically pairs lines through
 * proposeMatches. matchLines checks that the chosen lines share one account, are not matched yet
 * and balance. Both then call writeMatches inside a "begin immediate" transaction that they commit
 * or roll back. Every read runs on the kEntries statement and is followed by release().
 */
#include "bank/reconciliation_ops.h"

#include "bank/matching.h"
#include "bank/statement_ops.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/opening_items.h"
#include "store/trail.h"
#include "ui/year_guard.h"

#include <algorithm>
#include <set>

namespace bank {

using store::kEntries;

namespace {

// Replaces the current kEntries query with one that yields no row, so the previous read's result
// is not left open between calls.
void release(store::Db& db) {
    db.query(kEntries, "select 1 where 0");
}

// Always false, so a caller can show the message and return in one statement.
bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

// A zero amount is shown as an empty cell.
std::string shown(std::int64_t centimes) {
    return centimes == 0 ? std::string() : store::formatCentimes(centimes);
}

// bookLineOfRow reads these nine columns by position. carriedItemsSql yields nine matching ones (0
// as folio, numero as ligne), so the two sides of a "union all" line up.
const std::string kBookColumns = "folio,ligne,datefolio,datenum,jl,piece,libop,debit,credit";

BookLine bookLineOfRow(store::Db& db) {
    return {db.integer(kEntries, 0), db.integer(kEntries, 1),
            db.text(kEntries, 2),    db.integer(kEntries, 3),
            db.text(kEntries, 4),    db.text(kEntries, 5),
            db.text(kEntries, 6),    db.integer(kEntries, 7),
            db.integer(kEntries, 8), 0};
}

// The opening items a bank account carried from the year before, as book lines (folio 0, their
// number): the part of the opening the bank already had is not one of them.
std::string carriedItemsSql(const std::string& where, bool withAccount = false) {
    // withAccount puts numcpte first, which shifts every other column by one, as bookLine reads
    // them. Only items with a non-zero folioorigine are returned.
    return std::string("select ") + (withAccount ? "numcpte," : "") +
           "0,numero,datefolio,datenum,jl,piece,libop,debit,credit from " + store::kOpeningItemsTable +
           " o where folioorigine<>0 and " + where;
}

// « L'écriture du folio 12, ligne 3 », « L'écriture reportée n° 4 ».
std::string lineName(const LineKey& k) {
    return k.first == 0
               ? "L'écriture reportée n° " + std::to_string(k.second)
               : "L'écriture du folio " + std::to_string(k.first) + ", ligne " + std::to_string(k.second);
}

bool hasCarriedItems(store::Db& db) {
    return store::hasTable(db, kEntries, "main", store::kOpeningItemsTable);
}

// For a carried item the label is rebuilt by openingItemLabel from the label alone; entries pass
// through unchanged.
BookLine shownAsCarried(BookLine line) {
    if (line.folio == 0) {
        store::BookLine item;
        item.label = std::move(line.label);
        line.label = store::openingItemLabel(item);
    }
    return line;
}

// An entry line, or a carried item (folio 0), with its account.
std::optional<std::pair<BookLine, std::string>> bookLine(store::Db& db, const LineKey& key) {
    std::optional<std::pair<BookLine, std::string>> found;
    const bool item = key.first == 0;
    if (item && !hasCarriedItems(db)) return found;
    if (db.query(kEntries,
                 item ? carriedItemsSql("numero=?", true)
                      : "select numcpte," + kBookColumns +
                            " from fimp where folio=? and ligne=? order by rowid "
                            "limit 1",
                 item ? store::Params{std::to_string(key.second)}
                      : store::Params{std::to_string(key.first), std::to_string(key.second)}) &&
        db.next(kEntries)) {
        const std::string account = db.text(kEntries, 0);
        found = {{db.integer(kEntries, 1), db.integer(kEntries, 2), db.text(kEntries, 3),
                  db.integer(kEntries, 4), db.text(kEntries, 5), db.text(kEntries, 6), db.text(kEntries, 7),
                  db.integer(kEntries, 8), db.integer(kEntries, 9), 0},
                 account};
    }
    release(db);
    return found;
}

// The line is looked up by statement id (first) and line number (second).
std::optional<store::BankStatementLine> statementLine(store::Db& db, const LineKey& key) {
    std::optional<store::BankStatementLine> found;
    if (db.query(kEntries,
                 std::string("select ") + store::kStatementLineColumns + " from " +
                     store::kStatementLineTable + " where releve=? and ligne=?",
                 {std::to_string(key.first), std::to_string(key.second)}) &&
        db.next(kEntries))
        found = store::statementLineOfRow(db, kEntries);
    release(db);
    return found;
}

// where must hold two placeholders, which are filled with the key. Callers treat 0 as not matched.
std::int64_t codeOf(store::Db& db, const char* where, const LineKey& key) {
    const std::int64_t code =
        db.scalar(kEntries, std::string("select code from ") + store::kMatchTable + " where " + where,
                  {std::to_string(key.first), std::to_string(key.second)});
    release(db);
    return code;
}

std::string today() {
    return store::formatDate(store::today());
}

} // namespace

// Without the match tables, every line of the account counts as unmatched. Ordering by columns 4,
// 1, 2 means date number, then folio, then line, so carried items (folio 0) come before the
// entries of the same date.
std::vector<BookLine> unmatchedBookLines(store::Db& db, const std::string& account) {
    std::vector<BookLine> lines;
    const bool matches = store::hasBankTables(db);
    const std::string unmatched = matches
                                      ? std::string(" and not exists (select 1 from ") + store::kMatchTable +
                                            " m where m.folio=f.folio and m.ligne=f.ligne)"
                                      : std::string();
    std::string sql = "select " + kBookColumns + " from fimp f where numcpte=?" + unmatched;
    store::Params params{account};
    if (hasCarriedItems(db)) {
        sql += " union all " +
               carriedItemsSql("numcpte=?" +
                               (matches ? std::string(" and not exists (select 1 from ") +
                                              store::kMatchTable + " m where m.folio=0 and m.ligne=o.numero)"
                                        : std::string()));
        params.push_back(account);
    }
    if (db.query(kEntries, sql + " order by 4, 1, 2", params))
        while (db.next(kEntries))
            lines.push_back(shownAsCarried(bookLineOfRow(db)));
    release(db);
    return lines;
}

std::vector<StatementLineView> statementLinesWithCodes(store::Db& db, std::int64_t statement) {
    std::vector<StatementLineView> lines;
    if (!store::hasBankTables(db)) return lines;
    // The left join gives each line its match code, or 0 through coalesce when unmatched. Without
    // the bank tables the list is empty.
    if (db.query(kEntries,
                 "select l.releve,l.ligne,l.date,l.datenum,l.libelle,l.reference,l.debit,l.credit,"
                 " coalesce(m.code,0) from freleveligne l left join frappro m on m.releve=l.releve and "
                 "m.rligne=l.ligne where l.releve=? order by l.ligne",
                 {std::to_string(statement)}))
        while (db.next(kEntries))
            lines.push_back({store::statementLineOfRow(db, kEntries), db.integer(kEntries, 8)});
    release(db);
    return lines;
}

ui::GridRows statementLineRows(const std::vector<StatementLineView>& lines) {
    ui::GridRows rows;
    for (const StatementLineView& v : lines) {
        ui::GridRow row({std::to_string(v.line.line), v.line.date, v.line.label, v.line.reference,
                         shown(v.line.debit), shown(v.line.credit), v.code ? std::to_string(v.code) : ""});
        // A matched line gets the matched background; its code appears in the last column.
        if (v.code) row.background = kMatchedBackground;
        rows.push_back(row);
    }
    return rows;
}

ui::GridRows bookLineRows(const std::vector<BookLine>& lines) {
    ui::GridRows rows;
    for (const BookLine& l : lines)
        rows.push_back(ui::GridRow({l.date, l.folio ? std::to_string(l.folio) : "A.N.", l.journal, l.piece,
                                    l.label, shown(l.debit), shown(l.credit)}));
    return rows;
}

std::optional<std::int64_t>
writeMatches(store::Db& db,
             const std::vector<std::pair<std::vector<LineKey>, std::vector<LineKey>>>& matches) {
    // Codes are handed out from the current maximum upward, one per group. With a maximum of 41
    // and three groups, the groups get 42, 43 and 44, and 42 is returned. The caller's "begin
    // immediate" keeps the maximum and the inserts together. nullopt on the first failure means
    // the caller must roll back.
    if (!store::ensureBankTables(db)) return std::nullopt;
    const std::int64_t first =
        db.scalar(kEntries, std::string("select coalesce(max(code),0)+1 from ") + store::kMatchTable);
    release(db);
    std::int64_t code = first;
    std::vector<std::string> items;
    const std::string date = today();
    const std::string insert = std::string("insert into ") + store::kMatchTable +
                               " (code,folio,ligne,releve,rligne,daterappro)"
                               // The side a member is not on is null: the unique indexes then leave it out.
                               " values (?,nullif(?,''),nullif(?,''),nullif(?,''),nullif(?,''),?)";
    for (const auto& [statementLines, bookLines] : matches) {
        for (const LineKey& k : statementLines) {
            // The trail records the absent side as 0; in the table that side is null.
            const store::MatchMember m{code, 0, 0, k.first, k.second, date};
            if (!db.update(
                    kEntries, insert,
                    {std::to_string(code), {}, {}, std::to_string(k.first), std::to_string(k.second), date}))
                return std::nullopt;
            items.push_back(store::matchItem(m));
        }
        for (const LineKey& k : bookLines) {
            const store::MatchMember m{code, k.first, k.second, 0, 0, date};
            if (!db.update(
                    kEntries, insert,
                    {std::to_string(code), std::to_string(k.first), std::to_string(k.second), {}, {}, date}))
                return std::nullopt;
            items.push_back(store::matchItem(m));
        }
        ++code;
    }
    // One trail entry lists every member of every group written.
    if (!store::appendTrail(db, store::trail_op::kMatched, "", store::joinItems(items))) return std::nullopt;
    return first;
}

std::optional<std::size_t> matchAutomatically(store::Db& db, ui::Dialogs& dialogs, std::int64_t id) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    const std::uint64_t failures = db.failures();
    // The failure counter tells a database error apart from a statement that does not exist; only
    // the latter gets the "choose a statement" message.
    const auto statement = loadStatement(db, id);
    if (!statement) {
        if (db.failures() == failures) refuse(dialogs, "Choisissez le relevé à rapprocher !");
        return std::nullopt;
    }
    std::vector<StatementLineView> open;
    for (StatementLineView& v : statementLinesWithCodes(db, id))
        if (v.code == 0) open.push_back(std::move(v));
    const std::vector<BookLine> books = unmatchedBookLines(db, statement->account);
    if (db.failures() != failures) return std::nullopt;
    std::vector<BankSide> bankSide;
    bankSide.reserve(open.size());
    // The bank side is credit − debit and the book side debit − credit. Money received of 100.00
    // is then +100.00 on both sides: a credit on the statement, a debit on the bank account in the
    // books.
    for (const StatementLineView& v : open)
        bankSide.push_back({v.line.credit - v.line.debit, v.line.datenum, v.line.label, v.line.reference});
    std::vector<BookSide> bookSide;
    bookSide.reserve(books.size());
    for (const BookLine& b : books)
        bookSide.push_back({b.debit - b.credit, b.datenum, b.label, b.piece});
    // The returned pairs index into open and books, so those vectors must not change until the
    // keys are built.
    const auto pairs = proposeMatches(bankSide, bookSide, statement->dayWindow);
    if (!pairs.empty()) {
        std::vector<std::pair<std::vector<LineKey>, std::vector<LineKey>>> matches;
        matches.reserve(pairs.size());
        for (const auto& [i, j] : pairs)
            matches.push_back({{{id, open[i].line.line}}, {{books[j].folio, books[j].ligne}}});
        // The && chain stops at the first failure, so nothing is committed after a failed write; a
        // rollback is issued only while a transaction is still open.
        const bool ok = db.update(kEntries, "begin immediate") && writeMatches(db, matches) &&
                        db.update(kEntries, "commit");
        if (!ok) {
            if (db.inTransaction(kEntries)) db.update(kEntries, "rollback");
            refuse(dialogs, "Le rapprochement automatique n'a pas abouti : rien n'a été enregistré.");
            return std::nullopt;
        }
    }
    // Statement lines that were already matched are not counted in either number.
    const std::size_t left = open.size() - pairs.size();
    dialogs.message("Rapprochement automatique",
                    std::to_string(pairs.size()) +
                        " opération(s) du relevé rapprochée(s) automatiquement ; " + std::to_string(left) +
                        " reste(nt) à rapprocher.");
    return pairs.size();
}

std::string selectionText(store::Db& db, const std::vector<LineKey>& statementLines,
                          const std::vector<LineKey>& bookLines) {
    // Lines that cannot be found are skipped silently. The gap is statement minus entries with its
    // sign kept, unlike matchLines.
    std::int64_t bank = 0, book = 0;
    for (const LineKey& k : statementLines)
        if (auto l = statementLine(db, k)) bank += l->credit - l->debit;
    for (const LineKey& k : bookLines)
        if (auto l = bookLine(db, k)) book += l->first.debit - l->first.credit;
    return "Sélection : relevé " + store::formatCentimes(bank) + ", écritures " +
           store::formatCentimes(book) + ", écart " + store::formatCentimes(bank - book);
}

std::optional<std::int64_t> matchLines(store::Db& db, ui::Dialogs& dialogs,
                                       const std::vector<LineKey>& chosenStatementLines,
                                       const std::vector<LineKey>& chosenBookLines) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    // A line chosen twice counts once.
    auto distinct = [](const std::vector<LineKey>& keys) {
        std::vector<LineKey> out;
        for (const LineKey& k : keys)
            if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
        return out;
    };
    const std::vector<LineKey> statementLines = distinct(chosenStatementLines),
                               bookLines = distinct(chosenBookLines);
    if (statementLines.empty() || bookLines.empty()) {
        refuse(dialogs, "Sélectionnez au moins une opération du relevé et une écriture !");
        return std::nullopt;
    }
    const std::uint64_t failures = db.failures();
    std::set<std::string> accounts;
    store::Sum bank, book;
    // Each statement line must exist, belong to a loadable statement and have no match code; its
    // statement's account is collected.
    for (const LineKey& k : statementLines) {
        const auto line = statementLine(db, k);
        const auto statement = line ? loadStatement(db, k.first) : std::nullopt;
        if (!line || !statement) {
            if (db.failures() == failures) refuse(dialogs, "Opération du relevé introuvable !");
            return std::nullopt;
        }
        if (codeOf(db, "releve=? and rligne=?", k) != 0) {
            refuse(dialogs, "L'opération " + std::to_string(k.second) + " du relevé est déjà rapprochée !");
            return std::nullopt;
        }
        accounts.insert(statement->account);
        bank += line->credit;
        bank += store::negate(line->debit);
    }
    // The book lines are then checked against this one account.
    if (accounts.size() != 1) {
        refuse(dialogs, "Les opérations choisies sont de plusieurs comptes bancaires !");
        return std::nullopt;
    }
    for (const LineKey& k : bookLines) {
        const auto found = bookLine(db, k);
        if (!found) {
            if (db.failures() == failures) refuse(dialogs, "Écriture introuvable !");
            return std::nullopt;
        }
        if (found->second != *accounts.begin()) {
            refuse(dialogs, lineName(k) + " n'est pas sur le compte " + *accounts.begin() + " !");
            return std::nullopt;
        }
        const BookLine* line = &found->first;
        if (store::hasBankTables(db) && codeOf(db, "folio=? and ligne=?", k) != 0) {
            refuse(dialogs, lineName(k) + " est déjà rapprochée !");
            return std::nullopt;
        }
        // store::negate is applied to the credit, so book adds debit minus credit, the same sign
        // rule as the bank side.
        book += line->debit;
        book += store::negate(line->credit);
    }
    // A database failure during the checks stops here without a further message.
    if (db.failures() != failures) return std::nullopt;
    // Example: a statement credit of 100.00 against entry debits of 60.00 and 30.00 gives a gap of
    // 10.00; the gap is shown without its sign.
    if (bank.value() != book.value()) {
        const std::int64_t gap = bank.value() - book.value();
        refuse(dialogs, "Les montants ne s'équilibrent pas : écart " +
                            store::formatCentimes(gap < 0 ? -gap : gap) + " (relevé " +
                            store::formatCentimes(bank) + ", écritures " + store::formatCentimes(book) +
                            ").");
        return std::nullopt;
    }
    std::optional<std::int64_t> code;
    // code is assigned inside the chain, so it is set exactly when writeMatches succeeded.
    const bool ok = db.update(kEntries, "begin immediate") &&
                    (code = writeMatches(db, {{statementLines, bookLines}})).has_value() &&
                    db.update(kEntries, "commit");
    if (!ok) {
        if (db.inTransaction(kEntries)) db.update(kEntries, "rollback");
        refuse(dialogs, "Le rapprochement n'a pas abouti : rien n'a été enregistré.");
        return std::nullopt;
    }
    return code;
}

bool undoMatch(store::Db& db, ui::Dialogs& dialogs, std::int64_t code) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    const std::uint64_t failures = db.failures();
    std::vector<store::MatchMember> members;
    if (store::hasBankTables(db) &&
        db.query(kEntries,
                 std::string("select ") + store::kMatchColumns + " from " + store::kMatchTable +
                     " where code=? order by releve, rligne, folio, ligne",
                 {std::to_string(code)}))
        while (db.next(kEntries))
            members.push_back(store::matchOfRow(db, kEntries));
    release(db);
    if (db.failures() != failures) return false;
    if (members.empty()) return refuse(dialogs, "Choisissez une opération rapprochée !");
    // The question names what goes: the statement and each line, so that a match of another statement
    // than the one in view is never undone unseen.
    std::string statementName;
    std::vector<std::string> named;
    std::vector<store::BankStatementLine> onStatement;
    // Statement members are described first. The statement's title comes from the first one found,
    // and a statement's lines are loaded again only when the member's statement differs from the
    // one last loaded.
    for (const store::MatchMember& m : members) {
        if (!m.statement) continue;
        if (statementName.empty())
            if (const auto statement = loadStatement(db, m.statement))
                statementName = statementTitle(*statement) + " du compte " + statement->account;
        if (onStatement.empty() || onStatement.front().statement != m.statement)
            onStatement = statementLines(db, m.statement);
        for (const store::BankStatementLine& l : onStatement)
            if (l.line == m.line)
                named.push_back("Relevé, ligne " + std::to_string(l.line) + " : " + l.date + " " + l.label +
                                (l.debit ? ", débit " + store::formatCentimes(l.debit)
                                         : ", crédit " + store::formatCentimes(l.credit)));
    }
    // Book members are described next; only fimp entries get their date, label and amount, while a
    // carried item is named only.
    for (const store::MatchMember& m : members) {
        if (m.statement) continue;
        std::string text = lineName({m.folio, m.ligne});
        if (m.folio != 0 &&
            db.query(kEntries, "select datefolio,libop,debit,credit from fimp where folio=? and ligne=?",
                     {std::to_string(m.folio), std::to_string(m.ligne)}) &&
            db.next(kEntries))
            text += " : " + db.text(kEntries, 0) + " " + db.text(kEntries, 1) +
                    (db.integer(kEntries, 2) ? ", débit " + store::formatCentimes(db.integer(kEntries, 2))
                                             : ", crédit " + store::formatCentimes(db.integer(kEntries, 3)));
        release(db);
        named.push_back(text);
    }
    if (db.failures() != failures) return false;
    if (!dialogs.askYesNo("Confirmation", "Annuler le rapprochement n° " + std::to_string(code) +
                                              (statementName.empty() ? "" : " (" + statementName + ")") +
                                              " ?" + listedProblems(named)))
        return false;
    // The trail keeps what is removed, so the deleted members can be read back from it.
    std::vector<std::string> before;
    for (const store::MatchMember& m : members)
        before.push_back(store::matchItem(m));
    // The delete and its trail entry commit together or not at all.
    const bool ok = db.update(kEntries, "begin immediate") &&
                    db.update(kEntries, std::string("delete from ") + store::kMatchTable + " where code=?",
                              {std::to_string(code)}) &&
                    store::appendTrail(db, store::trail_op::kMatchUndone, store::joinItems(before), "") &&
                    db.update(kEntries, "commit");
    if (!ok && db.inTransaction(kEntries)) db.update(kEntries, "rollback");
    return ok;
}

} // namespace bank
