/*
 * Keeps the rules that turn bank statement lines into book entries, and applies them. Each rule
 * (an optional bank account, a text to find in the label, a counterpart account, a journal) lives
 * in its own table, which is created on the first save. bankRules returns them in id order, and
 * that is the order in which the first fitting rule is found. recordRuleEntries takes a
 * statement's unmatched lines and gives each its first fitting rule. It leaves out the lines it
 * cannot pass, asks once, then writes one new folio with two lines per operation and matches each
 * statement line to its bank-account line, all in one transaction.
 */
#include "bank/rules_ops.h"

#include "bank/reconciliation_ops.h"
#include "bank/statement_ops.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/bank_accounts.h"
#include "store/dates.h"
#include "store/locks.h"
#include "store/trail.h"
#include "store/year_state.h"
#include "ui/year_guard.h"

#include <QString>

namespace bank {

using store::kEntries;
using store::kTables;

namespace {

// Replaces the query left open on the connection with one that yields no row, before the
// connection is used again.
void release(store::Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

// Always false, so a caller can show the box and return its result in one statement.
bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

// Looks the table up in sqlite_master, since it exists only once a rule has been saved.
bool hasRuleTable(store::Db& db) {
    const bool found = db.scalar(kTables, "select count(*) from sqlite_master where type='table' and name=?",
                                 {kRuleTable}) > 0;
    release(db, kTables);
    return found;
}

// True when the count query, with its one bound key, counts at least one row; the connection is
// released afterwards.
bool exists(store::Db& db, const char* sql, const std::string& key) {
    const bool found = db.scalar(kTables, sql, {key}) > 0;
    release(db, kTables);
    return found;
}

// Capitals without accents: « Frais » finds « FRAIS » and « frais » finds « FRAÎS ».
QString folded(const std::string& text) {
    // Decomposition splits « Î » into « I » and a combining circumflex, a non-spacing mark that
    // the loop drops before upper-casing.
    const QString decomposed = QString::fromStdString(text).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out.toUpper();
}

// The nonzero side is named. A line with a zero debit is shown by its credit, even when that is
// zero too.
std::string shownSide(std::int64_t debit, std::int64_t credit) {
    return debit ? "débit " + store::formatCentimes(debit) : "crédit " + store::formatCentimes(credit);
}

} // namespace

std::vector<BankRule> bankRules(store::Db& db) {
    std::vector<BankRule> rules;
    // No table means no rule has been saved yet, so the list is empty and no query runs.
    if (!hasRuleTable(db)) return rules;
    if (db.query(kTables, std::string("select id,numcpte,contient,contrepartie,journal from ") + kRuleTable +
                              " order by id"))
        while (db.next(kTables))
            rules.push_back({db.integer(kTables, 0), db.text(kTables, 1), db.text(kTables, 2),
                             db.text(kTables, 3), db.text(kTables, 4)});
    release(db, kTables);
    return rules;
}

ui::GridRows ruleRows(const std::vector<BankRule>& rules) {
    ui::GridRows rows;
    // An empty account stands for every account and shows as « Tous », the word that saveBankRule
    // turns back into an empty account.
    for (const BankRule& r : rules)
        rows.push_back(ui::GridRow({std::to_string(r.id), r.account.empty() ? "Tous" : r.account, r.contains,
                                    r.counterpart, r.journal}));
    return rows;
}

std::optional<std::int64_t> saveBankRule(store::Db& db, ui::Dialogs& dialogs, const BankRule& typed) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    BankRule rule = typed;
    rule.account = store::trim(rule.account);
    if (rule.account == "Tous") rule.account.clear();
    rule.contains = store::trim(rule.contains);
    rule.counterpart = store::trim(rule.counterpart);
    rule.journal = store::trim(rule.journal);
    std::optional<std::string> refusal;
    // Only the first refusal is shown, checked in this order: the text to find, then the bank
    // account when one is given, then the counterpart sub-account, then the journal. Only the
    // account may be left empty.
    if (rule.contains.empty())
        refusal = "Indiquez le texte que le libellé doit contenir !";
    else if (!rule.account.empty() &&
             (!store::isBankAccountNumber(rule.account) ||
              !exists(db, "select count(*) from fpcd where numcpte=?", rule.account)))
        refusal = "Le compte bancaire " + rule.account +
                  " n'est pas un sous-compte 512, 514, 515 ou 517 de la table !";
    else if (!store::isSubAccountNumber(rule.counterpart) ||
             !exists(db, "select count(*) from fpcd where numcpte=?", rule.counterpart))
        refusal = "N° de compte inexistant dans la table des sous-comptes !";
    else if (!exists(db, "select count(*) from fjl where codejl=?", rule.journal))
        refusal = "Code journal inexistant dans la table des journaux !";
    if (refusal) {
        refuse(dialogs, *refusal);
        return std::nullopt;
    }
    // The first save also creates the table. An id above zero updates that row and returns the
    // same id; otherwise a new row is inserted and its rowid is read back.
    const bool ok =
        db.update(kTables, std::string("create table if not exists ") + kRuleTable +
                               " (id integer primary key autoincrement, numcpte text, contient text,"
                               " contrepartie text, journal text)") &&
        (rule.id > 0 ? db.update(kTables,
                                 std::string("update ") + kRuleTable +
                                     " set numcpte=?,contient=?,contrepartie=?,journal=? where id=?",
                                 {rule.account, rule.contains, rule.counterpart, rule.journal,
                                  std::to_string(rule.id)})
                     : db.update(kTables,
                                 std::string("insert into ") + kRuleTable +
                                     " (numcpte,contient,contrepartie,journal) values (?,?,?,?)",
                                 {rule.account, rule.contains, rule.counterpart, rule.journal}));
    if (!ok) return std::nullopt;
    if (rule.id > 0) return rule.id;
    const std::int64_t id = db.scalar(kTables, "select last_insert_rowid()");
    release(db, kTables);
    return id;
}

bool deleteBankRule(store::Db& db, ui::Dialogs& dialogs, std::int64_t id) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    // A missing table and an id that is not there give the same box.
    if (!hasRuleTable(db) ||
        !exists(db, (std::string("select count(*) from ") + kRuleTable + " where id=?").c_str(),
                std::to_string(id)))
        return refuse(dialogs, "Choisissez la règle à supprimer !");
    return db.update(kTables, std::string("delete from ") + kRuleTable + " where id=?", {std::to_string(id)});
}

