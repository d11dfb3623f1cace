/*
 * Takes a company's previous trial balance over as the opening state of its first year in the
 * program. readAndCheck is the common gate for the preview and the import. It refuses the year,
 * reads the file's bytes, parses them with readClosingBalance against the general chart's numbers,
 * and turns the lines into a plan with planOf. It then puts every problem found into one box.
 * importClosingBalance asks first, then checks again inside one transaction and creates the
 * missing sub-accounts. It zeroes every opening before writing the plan's openings, saves the
 * previous year's figures into bil, and adds one trail record with the items before and after.
 * Amounts are int64 centimes throughout.
 */
#include "tools/balance_import_ops.h"

#include "files/system.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/locks.h"
#include "store/text_encoding.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "tools/exercise_transaction.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tools {

namespace {

namespace fs = std::filesystem;

// Spaces, tabs and the no-break spaces (U+00A0, and U+202F that French number formats use).
std::string withoutBlanks(std::string_view text) {
    // Each no-break space is skipped whole. U+00A0 is two UTF-8 bytes, so one extra step plus the
    // loop's step passes both, and U+202F is three bytes, so two extra steps: "1\xC2\xA0234,56"
    // gives "1234,56".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\t') continue;
        if (text.substr(i).starts_with("\xC2\xA0")) {
            ++i;
            continue;
        }
        if (text.substr(i).starts_with("\xE2\x80\xAF")) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Only the ends are stripped, so a blank inside a title stays as written.
std::string trimmed(std::string_view text) {
    std::string s(text);
    auto blank = [](const std::string& t, bool front) {
        for (const char* b : {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"})
            if (front ? t.starts_with(b) : t.ends_with(b)) return std::string_view(b).size();
        return std::size_t(0);
    };
    // The loop repeats because a cell may end in several blanks of different kinds, such as a tab
    // after a no-break space.
    while (std::size_t n = blank(s, true))
        s.erase(0, n);
    while (std::size_t n = blank(s, false))
        s.erase(s.size() - n);
    return s;
}

// Empty text counts as digits only, which lets readAmount accept "12," (no decimals) and ",5" (no
// whole part).
bool digitsOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Centimes of an amount cell: an optional sign, digits, at most one decimal comma or point and two
// decimals; empty is zero. Nothing else is guessed (1.234,56 or 12,345 are not read).
std::optional<std::int64_t> readAmount(std::string_view cell) {
    std::string s = withoutBlanks(cell);
    if (s.empty()) return 0;
    const bool negative = s.front() == '-';
    // The sign is noted before it is removed, so "-" alone leaves both parts empty and is refused,
    // and "+-5" is refused because "-5" is not digits.
    if (s.front() == '-' || s.front() == '+') s.erase(0, 1);
    // Only the first comma or point splits the value. "1.234,56" leaves "234,56" as decimals,
    // which fail digitsOnly, and "12,345" has three decimals, so both are refused rather than
    // guessed.
    const std::size_t separator = s.find_first_of(".,");
    const std::string whole = s.substr(0, separator);
    const std::string decimals = separator == std::string::npos ? "" : s.substr(separator + 1);
    if ((whole.empty() && decimals.empty()) || !digitsOnly(whole) || !digitsOnly(decimals) ||
        decimals.size() > 2)
        return std::nullopt;
    // Leading zeros are not counted. An all-zero whole part makes find_first_not_of return npos,
    // which the min caps at the size, giving 0 significant digits.
    const std::size_t significant = whole.size() - std::min(whole.find_first_not_of('0'), whole.size());
    // Fifteen digits plus two decimals stay far below the int64 limit, so the value below cannot
    // overflow.
    if (significant > 15) return std::nullopt; // could not be summed exactly
    std::int64_t value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    // For example, "-1 234,5" gives whole 1234 and decimals "5", so 123400 + 50 = 123450, returned
    // as -123450. A lone decimal is tens of centimes.
    value = value * 100 + (decimals.empty() ? 0 : (decimals[0] - '0') * 10) +
            (decimals.size() > 1 ? decimals[1] - '0' : 0);
    return negative ? -value : value;
}

std::string problem(int line, const std::string& text) {
    return "Ligne " + std::to_string(line) + " : " + text;
}

std::string inQuotes(const std::string& text) {
    return "« " + text + " »";
}

// Counts of 0 and 1 take the singular, as French does.
std::string plural(std::int64_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n > 1 ? many : one);
}

// Reads the first character, so the account must not be empty. The plan's accounts are six-digit
// file numbers or the result accounts.
bool isIncomeAccount(const std::string& account) {
    return account[0] == '6' || account[0] == '7';
}

// Why the year cannot take a trial balance over, if it cannot.
std::optional<std::string> yearRefusal(store::Db& db, const store::Session& session, int year) {
    // The checks run in order and the first one that fails is the one shown.
    const std::string previous = std::to_string(year - 1);
    std::error_code ec;
    // The error code is ignored, so a folder that cannot be examined is taken as absent.
    if (fs::is_directory(session.programDir / ("Dossier " + session.dossier) / previous, ec))
        return "L'exercice " + previous + " existe dans ce dossier : les soldes d'ouverture de " +
               session.exercise + " viennent de sa clôture.";
    // Any entry line in fimp, validated or not, refuses the takeover.
    if (hasRow(db, store::kEntries, "select 1 from fimp limit 1"))
        return "L'exercice " + session.exercise +
               " a déjà des écritures : une balance de clôture se reprend avant toute saisie.";
    if (const auto lock = store::lockDate(db))
        return "L'exercice " + session.exercise + " a une période clôturée (jusqu'au " + lock->date +
               ") : reprise impossible.";
    return std::nullopt;
}

std::optional<std::string> fileBytes(const std::string& file) {
    // Binary mode keeps the bytes unchanged, so line ends and the encoding reach asUtf8 and the
    // CSV reader as they are.
    std::ifstream in(files::utf8Path(file), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // bad() catches a read that fails after the file opened. A file that cannot be opened already
    // gave nullopt.
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

std::string listOf(const std::vector<std::string>& problems) {
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
        text += "\n" + problems[i];
    if (problems.size() > kShown)
        text += "\n… et " + plural(std::int64_t(problems.size() - kShown), "autre.", "autres.");
    return text;
}

struct Existing {
    std::string title;
    bool opening = false; // a non-zero opening
};

// Keyed by numcpte, so lookups and the order of the plan follow the account number. The result is
// released even when the query fails.
std::map<std::string, Existing> subAccounts(store::Db& db) {
    std::map<std::string, Existing> out;
    if (db.query(store::kTables, "select numcpte,lib,SoldeouvD,SoldeOuvC from fpcd"))
        while (db.next(store::kTables))
            out[db.text(store::kTables, 0)] = {
                db.text(store::kTables, 1),
                store::hasOpening(db.text(store::kTables, 2), db.text(store::kTables, 3))};
    releaseResult(db, store::kTables);
    return out;
}

// The general chart's numbers. readClosingBalance checks each account's first two digits against
// them.
std::set<std::string> chartNumbers(store::Db& db) {
    std::set<std::string> chart;
    if (db.query(store::kTables, "select numcpte from fpcg"))
        while (db.next(store::kTables))
            chart.insert(db.text(store::kTables, 0));
    releaseResult(db, store::kTables);
    return chart;
}

// The file's lines, and what they do to the sub-accounts; the refusals of the file as problems.
struct Reading {
    BalanceFile file;
    BalanceImport plan;
};

Reading planOf(store::Db& db, const BalanceFile& file, int year) {
    Reading r{file, {}};
    BalanceImport& plan = r.plan;
    plan.previousYear = year - 1;
    const std::map<std::string, Existing> existing = subAccounts(db);
    std::map<std::string, OpeningChange> accounts;
    for (const BalanceLine& l : file.lines) {
        // readClosingBalance keeps only the first line of an account number, so each account
        // reaches this loop once.
        const auto found = existing.find(l.account);
        // An existing sub-account keeps its title; a new one takes the file's, as written there.
        OpeningChange change{l.account,
                             found != existing.end() ? found->second.title : l.title,
                             0,
                             0,
                             0,
                             0,
                             found == existing.end()};
        // An empty title matters only for an account to create. An existing one keeps its stored
        // title.
        if (change.title.empty() && change.created)
            r.file.problems.push_back(
                problem(l.line, "le compte " + l.account + " est à créer et n'a pas d'intitulé."));
        // The totals add the raw columns as read, not the nets, so balance is judged on the two
        // columns of the file.
        plan.totalDebit = store::add(plan.totalDebit, l.debit);
        plan.totalCredit = store::add(plan.totalCredit, l.credit);
        // Only one side of the net balance is kept: debit 500,00 and credit 200,00 give net 30000,
        // so fileDebit is 30000 and fileCredit is 0.
        const std::int64_t net = store::subtract(l.debit, l.credit);
        change.fileDebit = std::max<std::int64_t>(net, 0);
        change.fileCredit = std::max<std::int64_t>(store::negate(net), 0);
        // Accounts of classes 6 and 7 keep a zero opening; their net goes into the result instead.
        if (isIncomeAccount(l.account)) {
            plan.result = store::add(plan.result, net);
        } else {
            change.debit = change.fileDebit;
            change.credit = change.fileCredit;
        }
        accounts[l.account] = change;
    }
    // Classes 6 and 7 close into the result, added to what its account already carries forward.
    if (plan.result != 0) {
        const std::string account = plan.result < 0 ? store::kProfitAccount : store::kLossAccount;
        auto it = accounts.find(account);
        // When the file itself lists the result account, its opening is adjusted. Otherwise an
        // entry with inFile false is added, so saveFigures skips it.
        if (it == accounts.end()) {
            const auto found = existing.find(account);
            const bool created = found == existing.end();
            it = accounts
                     .emplace(account, OpeningChange{account,
                                                     created ? (plan.result < 0 ? store::kProfitTitle
                                                                                : store::kLossTitle)
                                                             : found->second.title,
                                                     0, 0, 0, 0, created, false})
                     .first;
        }
        // For example, the file gives the result account credit 1 000,00 (net -100000) and the
        // result is -50000. The net is then -150000, so the opening is credit 150000.
        const std::int64_t net =
            store::add(store::subtract(it->second.debit, it->second.credit), plan.result);
        it->second.debit = std::max<std::int64_t>(net, 0);
        it->second.credit = std::max<std::int64_t>(store::negate(net), 0);
    }
    // Walking the map puts the plan's accounts in order of account number; each created flag adds
    // one to the count.
    for (auto& [number, change] : accounts) {
        plan.created += change.created;
        plan.accounts.push_back(std::move(change));
    }
    // Counts the existing sub-accounts that have an opening but are absent from the plan. The
    // import sets their openings to zero.
    for (const auto& [number, e] : existing)
        if (e.opening && !accounts.count(number)) ++plan.cleared;
    return r;
}

// The file read and checked, or nullopt after its refusal box.
std::optional<BalanceImport> readAndCheck(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                                          const std::string& file) {
    // The year is the leading number of the exercise's name; the previous year is one less.
    const int year = int(store::leadingInteger(session.exercise));
    if (const auto refusal = yearRefusal(db, session, year)) {
        dialogs.message("Erreur", *refusal);
        return std::nullopt;
    }
    // A blank name is reported as unreadable without opening anything.
    const std::optional<std::string> bytes = store::trim(file).empty() ? std::nullopt : fileBytes(file);
    if (!bytes) {
        dialogs.message("Erreur", "Lecture du fichier " + inQuotes(file) + " impossible !");
        return std::nullopt;
    }
    Reading r;
    try {
        // A TotalTooLarge thrown while reading or summing the file gets its own message instead of
        // a plan.
        r = planOf(db, readClosingBalance(*bytes, chartNumbers(db)), year);
    } catch (const store::TotalTooLarge&) {
        dialogs.message("Erreur", store::kTotalTooLarge);
        return std::nullopt;
    }
    // Every problem in one box, the gap of the lines that could be read included: the user mends the
    // file once, not once per kind of problem.
    const bool balanced = r.plan.totalDebit == r.plan.totalCredit;
    const std::string gap =
        "total débit " + store::formatCentimes(r.plan.totalDebit) + ", total crédit " +
        store::formatCentimes(r.plan.totalCredit) + ", écart " +
        store::formatCentimes(std::max(store::subtract(r.plan.totalDebit, r.plan.totalCredit),
                                       store::subtract(r.plan.totalCredit, r.plan.totalDebit))) +
        ".";
    // The order matters: file problems come first, then an empty file, then imbalance. A file
    // holding only a title line has no lines and no problems, so it reaches the empty check.
    if (!r.file.problems.empty()) {
        std::string text = "Le fichier ne peut pas être repris :" + listOf(r.file.problems);
        if (!balanced) text += "\nSur les lignes lisibles, la balance n'est pas équilibrée : " + gap;
        dialogs.message("Erreur", text);
        return std::nullopt;
    }
    if (r.file.lines.empty()) {
        dialogs.message("Erreur", "Le fichier ne contient aucun compte !");
        return std::nullopt;
    }
    if (!balanced) {
        dialogs.message("Erreur", "La balance n'est pas équilibrée : " + gap);
        return std::nullopt;
    }
    return r.plan;
}

// The previous year's figures of the file, as a closing saves them: the balances of classes 1 to 5 as
// openings, those of classes 6 and 7 as the year's movements; the cash columns stay null, the year's
// movements being unknown.
void saveFigures(ExerciseTransaction& change, const BalanceImport& plan) {
    // Runs the closed-year table's SQL before the delete and the inserts on that table.
    change.run(store::closedYearTableSql("bil"));
    // Rows already saved for that year are removed first, so a repeated import replaces them.
    change.run(std::string("delete from bil.") + store::kClosedYearTable + " where exercice=?",
               {std::to_string(plan.previousYear)});
    const std::string insert = std::string("insert into bil.") + store::kClosedYearTable +
                               " (exercice,numcpte,lib,SoldeouvD,SoldeOuvC,TotalD,TotalC,TresoD,TresoC)"
                               " values (?,?,?,?,?,?,?,null,null)";
    for (const OpeningChange& a : plan.accounts) {
        if (!a.inFile) continue;
        const bool income = isIncomeAccount(a.account);
        const std::string d = std::to_string(a.fileDebit), c = std::to_string(a.fileCredit);
        // Classes 1 to 5 go into the opening columns and classes 6 and 7 into the totals. For
        // example, 607000 with fileDebit 12000 is saved with TotalD 12000 and zero openings.
        change.run(insert, {std::to_string(plan.previousYear), a.account, a.title, income ? "0" : d,
                            income ? "0" : c, income ? d : "0", income ? c : "0"});
    }
}

} // namespace

BalanceFile readClosingBalance(std::string_view text, const std::set<std::string>& chart) {
    BalanceFile file;
    const std::string utf8 = store::asUtf8(text);
    // Remembers the first line of each accepted account, to name it when the account is repeated.
    std::map<std::string, int> seen; // account -> its line
    bool first = true;
    // The same records as a bank statement's: a quoted title may hold the separator or a line break.
    for (const store::CsvRecord& record : store::csvRecords(utf8, ';')) {
        const int number = record.line;
        std::vector<std::string> cells = store::csvCells(record.text, ';');
        for (std::string& cell : cells)
            cell = trimmed(cell);
        // Blank records are skipped before the title check, so blank lines at the top do not use
        // up the first-line test.
        if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); })) continue;
        // A first line that does not begin with an account number holds the column titles.
        if (std::exchange(first, false) && !(cells[0][0] >= '0' && cells[0][0] <= '9')) continue;
        if (record.unclosedQuote) {
            file.problems.push_back(problem(number, "guillemet ouvert jamais fermé."));
            continue;
        }

        // The count of cells up to the last non-empty one. "401000;X;10;;" has 5 cells but uses 3
        // and is accepted, while a fifth filled cell is refused.
        const std::size_t used = std::size_t(
            std::find_if(cells.rbegin(), cells.rend(), [](const std::string& c) { return !c.empty(); })
                .base() -
            cells.begin());
        if (cells.size() < 3 || used > 4) {
            file.problems.push_back(problem(
                number, plural(std::int64_t(cells.size() < 3 ? cells.size() : used), "colonne", "colonnes") +
                            " au lieu de 4 (compte ; intitulé ; solde débiteur ; solde créditeur)."));
            continue;
        }
        // Pads the missing cells with empty strings, so a missing credit cell reads as zero.
        cells.resize(4);
        // Blanks are removed from the account, so "401 000" reads as 401000.
        BalanceLine l{number, withoutBlanks(cells[0]), cells[1], 0, 0};
        std::vector<std::string> faults;
        // The account checks stop at the first fault, but both amounts are still checked, so one
        // line can report several problems.
        if (l.account.size() != 6 || !digitsOnly(l.account))
            faults.push_back("le compte " + inQuotes(cells[0]) + " n'a pas six chiffres.");
        else if (!chart.count(l.account.substr(0, 2)))
            faults.push_back("la classe " + l.account.substr(0, 2) + " du compte " + l.account +
                             " n'existe pas dans le plan comptable.");
        else if (const auto it = seen.find(l.account); it != seen.end())
            faults.push_back("le compte " + l.account + " figure déjà ligne " + std::to_string(it->second) +
                             ".");
        const auto debit = readAmount(cells[2]), credit = readAmount(cells[3]);
        if (!debit) faults.push_back("le solde débiteur " + inQuotes(cells[2]) + " n'est pas un montant.");
        if (!credit) faults.push_back("le solde créditeur " + inQuotes(cells[3]) + " n'est pas un montant.");
        for (const std::string& f : faults)
            file.problems.push_back(problem(number, f));
        // A refused line is neither kept nor marked as seen, so a later line with the same account
        // is not reported as repeated.
        if (!faults.empty()) continue;
        seen[l.account] = number;
        l.debit = *debit;
        l.credit = *credit;
        file.lines.push_back(std::move(l));
    }
    return file;
}

