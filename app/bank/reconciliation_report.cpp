/*
 * Builds the état de rapprochement of one bank account at a date and lays it out as grid rows or
 * printed pages. computeReconciliation reads the account's opening balance and the last statement
 * ending by the date. It then reads every statement up to the date to check that each follows the
 * one before, and the book lines, carried opening items and statement lines up to the date with
 * their match codes, keeping only those whose match is not complete at the date.
 * reconciliationRows turns the result into banded rows and the check, which printReconciliation
 * prints with reconciliationColumns. Each read is followed by release and a comparison of
 * db.failures() with the count taken on entry, so a database failure returns nullopt without a box
 * of its own.
 */
#include "bank/reconciliation_report.h"

#include "bank/statement_ops.h"
#include "print/grid_page.h"
#include "reports/account_sums.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/opening_items.h"

#include <unordered_map>

namespace bank {

using store::kEntries;

namespace {

// Replaces the query left open on the connection with one that yields no row; it is done after
// each read here, before the connection is used again.
void release(store::Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

// Zero prints as an empty cell on the detail lines; the totals and the check call formatCentimes
// directly, so they do show zero.
std::string shown(std::int64_t centimes) {
    return centimes == 0 ? std::string() : store::formatCentimes(centimes);
}

// A grey separator row; its text sits in the third of the six cells, the « Libellé » column.
ui::GridRow band(const std::string& text) {
    ui::GridRow row({"", "", text, "", "", ""});
    row.background = ui::Rgb{220, 220, 220};
    return row;
}

} // namespace

// Built once, on the first call. The three amount columns come last, in the same order as the six
// cells that each row of reconciliationRows fills.
const std::vector<ReconciliationColumn>& reconciliationColumns() {
    static const std::vector<ReconciliationColumn> columns = {
        {"Date", 95, false},  {"Référence", 105, false}, {"Libellé", 380, false},
        {"Débit", 105, true}, {"Crédit", 105, true},     {"Solde", 120, true},
    };
    return columns;
}

std::optional<Reconciliation> computeReconciliation(store::Db& db, ui::Dialogs& dialogs,
                                                    const std::string& exercise, const std::string& account,
                                                    const std::string& date) {
    const std::string day = store::trim(date);
    // The period runs from the first of January of the exercise to the typed day; any refusal
    // periodRefusal gives for it is shown in a box before anything is read.
    if (const auto refusal = reports::periodRefusal({exercise, "01/01/" + exercise, day})) {
        dialogs.message("Erreur", *refusal);
        return std::nullopt;
    }
    Reconciliation r;
    r.account = store::trim(account);
    r.date = day;
    const std::int64_t at = store::dateToDatenum(day);
    // Taken once. Every later check compares db.failures() with it, so a query that fails anywhere
    // below ends the computation with nullopt and no further box.
    const std::uint64_t failures = db.failures();
    bool known = false;
    // The account needs both a bank account number and a row in fpcd. Its opening balance is kept
    // as debit minus credit, the books' sense, and the book lines up to the date are added to it
    // below.
    if (store::isBankAccountNumber(r.account) &&
        db.query(store::kTables, "select lib,SoldeouvD,SoldeOuvC from fpcd where numcpte=?", {r.account}) &&
        db.next(store::kTables)) {
        known = true;
        r.title = db.text(store::kTables, 0);
        r.bookBalance = db.integer(store::kTables, 1) - db.integer(store::kTables, 2);
    }
    release(db, store::kTables);
    // A failed read returns here, before the « compte bancaire » box, so that box appears only
    // when the query itself worked and found nothing.
    if (db.failures() != failures) return std::nullopt;
    if (!known) {
        dialogs.message(
            "Erreur", "Choisissez un compte bancaire (512, 514, 515 ou 517) de la table des sous-comptes !");
        return std::nullopt;
    }
    r.details = store::bankDetails(db, r.account);
    bool found = false;
    // A missing statement table counts as no statement. Among statements ending the same day, one
    // with an empty origine is taken first, then the highest id.
    if (store::hasBankTables(db) &&
        db.query(kEntries,
                 std::string("select ") + store::kStatementColumns + " from " + store::kStatementTable +
                     " where numcpte=? and datenumfin<=? order by datenumfin desc, origine='' desc, id desc "
                     "limit 1",
                 {r.account, std::to_string(at)}) &&
        db.next(kEntries)) {
        r.statement = store::statementOfRow(db, kEntries);
        found = true;
    }
    release(db, kEntries);
    if (db.failures() != failures) return std::nullopt;
    if (!found) {
        dialogs.message("Erreur", "Aucun relevé du compte " + r.account + " ne se termine au plus tard le " +
                                      day + " : importez-le d'abord (Banque › Relevés).");
        return std::nullopt;
    }
    r.bankBalance = r.statement.closing;
    // Each statement against the one before it, as its import did.
    std::vector<store::BankStatement> chain;
    // The same statements in ascending order, with the empty-origine ones after the others on the
    // same end date, so the last element is the statement chosen above.
    if (db.query(kEntries,
                 std::string("select ") + store::kStatementColumns + " from " + store::kStatementTable +
                     " where numcpte=? and datenumfin<=? order by datenumfin, origine='', id",
                 {r.account, std::to_string(at)}))
        while (db.next(kEntries))
            chain.push_back(store::statementOfRow(db, kEntries));
    release(db, kEntries);
    if (db.failures() != failures) return std::nullopt;
    // Starts at 1 because the first statement has none before it to follow. Each gap chainGaps
    // reports is prefixed with the later statement's number.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (!chain[i].origin.empty()) continue; // its opening is computed, never the bank's
        for (const std::string& gap : chainGaps(chain[i - 1], chain[i].start, chain[i].opening))
            r.chainBreaks.push_back("Relevé n° " + chain[i].number + " : " + gap);
    }

