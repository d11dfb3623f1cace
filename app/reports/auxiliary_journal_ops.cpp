#include "reports/auxiliary_journal_ops.h"

#include "print/print_page.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

#include <set>

namespace reports {

using namespace printing;

namespace {

ui::GridRow subTotalRow(std::int64_t debit, std::int64_t credit) {
    ui::GridRow row({"", "", "", "", "", "", kSubTotalLabel, store::formatCentimes(debit),
                     store::formatCentimes(credit)});
    for (int c = 0; c <= 8; ++c)
        row.cellColours.push_back({c, std::nullopt, c <= 5 ? kSubTotalCodeColour : kSubTotalAmountColour});
    return row;
}

// The index SQLite reads a statement's rows through, as its plan names it ("" when none).
std::string indexOf(store::Db& db, int conn, const std::string& sql, const store::Params& params) {
    std::string index;
    if (db.query(conn, "explain query plan " + sql, params))
        while (db.next(conn)) {
            const std::string detail = db.text(conn, 3);
            const std::size_t at = detail.find("INDEX ");
            if (index.empty() && at != std::string::npos)
                index = detail.substr(at + 6, detail.find(' ', at + 6) - at - 6);
        }
    return index;
}

// Gives the journal's rows to `sink` as they are read; the period's totals at the end.
JournalTotals auxiliaryJournal(store::Db& db, const std::string& filter, const std::string& a,
                               const std::string& b, const ui::RowSink& sink) {
    std::string journal;
    store::Sum journalDebit, journalCredit, periodDebit, periodCredit;
    int counter = 0;
    std::size_t rows = 0; // given to the sink so far
    bool subTotals = false;
    // The lines come through an index: what it gives is checked against the table (once per state of
    // the books), and a journal that comes back after another means lines out of their order.
    TableCheck check(db, "journal " + a + " " + b);
    const bool digest = check.needed();
    LinesDigest read;
    std::set<std::string> ended;
    std::string previous;
    std::int64_t seen = 0;
    bool outOfOrder = false;
    const std::uint64_t failures = db.failures();
    // A legal journal in date order: journal, then the date (datenum: the text dd/mm/yyyy would put
    // 01/03 before 02/02), then the folio so that the lines of two folios of one day never interleave,
    // then the line.
    // Through the ledger's covering index when the books have it: the lines then come from a copy of the
    // table's that the check compares with the table itself, so that a line damaged in either is seen.
    const bool covering = db.scalar(store::kEntries, "select count(*) from sqlite_master where type='index' "
                                                     "and name='fimp_ledger'") > 0;
    const std::string lines = std::string("select ") + kShownLineColumns + " from fimp" +
                              (covering ? " indexed by fimp_ledger" : "") +
                              " where datenum>=? and datenum<=? order by jl,datenum,folio,ligne";
    db.query(store::kEntries, lines, {a, b});
    while (db.next(store::kEntries)) {
        if (digest) addShownLine(db, store::kEntries, read);
        const std::string jl = db.text(store::kEntries, 2);
        if (seen++ > 0 && jl != previous) {
            ended.insert(previous);
            outOfOrder = outOfOrder || ended.count(jl) > 0;
        }
        previous = jl;
        if (!filter.empty() && filter != jl) continue;
        const std::int64_t debit = db.integer(store::kEntries, 6);
        const std::int64_t credit = db.integer(store::kEntries, 7);
        if (journal.empty()) journal = jl;
        if (filter.empty()) {
            if (journal == jl) {
                journalDebit += debit;
                journalCredit += credit;
            } else {
                // A new journal begins: close the one just ended. The next line numbers on from the
                // sub-total row's position.
                sink(subTotalRow(journalDebit, journalCredit));
                counter = int(rows++);
                journalDebit = {};
                journalCredit = {};
                journalDebit += debit;
                journalCredit += credit;
                journal = jl;
                subTotals = true;
            }
        }
        periodDebit += debit;
        periodCredit += credit;
        ++counter;
        sink(ui::GridRow({db.text(store::kEntries, 0), db.text(store::kEntries, 1), jl,
                          db.text(store::kEntries, 3), std::to_string(counter), db.text(store::kEntries, 5),
                          db.text(store::kEntries, 4), store::formatCentimes(debit),
                          store::formatCentimes(credit)}));
        ++rows;
    }
    if (db.failures() == failures) {
        const std::int64_t start = std::stoll(a), end = std::stoll(b);
        const auto index = [&] { return indexOf(db, store::kEntries, lines, {a, b}); };
        if (check.agrees([&] { return journalDiffersFromTable(db, start, end, read, index()); }) && outOfOrder) {
            db.releaseReads();
            db.fail(entriesIndexDamagedText(index()));
        }
    }
    if (subTotals) sink(subTotalRow(journalDebit, journalCredit));
    return journalTotals(periodDebit, periodCredit);
}

} // namespace

JournalDisplay showAuxiliaryJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& filter,
                                    const Period& period) {
    JournalDisplay out;
    if (!checkReportPeriod(dialogs, period)) return out;
    const std::string a = std::to_string(store::dateToDatenum(period.start));
    const std::string b = std::to_string(store::dateToDatenum(period.end));
    // A read that breaks off, or a total too large, shows nothing rather than part of the journal.
    return store::allOrNothing<JournalDisplay>(db, [&] {
        JournalDisplay whole;
        whole.totals = auxiliaryJournal(db, filter, a, b,
                                        [&whole](const ui::GridRow& row) { whole.rows.push_back(row); });
        return whole;
    });
}

