/*
 * Builds the three client and supplier reports as ready-to-show grid rows, each with its title and
 * heading, and prints them. Each report is a ThirdPartyReport whose `shown` stays false when a
 * field is refused or a read fails. The account statement and the lettering report both validate
 * the account through accountHeading, then read the account's lines and their settled codes
 * through accountLines. The aged balance only adds a title, a heading and the total row's colour
 * to the rows showAgedBalance produces. printThirdPartyReport turns any of the three, with the
 * matching column list, into a GridPage.
 */
#include "reports/third_party_reports.h"

#include "print/grid_page.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/dates.h"
#include "store/lettering.h"

#include <algorithm>
#include <map>

namespace reports {

namespace {

// Datenums count seconds, so one day is this many units.
constexpr std::int64_t kDay = 86400;
// Row colours: grey for total rows, green for balance, group and subtotal rows.
const ui::Rgb kTotalBackground{235, 235, 235};
const ui::Rgb kGroupBackground{222, 239, 131};

// A zero amount shows as an empty cell, so one side of a debit/credit pair stays blank. Running
// balances and period totals call formatCentimes directly, so their zeros still show.
std::string amount(std::int64_t centimes) {
    return centimes == 0 ? std::string() : store::formatCentimes(centimes);
}

ui::GridRow marked(std::vector<std::string> cells, const ui::Rgb& background) {
    ui::GridRow row(std::move(cells));
    row.background = background;
    return row;
}

// Shows the error box and returns false, so a check can refuse and fail in one expression.
bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

// The account as the heading names it: its number and title, and the identity kept for a client or a
// supplier; on paper, that identity goes in the recipient's box.
struct AccountIdentity {
    std::string heading;                // « Compte 411001 CLIENT A – SARL A, adresse – NIF 123 »
    std::string account;                // « Compte 411001 CLIENT A »
    std::vector<std::string> recipient; // name, address lines, identifiers
};

// Returns nullopt with a message for a malformed or unknown account, and with no message when a
// read fails. A failure is detected by comparing the database's failure count before and after
// both reads.
std::optional<AccountIdentity> accountHeading(store::Db& db, ui::Dialogs& dialogs,
                                              const std::string& account) {
    if (!store::isSubAccountNumber(account)) {
        refuse(dialogs, store::kSixDigitsRequired);
        return std::nullopt;
    }
    const std::uint64_t failures = db.failures();
    db.query(store::kTables, "select lib from fpcd where numcpte=?", {account});
    // `known` is tested only after the third party is read, so a read failure takes precedence
    // over the unknown-account message.
    const bool known = db.next(store::kTables);
    const std::string title = known ? db.text(store::kTables, 0) : "";
    AccountIdentity out;
    out.account = "Compte " + account + (title.empty() ? "" : " " + title);
    out.heading = out.account;
    // Replaces the title query still open on kTables with one returning no rows before the
    // third-party read.
    db.query(store::kTables, "select 1 where 0");
    const auto party = store::thirdPartyOf(db, account);
    if (db.failures() != failures || !party) return std::nullopt;
    if (!known) {
        refuse(dialogs, kUnknownSubAccountText);
        return std::nullopt;
    }
    // The party's name is added only when it differs from the account title, so a name equal to
    // the title is not repeated.
    if (!party->name.empty() && party->name != title) out.heading += " – " + party->name;
    if (!party->address.empty()) out.heading += ", " + party->address;
    if (!party->nif.empty()) out.heading += " – NIF " + party->nif;

    // The box always opens with a name: the party's name, else the account title, else the bare
    // number.
    out.recipient.push_back(party->name.empty() ? (title.empty() ? account : title) : party->name);
    std::string line;
    // The appended newline flushes the last address line. CR and LF both end a line, and blank
    // lines are skipped.
    for (char c : party->address + "\n") {
        if (c != '\n' && c != '\r') {
            line += c;
        } else if (!store::trim(line).empty()) {
            out.recipient.push_back(store::trim(line));
            line.clear();
        }
    }
    // Identifiers with blank values are omitted; each is printed as « NIF 123 ».
    for (const auto& [name, value] : {std::pair{"NIF", party->nif}, {"NIS", party->nis}, {"RC", party->rc}})
        if (!store::trim(value).empty())
            out.recipient.push_back(std::string(name) + " " + store::trim(value));
    return out;
}

// Names the eve of the period's first day for the « SOLDE AU » row of a statement that does not
// start on the exercise's first day.
std::string dayBefore(std::int64_t datenum) {
    return store::formatDate(store::dateOfDatenum(datenum - kDay));
}

// The lines of `account` up to `upTo`, with their codes, and the codes settled by then.
struct AccountLines {
    std::vector<store::BookLine> lines;
    std::set<std::string> settled;
};

// Either read failing gives nullopt. Only lines dated up to `upTo` are read, and the settled codes
// are worked out from them and the account's matches.
std::optional<AccountLines> accountLines(store::Db& db, const std::string& account, std::int64_t upTo) {
    AccountLines out;
    auto lines = store::letteredLinesOf(db, account, upTo);
    const auto matches = store::matchesOf(db, account);
    if (!lines || !matches) return std::nullopt;
    out.lines = std::move(*lines);
    out.settled = settledCodes(out.lines, *matches);
    return out;
}

// Opening lines take their label from openingItemLabel instead of their own label.
std::string labelOf(const store::BookLine& line) {
    return line.opening() ? store::openingItemLabel(line) : line.label;
}

} // namespace

// Returns an empty list when the lettrable accounts cannot be read. An account with no title in
// fpcd is listed as its bare number.
std::vector<std::string> lettrableAccountFields(store::Db& db) {
    std::vector<std::string> out;
    const auto accounts = store::lettrableAccounts(db);
    if (!accounts) return out;
    for (const std::string& number : *accounts) {
        db.query(store::kTables, "select lib from fpcd where numcpte=?", {number});
        out.push_back(number + (db.next(store::kTables) ? "  " + db.text(store::kTables, 0) : std::string()));
    }
    // Same reset of kTables as in accountHeading, after the last title query.
    db.query(store::kTables, "select 1 where 0");
    return out;
}

std::string accountOfField(const std::string& text) {
    const std::string t = store::trim(text);
    // With no space or tab, find_first_of gives npos and min keeps the whole trimmed text; «
    // 411001  SARL A » gives « 411001 ».
    return t.substr(0, std::min(t.find_first_of(" \t"), t.size()));
}

std::vector<ui::GridColumn> agedBalanceColumns() {
    // Printed over 19 cm in the same shares: every title and the widest total whole.
    std::vector<ui::GridColumn> columns{{"N° COMPTE", 105, 2}, {"INTITULÉ DU COMPTE", 255}};
    for (const char* title : kAgeTitles)
        columns.push_back({title, 105, 1, true});
    columns.push_back({"TOTAL", 120, 1, true});
    return columns;
}

std::vector<ui::GridColumn> accountStatementColumns() {
    return {{"DATE", 95, 2},        {"JL", 40, 2},   {"PIÈCE", 55, 2},        {"LIBELLÉ", 260},
            {"ÉCHÉANCE", 95, 2},    {"CODE", 50, 2}, {"DÉBIT", 115, 1, true}, {"CRÉDIT", 115, 1, true},
            {"SOLDE", 120, 1, true}};
}

std::vector<ui::GridColumn> letteringReportColumns() {
    return {{"CODE", 50, 2},  {"DATE", 90, 2},     {"JL", 40, 2},           {"PIÈCE", 55, 2},
            {"LIBELLÉ", 280}, {"ÉCHÉANCE", 95, 2}, {"DÉBIT", 115, 1, true}, {"CRÉDIT", 115, 1, true}};
}

ThirdPartyReport agedBalanceReport(store::Db& db, ui::Dialogs& dialogs, ThirdParties who,
                                   const std::string& date) {
    ThirdPartyReport out;
    AgedBalance b = showAgedBalance(db, dialogs, who, date);
    // A refused or failed aged balance is returned with `shown` false and no rows.
    if (!b.shown) return out;
    out.title = who == ThirdParties::Clients ? "BALANCE ÂGÉE DES CLIENTS" : "BALANCE ÂGÉE DES FOURNISSEURS";
    out.heading = "Au " + store::trim(date) + " : montants dus non lettrés, par retard sur l'échéance";
    out.rows = std::move(b.rows);
    // The last row is recolored as the total row; copying it, changing it and writing it back with
    // set replaces it in place.
    if (!out.rows.empty()) {
        ui::GridRow total = out.rows[out.rows.size() - 1];
        total.background = kTotalBackground;
        out.rows.set(out.rows.size() - 1, total);
    }
    out.shown = true;
    return out;
}

ThirdPartyReport showAccountStatement(store::Db& db, ui::Dialogs& dialogs, const std::string& field,
                                      const Period& period) {
    ThirdPartyReport out;
    const std::string account = accountOfField(field);
    const auto heading = accountHeading(db, dialogs, account);
    // The account is checked before the period, so an account error is the one reported when both
    // are wrong.
    if (!heading || !checkReportPeriod(dialogs, period)) return out;
    const std::int64_t start = store::dateToDatenum(store::trim(period.start));
    const std::int64_t end = store::dateToDatenum(store::trim(period.end));
    const auto read = accountLines(db, account, end);
    if (!read) return out;
    // The opening (items carried from the year before, or one amount) is a balance, not the period's
    // movements: from the exercise's first day it is « Solde au 01/01 », later part of the balance before.
    const std::string firstDay = "01/01/" + store::trim(period.exercise);
    // True only when the period starts on 01/01 of the exercise.
    const bool fromOpening = start == store::dateToDatenum(firstDay);
    std::int64_t before = 0, balance = 0, debit = 0, credit = 0;
    bool opened = false;
    std::vector<const store::BookLine*> listed;
    // Opening lines and lines dated before `start` fold into `before`; the remaining lines are
    // listed. Lines after the end were already excluded by accountLines.
    for (const store::BookLine& line : read->lines) {
        if (!line.opening() && line.datenum >= start) {
            listed.push_back(&line);
            continue;
        }
        before += line.net();
        opened = opened || line.opening();
    }
    const auto cellsOf = [](const store::BookLine& line, std::int64_t running) {
        return std::vector<std::string>{
            line.date,          line.journal,        line.piece,
            labelOf(line),      line.dueDate,        store::shownCode(line.code, line.partial),
            amount(line.debit), amount(line.credit), store::formatCentimes(running)};
    };
    balance = before;
    // The opening row is skipped only when the period starts on 01/01 with no carried items and a
    // zero balance. A balance of -150000 centimes shows 1 500,00 as credit, leaves debit empty and
    // keeps the signed figure in the balance column.
    if (!fromOpening || opened || before != 0)
        out.rows.push_back(marked({fromOpening ? firstDay : "", "", "",
                                   fromOpening ? "Solde au 01/01" : "SOLDE AU " + dayBefore(start), "", "",
                                   amount(std::max<std::int64_t>(before, 0)),
                                   amount(std::max<std::int64_t>(-before, 0)), store::formatCentimes(before)},
                                  kGroupBackground));
    // Each listed line shows the balance after it, starting from `before`.
    for (const store::BookLine* line : listed) {
        balance += line->net();
        debit += line->debit;
        credit += line->credit;
        out.rows.push_back(ui::GridRow(cellsOf(*line, balance)));
    }
    out.rows.push_back(marked({"", "", "", "TOTAUX DE LA PÉRIODE", "", "", store::formatCentimes(debit),
                               store::formatCentimes(credit), ""},
                              kTotalBackground));
    out.rows.push_back(marked({"", "", "", "SOLDE AU " + store::trim(period.end), "", "",
                               amount(std::max<std::int64_t>(balance, 0)),
                               amount(std::max<std::int64_t>(-balance, 0)), store::formatCentimes(balance)},
                              kTotalBackground));
    // What is still open makes up that balance: a client sees which invoices it is.
    out.rows.push_back(ui::GridRow(std::vector<std::string>(9)));
    out.rows.push_back(
        marked({"", "", "", "ÉLÉMENTS NON LETTRÉS AU " + store::trim(period.end), "", "", "", "", ""},
               kGroupBackground));
    std::int64_t open = 0;
    // Open items are taken from every line read up to the end, carried items included, with their
    // own running total.
    for (const store::BookLine& line : read->lines) {
        if (!isOpenLine(line, read->settled)) continue;
        open += line.net();
        out.rows.push_back(ui::GridRow(cellsOf(line, open)));
    }
    out.rows.push_back(
        marked({"", "", "", "TOTAL NON LETTRÉ", "", "", amount(std::max<std::int64_t>(open, 0)),
                amount(std::max<std::int64_t>(-open, 0)), store::formatCentimes(open)},
               kTotalBackground));
    out.title = "EXTRAIT DE COMPTE";
    const std::string days = " – du " + store::trim(period.start) + " au " + store::trim(period.end);
    out.heading = heading->heading + days;
    // On paper the identity moves to the recipient box, so the printed heading names only the
    // account and the period.
    out.printedHeading = heading->account + days;
    out.recipient = heading->recipient;
    out.shown = true;
    return out;
}

ThirdPartyReport showLetteringReport(store::Db& db, ui::Dialogs& dialogs, const std::string& field,
                                     const std::string& exercise, const std::string& date) {
    ThirdPartyReport out;
    const std::string account = accountOfField(field);
    const auto heading = accountHeading(db, dialogs, account);
    if (!heading) return out;
    // A failed lettrability read returns silently; a non-lettrable account is refused with a
    // message.
    const auto lettrable = store::isLettrable(db, account);
    if (!lettrable) return out;
    if (!*lettrable) {
        refuse(dialogs, store::kNotLettrableText);
        return out;
    }
    // The report period runs from the exercise's first day to `date`.
    if (!checkReportPeriod(dialogs, {exercise, "01/01/" + store::trim(exercise), date})) return out;
    const auto read = accountLines(db, account, store::dateToDatenum(store::trim(date)));
    if (!read) return out;
    // Codes in their order (AA … ZZ, AAA …), the lines of each by date; the open lines last.
    std::map<std::string, std::vector<const store::BookLine*>,
             bool (*)(const std::string&, const std::string&)>
        byCode([](const std::string& a, const std::string& b) { return store::codeBefore(a, b); });
    std::vector<const store::BookLine*> unlettered;
    for (const store::BookLine& line : read->lines)
        (line.code.empty() ? unlettered : byCode[line.code]).push_back(&line);
    const auto row = [](const store::BookLine& line) {
        return ui::GridRow({store::shownCode(line.code, line.partial), line.date, line.journal, line.piece,
                            labelOf(line), line.dueDate, amount(line.debit), amount(line.credit)});
    };
    std::int64_t debit = 0, credit = 0;
    for (const auto& [code, lines] : byCode) {
        std::int64_t d = 0, c = 0;
        for (const store::BookLine* line : lines) {
            out.rows.push_back(row(*line));
            d += line->debit;
            c += line->credit;
        }
        debit += d;
        credit += c;
        const bool partial = lines.front()->partial;
        // A partial code shows its gap d − c, so debits of 1 000,00 against credits of 400,00 read
        // « PARTIEL, ÉCART » 600,00. A full code absent from the settled set reads « SOLDE APRÈS
        // LE » the date.
        const std::string state =
            partial ? "PARTIEL, ÉCART " + store::formatCentimes(d - c)
                    : (read->settled.count(code) ? "SOLDE" : "SOLDE APRÈS LE " + store::trim(date));
        out.rows.push_back(marked({store::shownCode(code, partial), "", "", "",
                                   "CODE " + store::shownCode(code, partial) + " : " + state, "",
                                   store::formatCentimes(d), store::formatCentimes(c)},
                                  kGroupBackground));
    }
    std::int64_t d = 0, c = 0;
    for (const store::BookLine* line : unlettered) {
        out.rows.push_back(row(*line));
        d += line->debit;
        c += line->credit;
    }
    // The subtotal of unlettered lines is always shown, even when there are none.
    out.rows.push_back(
        marked({"", "", "", "", "NON LETTRÉ", "", store::formatCentimes(d), store::formatCentimes(c)},
               kGroupBackground));
    // The grand totals are the code subtotals plus the unlettered ones.
    out.rows.push_back(marked(
        {"", "", "", "", "TOTAUX", "", store::formatCentimes(debit + d), store::formatCentimes(credit + c)},
        kTotalBackground));
    out.title = "LETTRAGE DU COMPTE";
    out.heading = heading->heading + " – au " + store::trim(date);
    out.shown = true;
    return out;
}

void printThirdPartyReport(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                           const ThirdPartyReport& report, const std::vector<ui::GridColumn>& columns) {
    printing::GridPage page;
    page.title = report.title;
    page.period = report.heading;
    // Titles, widths and amount flags are copied column by column, so `columns` must match the
    // report's cells in order.
    for (const ui::GridColumn& c : columns) {
        page.titles.push_back(c.title.toStdString());
        page.widths.push_back(c.width);
        page.amounts.push_back(c.amount);
    }
    page.rows = report.rows;
    // Reports with no recipient, such as the aged balance, keep the full on-screen heading on
    // paper.
    if (!report.recipient.empty()) {
        page.period = report.printedHeading;
        page.recipient = report.recipient;
    }
    printing::printGridPage(dialogs, letterhead, page);
}

} // namespace reports
