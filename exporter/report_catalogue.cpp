#include "exporter/report_catalogue.h"

#include "reports/auxiliary_journal_ops.h"
#include "reports/centralised_journal_ops.h"
#include "reports/report_exports.h"
#include "statements/statement_exports.h"
#include "statements/statement_layout.h"
#include "statements/statement_ops.h"
#include "statements/statement_print.h"

#include <algorithm>

namespace exporter {

namespace {

// The grid's columns as the tab sets them.
ExportTable tableOf(const std::vector<ui::GridColumn>& columns) {
    ExportTable table;
    for (const ui::GridColumn& c : columns) {
        table.titles.push_back(c.title.toStdString());
        table.widths.push_back(c.width);
    }
    return table;
}

// A journal tab: its rows, then its four total labels as rows; its own print for the PDF.
using JournalShow = reports::JournalDisplay (*)(store::Db&, ui::Dialogs&, const std::string&,
                                                const std::string&, const std::string&);
using JournalPrintFn = void (*)(ui::Dialogs&, const QImage&, const reports::JournalPrint&);

std::optional<ExportTable> journal(store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request,
                                   JournalShow show, JournalPrintFn print,
                                   const std::vector<ui::GridColumn>& columns) {
    reports::JournalDisplay d = show(db, dialogs, request.journal, request.start, request.end);
    if (d.totals.debit.empty()) return std::nullopt; // a refused period leaves every label empty
    ExportTable table = tableOf(columns);
    table.rows = d.rows;
    for (ui::GridRow& row : reports::journalTotalRows(d.totals, columns.size()))
        table.rows.push_back(std::move(row));
    const std::string title = request.journal.empty()
                                  ? std::string()
                                  : reports::journalTitle(db, request.journal).value_or(std::string());
    table.print = [rows = d.rows, totals = d.totals, title, request, print](ui::Dialogs& pdf) {
        print(pdf, request.letterhead, {rows, totals, title, request.start, request.end});
    };
    return table;
}

ReportEntry auxiliaryJournal() {
    return {"journal-auxiliaire", "journal auxiliaire (--journal pour un seul journal)",
            [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
                return journal(db, dialogs, request, reports::showAuxiliaryJournal,
                               reports::printAuxiliaryJournal, reports::auxiliaryJournalColumns());
            }};
}

ReportEntry centralisedJournal() {
    return {
        "journal-centralise", "journal centralisé d'un journal (--journal CODE)",
        [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) -> std::optional<ExportTable> {
            // Without a journal the tab lists nothing: not worth a file.
            if (request.journal.empty()) {
                dialogs.message("Erreur", "Le journal centralisé demande un journal : --journal CODE ");
                return std::nullopt;
            }
            return journal(db, dialogs, request, reports::showCentralisedJournal,
                           reports::printCentralisedJournal, reports::centralisedJournalColumns());
        }};
}

// A report whose operation this build does not hold yet.
ReportEntry missing(std::string name, std::string description) {
    ReportEntry entry{name, std::move(description), {}};
    entry.run = [name](store::Db&, ui::Dialogs& dialogs, const ExportRequest&) -> std::optional<ExportTable> {
        dialogs.message("Erreur", "Rapport indisponible dans cette version : " + name + " ");
        return std::nullopt;
    };
    return entry;
}

// A computed statement: its tab's display action; the whole exercise whatever the dates.
ReportEntry statement(const statements::StatementExport& e) {
    const int tab = e.tab;
    return {e.name, e.description,
            [tab](store::Db& db, ui::Dialogs&, const ExportRequest& request) -> std::optional<ExportTable> {
                statements::Workspace workspace;
                statements::StatementView view = statements::displayActionOf(tab)(workspace, db, {});
                const statements::TabLayout& layout = statements::statementTabs()[std::size_t(tab)];
                ExportTable table;
                for (const statements::ColumnTitle& c : layout.columns) {
                    table.titles.push_back(c.title);
                    table.widths.push_back(c.width);
                }
                table.title = layout.title;
                table.period = "Exercice " + request.exercise;
                table.rows = view.rows;
                std::vector<bool> amounts(layout.columns.size());
                for (int c : view.rightAligned)
                    if (c >= 0 && c < int(amounts.size())) amounts[std::size_t(c)] = true;
                table.print = [&layout, request, amounts, rows = view.rows](ui::Dialogs& pdf) {
                    statements::printStatement(
                        pdf, request.letterhead,
                        {layout.title, request.dossier, request.exercise, layout.columns, amounts, rows});
                };
                return table;
            }};
}

} // namespace

const std::vector<ReportEntry>& reportCatalogue() {
    static const std::vector<ReportEntry> catalogue = {
        auxiliaryJournal(),
        centralisedJournal(),
        missing("grand-livre", "grand livre (comptes mouvementés de la période)"),
        missing("balance", "balance générale"),
        missing("balance-classe", "balance par classe"),
    };
    static const std::vector<ReportEntry> all = [] {
        std::vector<ReportEntry> entries = catalogue;
        for (const statements::StatementExport& e : statements::statementExports())
            entries.push_back(statement(e));
        return entries;
    }();
    return all;
}

const ReportEntry* findReport(const std::string& name) {
    for (const ReportEntry& entry : reportCatalogue())
        if (entry.name == name) return &entry;
    return nullptr;
}

} // namespace exporter
