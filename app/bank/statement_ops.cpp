/*
 * Reads a bank statement file into a preview, records it as a statement of a bank sub-account, and
 * lists, loads and deletes recorded statements. readFile does the reading for two callers.
 * readStatementFile fills the form's number, period and balances and builds the preview rows,
 * which statementReadingRows frames with the balances. importStatement re-reads the file, checks
 * the form again, refuses duplicates, asks about a break with the previous statement, then writes
 * the statement, its lines and a trail record in one transaction. Every query runs on a shared
 * connection (kEntries or kTables) and is followed by release on it, and db.failures() is compared
 * around reads so a failed query ends the action early.
 */
#include "bank/statement_ops.h"

#include "files/system.h"
#include "store/amounts.h"
#include "store/bank_accounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/import_profiles.h"
#include "store/trail.h"
#include "store/year_state.h"
#include "ui/year_guard.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace bank {

using store::kEntries;

namespace {

// Runs a query that yields no row on the connection in place of the one just read; each read below
// is followed by it.
void release(store::Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

// Shows the error box and returns false, so a refusal can be returned directly.
bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

// Zero shows as an empty cell, so a line shows an amount only on its debit or its credit side.
std::string shown(std::int64_t centimes) {
    return centimes == 0 ? std::string() : store::formatCentimes(centimes);
}

// Credits minus debits, in centimes: credits of 15000 and debits of 4000 give 11000.
std::int64_t movement(const std::vector<ReadLine>& lines) {
    store::Sum sum;
    for (const ReadLine& l : lines) {
        sum += l.credit;
        sum += store::negate(l.debit);
    }
    return sum;
}

// The statement file read through the form's profile, its lines in date order; nullopt after the box
// that says why not (none when the reading was cancelled).
std::optional<ReadStatement> readFile(store::Db& db, ui::Dialogs& dialogs, const StatementForm& form,
                                      const ReadProgress& progress) {
    // The name is trimmed before the empty test, so a name of blanks is refused too.
    const std::string file = store::trim(form.file);
    if (file.empty()) {
        refuse(dialogs, "Choisissez le fichier du relevé !");
        return std::nullopt;
    }
    // Measured before it is loaded: a file of gigabytes is refused without filling the memory.
    std::error_code error;
    // error is set when the size cannot be measured; the file is then loaded anyway and
    // readStatement checks the loaded size.
    const std::uintmax_t size = std::filesystem::file_size(files::utf8Path(file), error);
    if (!error && size > kMaxFileBytes) {
        refuse(dialogs, tooLargeText(size));
        return std::nullopt;
    }
    const auto bytes = fileBytes(file);
    if (!bytes) {
        refuse(dialogs, "Lecture du fichier " + file + " impossible !");
        return std::nullopt;
    }
    const Detected detected = detectFormat(*bytes);
    std::optional<store::ImportProfile> profile;
    // Only a CSV needs the form's profile, and it must pass profileProblem; other formats get a
    // default profile, which readStatement passes only to the CSV reader.
    if (detected.format == FileFormat::Csv) {
        profile = store::importProfile(db, form.profile);
        if (!profile) {
            refuse(dialogs, "Choisissez le profil d'import de la banque pour ce fichier CSV !");
            return std::nullopt;
        }
        if (const auto problem = profileProblem(*profile)) {
            refuse(dialogs, "Profil « " + profile->name + " » : " + *problem);
            return std::nullopt;
        }
    }
    ReadStatement read = readStatement(*bytes, profile.value_or(store::ImportProfile{}), progress);
    // A cancelled reading returns nullopt with no box.
    if (read.cancelled) return std::nullopt;
    if (!read.refusal.empty()) {
        refuse(dialogs, read.refusal);
        return std::nullopt;
    }
    // Banks write newest first as often as oldest first: the statement keeps the days' order, and a
    // day's lines their order in the file read the bank's way.
    if (read.lines.size() > 1 && read.lines.front().datenum > read.lines.back().datenum)
        std::reverse(read.lines.begin(), read.lines.end());
    // Example: days 12, 10, 10 for lines A, B, C; the first day is later than the last, so the
    // list becomes C, B, A, and the stable sort keeps C before B. Only the first and last days
    // decide the reversal.
    std::stable_sort(read.lines.begin(), read.lines.end(),
                     [](const ReadLine& a, const ReadLine& b) { return a.datenum < b.datenum; });
    return read;
}

// The file's own period, else its earliest and latest days.
std::pair<std::string, std::string> periodOf(const ReadStatement& read) {
    // Without lines, the file's own period is returned even when empty.
    if (read.lines.empty()) return {read.start, read.end};
    return {!read.start.empty() ? read.start : read.lines.front().date,
            !read.end.empty() ? read.end : read.lines.back().date};
}

int dayWindowOf(store::Db& db, const StatementForm& form, const ReadStatement& read) {
    // Only a CSV profile carries its own dayWindow; other formats, or a CSV whose profile is not
    // found, get 5, which is stored with the statement.
    if (read.format != "CSV") return 5;
    const auto profile = store::importProfile(db, form.profile);
    return profile ? profile->dayWindow : 5;
}

// The account's previous statement: the last one ending before `start` (every one when empty); in a
// next year, the one carried from the year before holds the bank's balance at its end.
std::optional<store::BankStatement> previousStatement(store::Db& db, const std::string& account,
                                                      const std::string& start) {
    std::optional<store::BankStatement> found;
    if (!store::hasBankTables(db)) return found;
    // An empty start means INT64_MAX, so every statement of the account qualifies; datenumfin must
    // be strictly below, so a statement ending on the start day is not the previous one.
    const std::int64_t before = start.empty() ? INT64_MAX : store::dateToDatenum(start);
    // Ties on the end day favour a statement whose origine is empty, then the highest id.
    if (db.query(kEntries,
                 std::string("select ") + store::kStatementColumns + " from " + store::kStatementTable +
                     " where numcpte=? and datenumfin<? order by datenumfin desc, origine='' desc, id desc "
                     "limit 1",
                 {account, std::to_string(before)}) &&
        db.next(kEntries))
        found = store::statementOfRow(db, kEntries);
    release(db, kEntries);
    return found;
}

// The account's opening balance in the books: where its first statement starts.
std::int64_t bookOpening(store::Db& db, const std::string& account) {
    // The account's opening debits minus opening credits in fpcd, 0 when it has no row.
    const std::int64_t opening = db.scalar(
        store::kTables, "select coalesce(sum(SoldeouvD-SoldeOuvC),0) from fpcd where numcpte=?", {account});
    release(db, store::kTables);
    return opening;
}

std::string nextNumber(store::Db& db, const std::string& account) {
    if (!store::hasBankTables(db)) return "1";
    std::int64_t highest = 0;
    // The highest leading integer of the stored numbers is kept: numbers 3 and 12 give 13; no
    // statement, or no bank tables, gives 1.
    if (db.query(kEntries, std::string("select numero from ") + store::kStatementTable + " where numcpte=?",
                 {account}))
        while (db.next(kEntries))
            highest = std::max<std::int64_t>(highest, store::leadingInteger(db.text(kEntries, 0)));
    release(db, kEntries);
    return std::to_string(highest + 1);
}

std::optional<std::int64_t> typedAmount(const std::string& text) {
    const std::string t = store::trim(text);
    // Empty text, text isValidAmount rejects and more than two decimals all give nullopt; a valid
    // amount comes back in centimes.
    if (t.empty() || !store::isValidAmount(t) || store::hasMoreThanTwoDecimals(t)) return std::nullopt;
    return store::parseCentimes(store::amountToCentimes(t));
}

std::string problem(int line, const std::string& text) {
    return "Ligne " + std::to_string(line) + " : " + text;
}

// A line as a duplicate is recognised: its day, amounts and label.
std::string lineKey(std::int64_t datenum, std::int64_t debit, std::int64_t credit, const std::string& label) {
    // The reference is not in the key, so a line with the same day, debit, credit and label counts
    // as a duplicate whatever its reference.
    return std::to_string(datenum) + "|" + std::to_string(debit) + "|" + std::to_string(credit) + "|" + label;
}

// Lines of the file equal to a line of an earlier statement of the account, listed.
std::vector<std::string> duplicates(store::Db& db, const std::string& account,
                                    const std::vector<ReadLine>& lines) {
    std::vector<std::string> found;
    if (!store::hasBankTables(db)) return found;
    std::unordered_map<std::string, std::string> earlier; // key -> « relevé n° 2 »
    // Every line of every statement of the account, carried ones included, goes into the map;
    // emplace keeps the first statement met for a key.
    if (db.query(kEntries,
                 std::string("select l.datenum,l.debit,l.credit,l.libelle,r.numero from ") +
                     store::kStatementLineTable + " l join " + store::kStatementTable +
                     " r on r.id=l.releve where r.numcpte=?",
                 {account}))
        while (db.next(kEntries))
            earlier.emplace(lineKey(db.integer(kEntries, 0), db.integer(kEntries, 1), db.integer(kEntries, 2),
                                    db.text(kEntries, 3)),
                            "relevé n° " + db.text(kEntries, 4));
    release(db, kEntries);
    // The message shows the debit when it is not zero, else the credit.
    for (const ReadLine& l : lines)
        if (auto it = earlier.find(lineKey(l.datenum, l.debit, l.credit, l.label)); it != earlier.end())
            found.push_back(problem(l.fileLine, l.date + " « " + l.label + " » " +
                                                    store::formatCentimes(l.debit ? l.debit : l.credit) +
                                                    (l.debit ? " au débit" : " au crédit") + " (" +
                                                    it->second + ")"));
    return found;
}

bool numberTaken(store::Db& db, const std::string& account, const std::string& number) {
    if (!store::hasBankTables(db)) return false;
    // Only statements whose origine is empty count, so a carried statement's number never blocks
    // an import.
    const bool taken = db.scalar(kEntries,
                                 std::string("select count(*) from ") + store::kStatementTable +
                                     " where numcpte=? and numero=? and origine=''",
                                 {account, number}) > 0;
    release(db, kEntries);
    return taken;
}

bool isKnownBankAccount(store::Db& db, const std::string& account) {
    // The number must have the bank sub-account form and also be present in fpcd.
    if (!store::isBankAccountNumber(account)) return false;
    const bool known = db.scalar(store::kTables, "select count(*) from fpcd where numcpte=?", {account}) > 0;
    release(db, store::kTables);
    return known;
}

std::optional<std::string> dateField(const std::string& text) {
    return readDate(store::trim(text), "jj/mm/aaaa");
}

} // namespace

// Datenums are in seconds, so one day is 86400.
constexpr std::int64_t kDay = 86400;

std::vector<std::string> chainGaps(const store::BankStatement& previous, const std::string& start,
                                   std::int64_t opening) {
    std::vector<std::string> gaps;
    const std::string name =
        previous.origin.empty() ? "du relevé n° " + previous.number : "reporté de " + previous.origin;
    // The opening must equal the previous closing to the centime.
    if (opening != previous.closing)
        gaps.push_back("Le solde initial " + store::formatCentimes(opening) + " diffère du solde final " +
                       store::formatCentimes(previous.closing) + " " + name + " (au " + previous.end + ").");
    const auto begins = readDate(start, "jj/mm/aaaa");
    // When start is no valid jj/mm/aaaa date, only the balance is checked.
    if (begins) {
        const std::int64_t firstMissing = store::dateToDatenum(previous.end) + kDay;
        const std::int64_t lastMissing = store::dateToDatenum(*begins) - kDay;
        // Example: the previous statement ends on day D and this one starts on D+3, so
        // firstMissing is D+1 and lastMissing D+2, and two days are named; a start on D+1, or any
        // overlap, says nothing.
        if (lastMissing >= firstMissing) {
            const std::string from = store::formatDate(store::dateOfDatenum(firstMissing)),
                              to = store::formatDate(store::dateOfDatenum(lastMissing));
            // A single missing day gets the singular sentence.
            gaps.push_back((from == to ? "Le " + from + " n'est couvert"
                                       : "Les jours du " + from + " au " + to + " ne sont couverts") +
                           " par aucun relevé : le relevé commence le " + *begins + ", le précédent (n° " +
                           previous.number + ") finit le " + previous.end + ".");
        }
    }
    return gaps;
}

std::string listedProblems(const std::vector<std::string>& problems) {
    constexpr std::size_t kShown = 20;
    std::string text;
    // At most 20 problems, each after a line break so the list follows the caller's sentence.
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
        text += "\n" + problems[i];
    if (problems.size() > kShown) {
        const std::size_t more = problems.size() - kShown;
        // With 23 problems, 20 are shown then « … et 3 autres. »; with 21, « … et 1 autre. ».
        text += "\n… et " + std::to_string(more) + (more > 1 ? " autres." : " autre.");
    }
    return text;
}

std::optional<std::string> fileBytes(const std::string& file) {
    // Opened in binary so no line ending is changed; the whole file is read into memory.
    std::ifstream in(files::utf8Path(file), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // bad() after the copy means a read error, and then, as when the file cannot be opened,
    // nullopt is returned.
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

std::optional<StatementFilePreview> readStatementFile(store::Db& db, ui::Dialogs& dialogs,
                                                      StatementForm& form, const ReadProgress& progress) {
    // readFile has already shown any box.
    const auto read = readFile(db, dialogs, form, progress);
    if (!read) return std::nullopt;
    StatementFilePreview preview;
    store::Sum debits, credits;
    // Each row follows previewColumns: file line, date, label, reference, debit, credit and an
    // empty remark.
    for (const ReadLine& l : read->lines) {
        preview.rows.push_back(ui::GridRow(
            {std::to_string(l.fileLine), l.date, l.label, l.reference, shown(l.debit), shown(l.credit), ""}));
        debits += l.debit;
        credits += l.credit;
    }
    // Unreadable lines come after all read lines, with only the remark filled and the wrong-line
    // background.
    for (const std::string& p : read->problems) {
        ui::GridRow row({"", "", "", "", "", "", p});
        row.background = kWrongBackground;
        preview.rows.push_back(row);
    }
    preview.summary = read->format + " : " + std::to_string(read->lines.size()) + " opération(s), débits " +
                      store::formatCentimes(debits) + ", crédits " + store::formatCentimes(credits) +
                      (read->problems.empty() ? ""
                                              : ", " + std::to_string(read->problems.size()) +
                                                    " ligne(s) illisible(s) (en rouge)") +
                      (read->accountId.empty() ? "" : " ; compte dans le fichier : " + read->accountId);

    // The file's number is proposed unless a non-carried statement of the account has it; then the
    // next number is proposed and a note says so.
    form.number = !read->number.empty() ? read->number : nextNumber(db, form.account);
    if (!read->number.empty() && numberTaken(db, form.account, read->number)) {
        form.number = nextNumber(db, form.account);
        preview.notes.push_back("Le relevé n° " + read->number + " du compte " + form.account +
                                " est déjà importé : n° " + form.number + " proposé.");
    }
    std::tie(form.start, form.end) = periodOf(*read);
    const std::int64_t moved = movement(read->lines);
    std::int64_t opening = 0;
    // The opening is the file's own, else the previous statement's closing, else the file's
    // closing minus the movement, else the books' opening: with none in the file, no previous
    // statement, closing 10000 and movement 2500, it is 7500.
    if (read->opening)
        opening = *read->opening;
    else if (const auto previous = previousStatement(db, form.account, form.start))
        opening = previous->closing;
    else if (read->closing)
        opening = store::subtract(*read->closing, moved);
    else
        opening = bookOpening(db, form.account); // the account's first statement
    form.opening = store::formatCentimes(opening);
    // The file's closing is kept even when it differs from opening plus movement; importStatement
    // refuses such a gap.
    form.closing = store::formatCentimes(read->closing ? *read->closing : store::add(opening, moved));
    // The previous statement is looked up again for the continuity notes, against form.start as
    // just set.
    if (const auto previous = previousStatement(db, form.account, form.start))
        for (const std::string& gap : chainGaps(*previous, form.start, opening))
            preview.notes.push_back(gap);
    return preview;
}

const std::vector<PreviewColumn>& previewColumns() {
    // Seven columns, in the order of the cells built by readStatementFile and
    // statementReadingRows.
    static const std::vector<PreviewColumn> columns = {
        {"Ligne", 50, false}, {"Date", 85, false},   {"Libellé", 330, false},  {"Référence", 110, false},
        {"Débit", 110, true}, {"Crédit", 110, true}, {"Remarque", 230, false},
    };
    return columns;
}

std::optional<ui::GridRows> statementReadingRows(store::Db& db, ui::Dialogs& dialogs, StatementForm& form) {
    // Any query failing below ends the function with nullopt and no box of its own.
    const std::uint64_t failures = db.failures();
    const bool known = isKnownBankAccount(db, store::trim(form.account));
    if (db.failures() != failures) return std::nullopt;
    if (!known) {
        refuse(dialogs,
               "Choisissez un compte bancaire (512, 514, 515 ou 517) de la table des sous-comptes !");
        return std::nullopt;
    }
    // The trimmed account is written back before reading, since readStatementFile uses
    // form.account for the number and the balances.
    form.account = store::trim(form.account);
    const auto preview = readStatementFile(db, dialogs, form);
    if (!preview || db.failures() != failures) return std::nullopt;
    // A negative balance goes in the debit column as a positive amount; zero, positive or
    // unreadable (taken as 0) goes in the credit column.
    auto balance = [](const std::string& date, const std::string& label, const std::string& amount) {
        const auto centimes = typedAmount(amount);
        const std::int64_t value = centimes.value_or(0);
        return ui::GridRow({"", date, label, "", value < 0 ? store::formatCentimes(-value) : "",
                            value >= 0 ? store::formatCentimes(value) : "", ""});
    };
    // Rows come as title, opening, file and unreadable lines, closing, notes, then the summary.
    ui::GridRows rows;
    rows.push_back(ui::GridRow(
        {"", "", "Relevé n° " + form.number + " du " + form.start + " au " + form.end, "", "", "", ""}));
    rows.push_back(balance(form.start, "Solde initial", form.opening));
    for (const ui::GridRow& row : preview->rows)
        rows.push_back(row);
    rows.push_back(balance(form.end, "Solde final", form.closing));
    for (const std::string& note : preview->notes)
        rows.push_back(ui::GridRow({"", "", "", "", "", "", note}));
    rows.push_back(ui::GridRow({"", "", preview->summary, "", "", "", ""}));
    return rows;
}

std::optional<std::int64_t> importStatement(store::Db& db, ui::Dialogs& dialogs, const StatementForm& form,
                                            const ReadProgress& progress) {
    // The year is checked first; nothing is read when it may not change.
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    const std::string account = store::trim(form.account);
    if (!isKnownBankAccount(db, account)) {
        refuse(dialogs,
               "Choisissez un compte bancaire (512, 514, 515 ou 517) de la table des sous-comptes !");
        return std::nullopt;
    }
    std::optional<ReadStatement> read;
    try {
        // The file is read again, not taken from the preview, so what is stored is the file as it
        // is now, through the form's profile.
        read = readFile(db, dialogs, form, progress);
    } catch (const store::TotalTooLarge&) {
        refuse(dialogs, store::kTotalTooLarge);
        return std::nullopt;
    }
    if (!read) return std::nullopt;
    if (!read->problems.empty()) {
        refuse(dialogs, "Le fichier a des lignes illisibles : le relevé n'est pas importé." +
                            listedProblems(read->problems));
        return std::nullopt;
    }
    if (read->lines.empty()) {
        refuse(dialogs, "Le relevé ne contient aucune opération !");
        return std::nullopt;
    }
    // Number, period and balances come from the form, which may have been edited since the
    // preview, so each is checked again.
    const std::string number = store::trim(form.number);
    if (number.empty()) {
        refuse(dialogs, "Le numéro du relevé est obligatoire !");
        return std::nullopt;
    }
    if (numberTaken(db, account, number)) {
        refuse(dialogs, "Le relevé n° " + number + " du compte " + account + " est déjà importé !");
        return std::nullopt;
    }
    const auto start = dateField(form.start), end = dateField(form.end);
    if (!start) {
        refuse(dialogs, "Date de début du relevé incorrecte !");
        return std::nullopt;
    }
    if (!end || store::dateToDatenum(*end) < store::dateToDatenum(*start)) {
        refuse(dialogs, "Date de fin du relevé incorrecte !");
        return std::nullopt;
    }
    const int year = store::exerciseYearOf(db);
    // The year is taken from the seventh character of the jj/mm/aaaa end day; only the end must
    // fall in the exercise year.
    if (store::leadingInteger(end->substr(6)) != year) {
        refuse(dialogs, "Le relevé se termine le " + *end + " : il appartient à l'exercice " +
                            end->substr(6) + ", pas à l'exercice " + std::to_string(year) + ".");
        return std::nullopt;
    }
    std::vector<std::string> outside;
    // Each line must lie between start and end, both days included.
    for (const ReadLine& l : read->lines)
        if (l.datenum < store::dateToDatenum(*start) || l.datenum > store::dateToDatenum(*end))
            outside.push_back(problem(l.fileLine, "opération du " + l.date));
    if (!outside.empty()) {
        refuse(dialogs, "Des opérations sont hors de la période du relevé (du " + *start + " au " + *end +
                            ") :" + listedProblems(outside));
        return std::nullopt;
    }
    const auto opening = typedAmount(form.opening), closing = typedAmount(form.closing);
    if (!opening) {
        refuse(dialogs, "Solde initial du relevé incorrect !");
        return std::nullopt;
    }
    if (!closing) {
        refuse(dialogs, "Solde final du relevé incorrect !");
        return std::nullopt;
    }
    try {
        // closing − (opening + movement) must be 0: opening 1000, credits 500, debits 200 and
        // closing 1300 give 0; closing 1250 gives −50, shown as 50.
        const std::int64_t gap = store::subtract(*closing, store::add(*opening, movement(read->lines)));
        if (gap != 0) {
            refuse(dialogs, "Le relevé n'est pas équilibré : écart " +
                                store::formatCentimes(gap < 0 ? store::negate(gap) : gap));
            return std::nullopt;
        }
    } catch (const store::TotalTooLarge&) {
        refuse(dialogs, store::kTotalTooLarge);
        return std::nullopt;
    }
    const std::uint64_t failures = db.failures();
    // Any line equal to one of an earlier statement of the account stops the import, and all such
    // lines are listed.
    const std::vector<std::string> repeated = duplicates(db, account, read->lines);
    if (db.failures() != failures) return std::nullopt;
    if (!repeated.empty()) {
        refuse(dialogs, "Ces opérations figurent déjà dans un relevé importé du compte " + account +
                            " : le relevé n'est pas importé." + listedProblems(repeated));
        return std::nullopt;
    }
    // A statement that does not follow the previous one is told now, not months later as a gap in the
    // état de rapprochement.
    const auto previous = previousStatement(db, account, *start);
    if (db.failures() != failures) return std::nullopt;
    // Checked only when there is a previous statement; an account's first statement is not
    // compared here.
    if (previous) {
        const std::vector<std::string> gaps = chainGaps(*previous, *start, *opening);
        std::string question;
        for (const std::string& gap : gaps)
            question += gap + "\n";
        if (!gaps.empty() &&
            !dialogs.askYesNo("Relevés qui ne se suivent pas", question + "Importer le relevé quand même ?"))
            return std::nullopt;
    }

    // An imported statement has an empty origine; its day window comes from dayWindowOf.
    store::BankStatement statement{0,        account,  number,
                                   *start,   *end,     store::dateToDatenum(*end),
                                   *opening, *closing, dayWindowOf(db, form, *read),
                                   ""};
    std::vector<std::string> items;
    items.reserve(read->lines.size() + 1);
    // begin immediate opens the transaction before the tables are created if needed and the
    // statement row is inserted, so all of it is kept or none.
    bool ok = db.update(kEntries, "begin immediate") && store::ensureBankTables(db) &&
              db.update(kEntries,
                        std::string("insert into ") + store::kStatementTable + " (" +
                            store::kStatementValueColumns + ") values (?,?,?,?,?,?,?,?,?)",
                        store::statementValues(statement));
    if (ok) {
        // The new row's id ties each line to the statement; lines are numbered from 1 in the date
        // order readFile gave them.
        statement.id = db.scalar(kEntries, "select last_insert_rowid()");
        release(db, kEntries);
        // items holds the statement and then each written line, and becomes the trail record's new
        // state.
        items.push_back(store::statementItem(statement));
        int number = 0;
        for (const ReadLine& l : read->lines) {
            const store::BankStatementLine line{statement.id, ++number,    l.date,  l.datenum,
                                                l.label,      l.reference, l.debit, l.credit};
            ok = ok && db.update(kEntries,
                                 std::string("insert into ") + store::kStatementLineTable +
                                     " (releve,ligne,date,datenum,libelle,reference,debit,credit)"
                                     " values (?,?,?,?,?,?,?,?)",
                                 {std::to_string(line.statement), std::to_string(line.line), line.date,
                                  std::to_string(line.datenum), line.label, line.reference,
                                  std::to_string(line.debit), std::to_string(line.credit)});
            if (!ok) break;
            items.push_back(store::statementLineItem(line));
        }
    }
    // The trail record is written in the same transaction, before commit.
    ok = ok && store::appendTrail(db, store::trail_op::kStatementImported, "", store::joinItems(items)) &&
         db.update(kEntries, "commit");
    if (!ok) {
        // Rollback only when a transaction is open, since begin itself may have failed.
        if (db.inTransaction(kEntries)) db.update(kEntries, "rollback");
        refuse(dialogs, "L'import du relevé n'a pas abouti : rien n'a été enregistré.");
        return std::nullopt;
    }
    return statement.id;
}

std::vector<StatementSummary> accountStatements(store::Db& db, const std::string& account) {
    std::vector<StatementSummary> out;
    if (!store::hasBankTables(db)) return out;
    // The two subqueries count the lines and the matches of each statement and are read after the
    // kStatementColumns columns, at 10 and 11; statements come by end day, then id.
    if (db.query(kEntries,
                 std::string("select ") + store::kStatementColumns +
                     ", (select count(*) from freleveligne l where l.releve=r.id),"
                     " (select count(*) from frappro m where m.releve=r.id) from " +
                     store::kStatementTable + " r where numcpte=? order by datenumfin, id",
                 {account}))
        while (db.next(kEntries))
            out.push_back({store::statementOfRow(db, kEntries), int(db.integer(kEntries, 10)),
                           int(db.integer(kEntries, 11))});
    release(db, kEntries);
    return out;
}

ui::GridRows statementListRows(const std::vector<StatementSummary>& statements) {
    ui::GridRows rows;
    for (const StatementSummary& s : statements) {
        // A carried statement holds lines of several statements: only its closing is the bank's.
        const bool carried = !s.statement.origin.empty();
        // A carried statement shows its origin after its number and no opening.
        rows.push_back(ui::GridRow(
            {s.statement.number + (carried ? " (report " + s.statement.origin + ")" : ""), s.statement.start,
             s.statement.end, carried ? "" : store::formatCentimes(s.statement.opening),
             store::formatCentimes(s.statement.closing), std::to_string(s.lines),
             std::to_string(s.matched)}));
    }
    return rows;
}

std::string statementTitle(const store::BankStatement& s) {
    return "Relevé n° " + s.number + " du " + s.start + " au " + s.end +
           (s.origin.empty() ? "" : " (report de " + s.origin + ")");
}

std::optional<store::BankStatement> loadStatement(store::Db& db, std::int64_t id) {
    std::optional<store::BankStatement> found;
    if (!store::hasBankTables(db)) return found;
    if (db.query(kEntries,
                 std::string("select ") + store::kStatementColumns + " from " + store::kStatementTable +
                     " where id=?",
                 {std::to_string(id)}) &&
        db.next(kEntries))
        found = store::statementOfRow(db, kEntries);
    release(db, kEntries);
    return found;
}

std::vector<store::BankStatementLine> statementLines(store::Db& db, std::int64_t id) {
    std::vector<store::BankStatementLine> lines;
    if (!store::hasBankTables(db)) return lines;
    if (db.query(kEntries,
                 std::string("select ") + store::kStatementLineColumns + " from " +
                     store::kStatementLineTable + " where releve=? order by ligne",
                 {std::to_string(id)}))
        while (db.next(kEntries))
            lines.push_back(store::statementLineOfRow(db, kEntries));
    release(db, kEntries);
    return lines;
}

bool deleteStatement(store::Db& db, ui::Dialogs& dialogs, std::int64_t id) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    const std::uint64_t failures = db.failures();
    const auto statement = loadStatement(db, id);
    // Returns false either way; the box is shown only when no query failed.
    if (!statement) return db.failures() == failures && refuse(dialogs, "Choisissez le relevé à supprimer !");
    const std::int64_t matched =
        db.scalar(kEntries, std::string("select count(*) from ") + store::kMatchTable + " where releve=?",
                  {std::to_string(id)});
    release(db, kEntries);
    if (db.failures() != failures) return false;
    // The closing or the sign-in would write it again.
    if (!statement->origin.empty())
        return refuse(dialogs, "Ce relevé reprend les opérations non rapprochées de l'exercice " +
                                   statement->origin + " : il ne se supprime pas.");
    // The matched count comes from kMatchTable; those matches must be undone first.
    if (matched > 0)
        return refuse(dialogs, std::string(statementTitle(*statement)) + " a " + std::to_string(matched) +
                                   " opération(s) rapprochée(s) : annulez ces rapprochements d'abord.");
    if (!dialogs.askYesNo("Confirmation", "Supprimer le " + statementTitle(*statement) + " du compte " +
                                              statement->account + " ?"))
        return false;
    // The statement and its lines, read before deletion, become the trail record's previous state.
    std::vector<std::string> before{store::statementItem(*statement)};
    for (const store::BankStatementLine& l : statementLines(db, id))
        before.push_back(store::statementLineItem(l));
    if (db.failures() != failures) return false;
    // Lines, then the statement, then the trail record, in one transaction; on failure it is
    // rolled back if open, and false is returned with no box.
    const bool ok =
        db.update(kEntries, "begin immediate") &&
        db.update(kEntries, std::string("delete from ") + store::kStatementLineTable + " where releve=?",
                  {std::to_string(id)}) &&
        db.update(kEntries, std::string("delete from ") + store::kStatementTable + " where id=?",
                  {std::to_string(id)}) &&
        store::appendTrail(db, store::trail_op::kStatementDeleted, store::joinItems(before), "") &&
        db.update(kEntries, "commit");
    if (!ok && db.inTransaction(kEntries)) db.update(kEntries, "rollback");
    return ok;
}

} // namespace bank