bool ruleFits(const BankRule& rule, const std::string& account, const std::string& label) {
    // A rule with an account fits only that account's statements; a rule without one fits all.
    if (!rule.account.empty() && rule.account != account) return false;
    // Both sides are folded, so case and accents never matter. A text that is blank after folding
    // matches nothing rather than everything.
    const QString wanted = folded(rule.contains).trimmed();
    return !wanted.isEmpty() && folded(label).contains(wanted);
}

std::optional<std::int64_t> recordRuleEntries(store::Db& db, ui::Dialogs& dialogs, std::int64_t id) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    const std::uint64_t failures = db.failures();
    const auto statement = loadStatement(db, id);
    // The « choose the statement » box appears only when no database failure happened while
    // loading it.
    if (!statement) {
        if (db.failures() == failures) refuse(dialogs, "Choisissez le relevé !");
        return std::nullopt;
    }
    const std::vector<BankRule> rules = bankRules(db);
    const auto lock = store::lockDate(db);
    const int year = store::exerciseYearOf(db);
    struct Proposal {
        store::BankStatementLine line;
        BankRule rule;
    };
    std::vector<Proposal> proposals;
    std::vector<std::string> leftOut;
    for (const StatementLineView& v : statementLinesWithCodes(db, id)) {
        // Lines already matched are skipped. A line that no rule fits is dropped without being
        // listed among those left out.
        if (v.code) continue;
        const BankRule* rule = nullptr;
        for (const BankRule& r : rules)
            if (ruleFits(r, statement->account, v.line.label)) {
                rule = &r;
                break;
            }
        if (!rule) continue;
        const std::string where = "Ligne " + std::to_string(v.line.line) + " (" + v.line.date + ") : ";
        // The year is read from the seventh character of the date onward and compared with the
        // exercise year. Then come the lock date and whether the rule's counterpart and journal
        // still exist. Each reason is listed with the line's number and date.
        if (store::leadingInteger(v.line.date.substr(6)) != year)
            leftOut.push_back(where + "hors de l'exercice " + std::to_string(year) + ".");
        else if (lock && v.line.datenum <= lock->datenum)
            leftOut.push_back(where + "dans la période clôturée (jusqu'au " + lock->date + ").");
        else if (!exists(db, "select count(*) from fpcd where numcpte=?", rule->counterpart))
            leftOut.push_back(where + "le compte " + rule->counterpart + " n'existe plus.");
        else if (!exists(db, "select count(*) from fjl where codejl=?", rule->journal))
            leftOut.push_back(where + "le journal " + rule->journal + " n'existe plus.");
        else
            proposals.push_back({v.line, *rule});
    }
    // A failure during these reads ends here without a box.
    if (db.failures() != failures) return std::nullopt;
    const std::string leftOutText = leftOut.empty() ? "" : "\nLaissées de côté :" + listedProblems(leftOut);
    if (proposals.empty()) {
        dialogs.message("Information",
                        "Aucune opération non rapprochée du relevé ne peut être passée par une règle." +
                            leftOutText);
        return std::nullopt;
    }
    // The folio is the highest in fimp plus one; it is shown in the question before anything is
    // written.
    const std::int64_t folio = db.scalar(kEntries, "select coalesce(max(folio),0)+1 from fimp");
    release(db, kEntries);
    std::vector<std::string> shown;
    for (const Proposal& p : proposals)
        shown.push_back(p.line.date + " « " + p.line.label + " » : " + p.rule.counterpart + " " +
                        shownSide(p.line.debit, p.line.credit) + ", " + statement->account + " " +
                        shownSide(p.line.credit, p.line.debit) + " (" + p.rule.journal + ")");
    if (!dialogs.askYesNo("Confirmation", "Passer le folio " + std::to_string(folio) + " pour " +
                                              std::to_string(proposals.size()) + " opération(s) du " +
                                              statementTitle(*statement) + " ?" + listedProblems(shown) +
                                              leftOutText))
        return std::nullopt;

    // Every line gets the piece « REL » followed by the statement number, with the statement
    // line's date and datenum.
    const std::string piece = "REL" + statement->number;
    const std::string insert =
        "insert into fimp (folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit)"
        " values (?,?,?,?,?,?,?,?,?,?)";
    auto addLine = [&](const Proposal& p, int ligne, const std::string& account, std::int64_t debit,
                       std::int64_t credit) {
        // A statement line with no label takes the statement's title.
        const std::string label = p.line.label.empty() ? statementTitle(*statement) : p.line.label;
        // The inserted line is read back through last_insert_rowid into a trail record. If either
        // the insert or the trail record fails, the whole line fails.
        return db.update(kEntries, insert,
                         {std::to_string(folio), p.line.date, std::to_string(p.line.datenum), p.rule.journal,
                          piece, std::to_string(ligne), account, label, std::to_string(debit),
                          std::to_string(credit)}) &&
               store::appendTrail(
                   db, store::trail_op::kLineAdded, "",
                   store::joinItems(store::queryLineItems(db, kEntries,
                                                          std::string("select ") + store::kLineColumns +
                                                              " from fimp where rowid=last_insert_rowid()")));
    };
    std::vector<std::pair<std::vector<LineKey>, std::vector<LineKey>>> matches;
    // Taking the write lock before the first insert makes the lines, their trail records and the
    // matches commit together or not at all.
    bool ok = db.update(kEntries, "begin immediate");
    int ligne = 0;
    for (const Proposal& p : proposals) {
        if (!ok) break;
        // The bank's debit takes money: the counterpart is debited and the bank account credited.
        ok = addLine(p, ++ligne, p.rule.counterpart, p.line.debit, p.line.credit) &&
             addLine(p, ++ligne, statement->account, p.line.credit, p.line.debit);
        matches.push_back({{{id, p.line.line}}, {{folio, ligne}}});
    }
    // writeMatches runs inside this same transaction, and commit happens only when every insert
    // and the matches succeeded.
    ok = ok && writeMatches(db, matches).has_value() && db.update(kEntries, "commit");
    if (!ok) {
        // Rolls back only when a transaction is still open, since a failed begin leaves none.
        if (db.inTransaction(kEntries)) db.update(kEntries, "rollback");
        refuse(dialogs, "Les écritures n'ont pas été passées : rien n'a été enregistré.");
        return std::nullopt;
    }
    dialogs.message("Confirmation", "Folio " + std::to_string(folio) +
                                        " enregistré : " + std::to_string(proposals.size()) +
                                        " opération(s) du relevé rapprochée(s).");
    return folio;
}

} // namespace bank