    // How many lines each match has: one counts at the date only when all of them are there.
    std::unordered_map<std::int64_t, std::int64_t> members, present;
    std::vector<BookLine> books;
    std::vector<std::pair<OpenStatementLine, std::int64_t>> lines; // with their match code
    std::ptrdiff_t carried = 0;                                    // the carried items come first
    try {
        store::Sum balance;
        // The balance starts from the opening balance read above. A total that no longer fits ends
        // in the TotalTooLarge catch below.
        balance += r.bookBalance;
        // members counts every line of each match, whatever its date. Example: match 7 joins a
        // book line of 28/01 and a statement line on a statement ending 05/02. At 31/01 members[7]
        // is 2 but present[7] only 1, so the book line still shows as not on a statement.
        if (db.query(kEntries,
                     std::string("select code,count(*) from ") + store::kMatchTable + " group by code"))
            while (db.next(kEntries))
                members[db.integer(kEntries, 0)] = db.integer(kEntries, 1);
        // Book lines dated up to the day, each with its match code or 0; their debits less credits
        // move the book balance.
        if (db.query(
                kEntries,
                "select f.folio,f.ligne,f.datefolio,f.datenum,f.jl,f.piece,f.libop,f.debit,f.credit,"
                " coalesce(m.code,0) from fimp f left join frappro m on m.folio=f.folio and m.ligne=f.ligne"
                " where f.numcpte=? and f.datenum<=? order by f.datenum, f.folio, f.ligne",
                {r.account, std::to_string(at)}))
            while (db.next(kEntries)) {
                BookLine l{db.integer(kEntries, 0), db.integer(kEntries, 1), db.text(kEntries, 2),
                           db.integer(kEntries, 3), db.text(kEntries, 4),    db.text(kEntries, 5),
                           db.text(kEntries, 6),    db.integer(kEntries, 7), db.integer(kEntries, 8),
                           db.integer(kEntries, 9)};
                balance += l.debit;
                balance += store::negate(l.credit);
                if (l.code) ++present[l.code];
                books.push_back(std::move(l));
            }
        // The lines carried from the year before are in the opening balance already.
        if (store::hasTable(db, kEntries, "main", store::kOpeningItemsTable) &&
            db.query(
                kEntries,
                std::string("select 0,o.numero,o.datefolio,o.datenum,o.jl,o.piece,o.libop,o.debit,o.credit,"
                            " coalesce(m.code,0) from ") +
                    store::kOpeningItemsTable +
                    " o left join frappro m on m.folio=0 and m.ligne=o.numero"
                    " where o.numcpte=? and o.folioorigine<>0 order by o.datenum, o.numero",
                {r.account}))
            while (db.next(kEntries)) {
                // Read only when the opening items table exists. Carried items are matched in
                // frappro by folio 0 and their numero and get folio 0, shown as « Report ».
                // Inserting at carried keeps them ahead of the fimp lines, in their own order.
                // They add nothing to the balance.
                store::BookLine item;
                item.label = db.text(kEntries, 6);
                BookLine l{0,
                           db.integer(kEntries, 1),
                           db.text(kEntries, 2),
                           db.integer(kEntries, 3),
                           db.text(kEntries, 4),
                           db.text(kEntries, 5),
                           store::openingItemLabel(item),
                           db.integer(kEntries, 7),
                           db.integer(kEntries, 8),
                           db.integer(kEntries, 9)};
                if (l.code) ++present[l.code];
                books.insert(books.begin() + carried++, std::move(l));
            }
        // Statement lines of every statement ending up to the day, ordered by line date, then
        // statement. The statement number is kept for the « Relevé … l. » reference.
        if (db.query(
                kEntries,
                "select l.releve,l.ligne,l.date,l.datenum,l.libelle,l.reference,l.debit,l.credit,"
                " coalesce(m.code,0), r.numero from freleveligne l join freleve r on r.id=l.releve"
                " left join frappro m on m.releve=l.releve and m.rligne=l.ligne"
                " where r.numcpte=? and r.datenumfin<=? order by l.datenum, r.datenumfin, l.releve, l.ligne",
                {r.account, std::to_string(at)}))
            while (db.next(kEntries)) {
                const std::int64_t code = db.integer(kEntries, 8);
                if (code) ++present[code];
                lines.push_back({{store::statementLineOfRow(db, kEntries), db.text(kEntries, 9)}, code});
            }
        // Release comes before the failure check, so a failure in any of the three reads above is
        // caught here.
        release(db, kEntries);
        if (db.failures() != failures) return std::nullopt;
        r.bookBalance = balance;

        // A line without a match code is always open. A line with one stays open until every line
        // of its match is present at the date.
        auto complete = [&](std::int64_t code) { return code != 0 && present[code] == members[code]; };
        store::Sum bookDebits, bookCredits, statementDebits, statementCredits;
        for (BookLine& l : books)
            if (!complete(l.code)) {
                bookDebits += l.debit;
                bookCredits += l.credit;
                r.bookLines.push_back(std::move(l));
            }
        for (auto& [l, code] : lines)
            if (!complete(code)) {
                statementDebits += l.line.debit;
                statementCredits += l.line.credit;
                r.statementLines.push_back(std::move(l));
            }
        r.bookDebits = bookDebits;
        r.bookCredits = bookCredits;
        r.statementDebits = statementDebits;
        r.statementCredits = statementCredits;
        // Example: a statement balance of 1000.00, with 50.00 of book debits and 200.00 of book
        // credits not on a statement and 30.00 of statement credits and 10.00 of statement debits
        // not in the books, gives 1000 + 50 − 200 − 30 + 10 = 830.00 as reconciled.
        store::Sum reconciled;
        reconciled += r.bankBalance;
        reconciled += r.bookDebits;
        reconciled += store::negate(r.bookCredits);
        reconciled += store::negate(r.statementCredits);
        reconciled += r.statementDebits;
        r.reconciled = reconciled;
        store::subtract(r.bookBalance, r.reconciled); // a gap past 64 bits is refused here, not shown wrapped
    } catch (const store::TotalTooLarge&) {
        // After releasing the connection, the overflow is recorded as a database failure with
        // kTotalTooLarge, so db.failures() moves as for any other failure.
        release(db, kEntries);
        db.fail(store::kTotalTooLarge);
        return std::nullopt;
    }
    return r;
}

// The bank details are joined with a dash only when bankDetailsText gives some text.
std::string reconciliationHeading(const Reconciliation& r) {
    const std::string details = store::bankDetailsText(r.details);
    return "Compte " + r.account + " " + r.title + (details.empty() ? "" : " – " + details) + " – au " +
           r.date;
}

// Balanced only at exactly zero centimes; any other gap, of either sign, is shown with its amount.
std::string reconciliationVerdict(const Reconciliation& r) {
    const std::int64_t gap = r.gap();
    return gap == 0 ? "Rapprochement équilibré" : "Écart à expliquer : " + store::formatCentimes(gap);
}

ui::GridRows reconciliationRows(const Reconciliation& r) {
    ui::GridRows rows;
    rows.push_back(band("ÉCRITURES COMPTABLES NON RELEVÉES"));
    // Carried items (folio 0) show « Report » instead of a folio number; the piece follows when
    // there is one.
    for (const BookLine& l : r.bookLines)
        rows.push_back(ui::GridRow({l.date,
                                    (l.folio ? "Folio " + std::to_string(l.folio) : std::string("Report")) +
                                        (l.piece.empty() ? "" : " " + l.piece),
                                    l.label, shown(l.debit), shown(l.credit), ""}));
    rows.push_back(
        ui::GridRow({"", "", "Total des écritures non relevées", store::formatCentimes(r.bookDebits),
                     store::formatCentimes(r.bookCredits), ""}));
    rows.push_back(band("OPÉRATIONS DU RELEVÉ NON COMPTABILISÉES"));
    for (const OpenStatementLine& l : r.statementLines)
        rows.push_back(ui::GridRow({l.line.date,
                                    "Relevé " + l.statementNumber + " l." + std::to_string(l.line.line) +
                                        (l.line.reference.empty() ? "" : " " + l.line.reference),
                                    l.line.label, shown(l.line.debit), shown(l.line.credit), ""}));
    rows.push_back(ui::GridRow({"", "", "Total des opérations non comptabilisées",
                                store::formatCentimes(r.statementDebits),
                                store::formatCentimes(r.statementCredits), ""}));
    // The check runs down the « Solde » column. Each amount is shown as stored, credits positive
    // too, and its label (« Plus », « Moins ») gives the sign.
    rows.push_back(band("CONTRÔLE (au sens des livres)"));
    auto line = [&rows](const std::string& label, std::int64_t amount) {
        rows.push_back(ui::GridRow({"", "", label, "", "", store::formatCentimes(amount)}));
    };
    line("Solde du relevé n° " + r.statement.number + " au " + r.statement.end, r.bankBalance);
    line("Plus : débits comptables non relevés", r.bookDebits);
    line("Moins : crédits comptables non relevés", r.bookCredits);
    line("Moins : crédits du relevé non comptabilisés", r.statementCredits);
    line("Plus : débits du relevé non comptabilisés", r.statementDebits);
    line("Solde comptable rapproché", r.reconciled);
    line("Solde comptable au " + r.date, r.bookBalance);
    ui::GridRow verdict({"", "", reconciliationVerdict(r), "", "", store::formatCentimes(r.gap())});
    // Green for a zero gap, red otherwise; the green has the same value as kMatchedBackground.
    verdict.background = r.gap() == 0 ? ui::Rgb{214, 240, 214} : ui::Rgb{255, 205, 205};
    rows.push_back(verdict);
    // The band appears only when some statement does not follow the one before it.
    if (!r.chainBreaks.empty()) {
        rows.push_back(band("RELEVÉS QUI NE SE SUIVENT PAS"));
        for (const std::string& text : r.chainBreaks)
            rows.push_back(ui::GridRow({"", "", text, "", "", ""}));
    }
    return rows;
}

// Titles, widths and amount flags are copied column by column from reconciliationColumns, in the
// same order as the row cells.
void printReconciliation(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                         const Reconciliation& r) {
    printing::GridPage page;
    page.title = kReconciliationTitle;
    page.period = reconciliationHeading(r);
    for (const ReconciliationColumn& c : reconciliationColumns()) {
        page.titles.push_back(c.title);
        page.widths.push_back(c.width);
        page.amounts.push_back(c.amount);
    }
    page.rows = reconciliationRows(r);
    printing::printGridPage(dialogs, letterhead, page);
}

} // namespace bank