std::optional<JournalTotals> listAuxiliaryJournal(store::Db& db, ui::Dialogs& dialogs,
                                                  const std::string& filter, const Period& period,
                                                  const ui::RowSink& sink) {
    if (!checkReportPeriod(dialogs, period)) return std::nullopt;
    const std::string a = std::to_string(store::dateToDatenum(period.start));
    const std::string b = std::to_string(store::dateToDatenum(period.end));
    // A failure gives empty totals (the store told it); the rows already given stand, and the caller
    // that wrote them says the export failed.
    return store::allOrNothing<JournalTotals>(db, [&] { return auxiliaryJournal(db, filter, a, b, sink); });
}

namespace {

const std::vector<double> kColumnsCm{1.2, 2.5, 4.3, 5.5, 7, 14, 17, 20};

void drawAuxiliaryHeader(PrintJob& job, const JournalPrint& print) {
    PageCursor& at = job.cursor;
    job.beginPageHeader(kColumnsCm, 1.2, "JOURNAL AUXILIAIRE ");
    int periodY = job.pageY(4.0);
    if (!print.journalTitle.empty()) {
        periodY = job.pageY(5.4);
        job.drawText(job.pageX(1.2), periodY, "JOURNAL : " + print.journalTitle);
    }
    job.drawText(job.pageX(13.5), periodY, "Période du: " + print.start + " au " + print.end);
    at.y = periodY + job.pageY(1.5);
    job.drawHeadingBand(at.columns.front(), at.columns.back(), job.fonts().heading,
                        {{job.pageX(1.4), "Folio"},
                         {job.pageX(3.1), "Date"},
                         {job.pageX(4.6), "JL"},
                         {job.pageX(5.7), "N.Cpte"},
                         {job.pageX(9.0), "Libellé de l'opération"},
                         {job.pageX(14.9), "Débit"},
                         {job.pageX(17.8), "Crédit"}});
}

void drawAuxiliaryRow(PrintJob& job, const ui::GridRow& row) {
    const std::vector<int>& c = job.cursor.columns;
    const int y = job.cursor.y;
    if (row.cell(0).empty()) { // sub-total row: on a grey band, without its line number
        job.fillRect(c[4], y - job.pageY(0.25), c[7] - c[4], job.pageY(0.7), kBandFill);
        job.drawText(c[4] + job.pageX(0.1), y, "     " + row.cell(6), kInk, kBandFill);
        job.drawAmountRight(row.cell(7), c[6], kAmountMargin, kInk, kBandFill);
        job.drawAmountRight(row.cell(8), c[7], kAmountMargin, kInk, kBandFill);
        return;
    }
    job.drawText(c[0] + job.pageX(0.2), y, row.cell(0));
    job.drawText(c[1] + job.pageX(0.1), y, row.cell(1));
    job.drawText(c[2] + job.pageX(0.1), y, row.cell(2));
    job.drawText(c[3] + job.pageX(0.2), y, row.cell(5));
    job.drawText(c[4] + job.pageX(0.2), y, row.cell(6));
    job.drawAmountRight(row.cell(7), c[6], kAmountMargin);
    job.drawAmountRight(row.cell(8), c[7], kAmountMargin);
}

} // namespace

void printAuxiliaryJournal(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                           const JournalPrint& print) {
    printing::printPages(dialogs, print.rows.size(), letterhead, [&](PrintJob& job) {
        AuxiliaryJournalPages pages(job, print.journalTitle, print.start, print.end);
        for (const ui::GridRow& row : print.rows)
            pages.add(row);
        pages.finish(print.totals);
    });
}

AuxiliaryJournalPages::AuxiliaryJournalPages(PrintJob& job, std::string journalTitle, std::string start,
                                             std::string end)
    : job_(job), print_{noRows_, {}, std::move(journalTitle), std::move(start), std::move(end)} {
    job_.cursor.linesOnPage = 0;
    header();
}

void AuxiliaryJournalPages::header() {
    drawAuxiliaryHeader(job_, print_);
    job_.selectFont(job_.fonts().row);
}

// As drawRows does: a full page is closed only when another row comes, so the totals fit under the last.
void AuxiliaryJournalPages::add(const ui::GridRow& row) {
    PageCursor& at = job_.cursor;
    if (pageBreakDue_) {
        job_.ruleTable(at.columns, at.y);
        job_.newPage();
        header();
        at.linesOnPage = 0;
    }
    drawAuxiliaryRow(job_, row);
    at.y += job_.pageY(0.6);
    ++at.linesOnPage;
    pageBreakDue_ = at.y >= job_.pageY(24.0);
}

void AuxiliaryJournalPages::finish(const JournalTotals& totals) {
    PageCursor& at = job_.cursor;
    drawJournalTotals(job_, totals, 4, at.columns[4] + job_.pageX(3.0));
    job_.drawFooterBar(at.columns.front(), at.columns.back() - at.columns.front());
    job_.endPrintJob();
}

} // namespace reports