// The result account's row shows zero file balances when the file did not list it.
ui::GridRows balanceImportRows(const BalanceImport& plan) {
    ui::GridRows rows;
    for (const OpeningChange& a : plan.accounts)
        rows.push_back(ui::GridRow({a.account, a.title, store::formatCentimes(a.fileDebit),
                                    store::formatCentimes(a.fileCredit), store::formatCentimes(a.debit),
                                    store::formatCentimes(a.credit), a.created ? "à créer" : ""}));
    return rows;
}

std::string balanceImportSummary(const BalanceImport& plan) {
    std::string text = "Balance " + std::to_string(plan.previousYear) + " : total débit " +
                       store::formatCentimes(plan.totalDebit) + ", total crédit " +
                       store::formatCentimes(plan.totalCredit) + ".";
    // The result is stored as debit minus credit, so a profit is shown negated, as a positive
    // amount.
    if (plan.result < 0)
        text += " Bénéfice " + store::formatCentimes(store::negate(plan.result)) + " porté au " +
                store::kProfitAccount + ".";
    else if (plan.result > 0)
        text += " Perte " + store::formatCentimes(plan.result) + " portée au " + store::kLossAccount + ".";
    // The count of sub-accounts to create is always written, "0 sous-compte à créer" included.
    text += " " + plural(plan.created, "sous-compte à créer", "sous-comptes à créer");
    if (plan.cleared > 0)
        text +=
            ", " + plural(plan.cleared, "solde d'ouverture remis à zéro", "soldes d'ouverture remis à zéro");
    return text + ".";
}

std::optional<BalanceImport> previewClosingBalance(store::Db& db, ui::Dialogs& dialogs,
                                                   const store::Session& session, const std::string& file) {
    // Runs the same reading and checks as the import, but writes nothing.
    return readAndCheck(db, dialogs, session, file);
}

bool importClosingBalance(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                          const std::string& file) {
    const std::optional<BalanceImport> plan = readAndCheck(db, dialogs, session, file);
    if (!plan) return false;
    const std::string previous = std::to_string(plan->previousYear);
    // Answering no leaves the year as it was; nothing has been written at this point.
    if (!dialogs.askYesNo("Reprise d'une balance de clôture",
                          "Reprendre la balance de clôture " + previous + " ? " +
                              plural(plan->created, "sous-compte sera créé", "sous-comptes seront créés") +
                              " et les soldes d'ouverture de " + session.exercise + " remplacés."))
        return false;

    std::optional<std::string> refusal;
    ExerciseTransaction change(db, session, {{"imp", store::kEntries}, {"bil", store::kSheet}});
    if (change.begin()) {
        // A line or a closed period that another session wrote meanwhile refuses it still.
        if (change.count("select exists (select 1 from imp.fimp)") != 0 ||
            change.count("select count(*) from imp.fverrou") != 0) {
            refusal = "L'exercice " + session.exercise +
                      " a changé entre-temps (écritures ou période clôturée) : reprise impossible.";
            change.abandon();
        } else {
            // The "before" side of the trail record: the openings as they stand, then the figures
            // already saved for the previous year.
            std::vector<std::string> before = store::openingItems(db, store::kTables, "main");
            // Runs the table's SQL before closedYearItems reads that table.
            change.run(store::closedYearTableSql("bil"));
            for (std::string& item : store::closedYearItems(db, store::kTables, "bil", plan->previousYear))
                before.push_back(std::move(item));
            std::vector<std::string> after;
            // Missing sub-accounts are inserted with zero openings first, so the per-account
            // updates below find a row for every account in the plan.
            for (const OpeningChange& a : plan->accounts)
                if (a.created) {
                    change.run("insert into main.fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) values (?,?,0,0)",
                               {a.account, a.title});
                    after.push_back(store::accountItem(a.account, a.title));
                }
            // Sets every opening to zero, so the sub-accounts missing from the file end up at
            // zero. These are the ones the summary counted as cleared.
            change.run("update main.fpcd set SoldeouvD=0, SoldeOuvC=0");
            for (const OpeningChange& a : plan->accounts)
                change.run("update main.fpcd set SoldeouvD=?, SoldeOuvC=? where numcpte=?",
                           {std::to_string(a.debit), std::to_string(a.credit), a.account});
            saveFigures(change, *plan);
            // One record: the sub-accounts created, the openings before and after, the figures saved.
            change.also([&] {
                for (std::string& item : store::openingItems(db, store::kTables, "main"))
                    after.push_back(std::move(item));
                for (std::string& item :
                     store::closedYearItems(db, store::kTables, "bil", plan->previousYear))
                    after.push_back(std::move(item));
                return store::appendTrail(db, {store::kTables, "imp"}, store::trail_op::kBalanceImport,
                                          store::joinItems(before), store::joinItems(after));
            });
        }
    }
    // finish reports failure after an abandon or a failed step. The stale-year refusal, when set,
    // is shown in place of the generic message.
    if (!change.finish()) {
        dialogs.message("Erreur", refusal.value_or("La reprise de la balance n'a pas abouti : l'exercice est "
                                                   "resté tel qu'il était."));
        return false;
    }
    dialogs.message("Confirmation",
                    "La balance de clôture " + previous + " a été reprise : " +
                        plural(plan->created, "sous-compte créé", "sous-comptes créés") +
                        ", soldes d'ouverture de " + session.exercise +
                        " en place, colonnes N-1 du bilan et du compte de résultat remplies.");
    return true;
}

} // namespace tools
