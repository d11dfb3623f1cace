#include "exporter/report_catalogue.h"

#include "print/grid_page.h"
#include "reports/auxiliary_journal_ops.h"
#include "reports/centralised_journal_ops.h"
#include "reports/class_balance_ops.h"
#include "reports/journal_ops.h"
#include "reports/ledger_ops.h"
#include "reports/report_exports.h"
#include "reports/trial_balance_ops.h"
#include "statements/statement_exports.h"
#include "statements/statement_layout.h"
#include "statements/statement_ops.h"
#include "statements/statement_print.h"
#include "store/integrity.h"
#include "store/trail.h"

#include <algorithm>

namespace exporter {

namespace {

// The grid's columns as the tab sets them.
ExportTable tableOf(const std::vector<ui::GridColumn>& columns) {
    ExportTable table;
    for (const ui::GridColumn& c : columns)
        table.titles.push_back(c.title.toStdString());
    return table;
}

// A journal tab: its rows, then its four total labels as rows; its own print for the PDF.
using JournalShow = reports::JournalDisplay (*)(store::Db&, ui::Dialogs&, const std::string&,
                                                const std::string&, const std::string&);
using JournalPrintFn = void (*)(ui::Dialogs&, const printing::Letterhead&, const reports::JournalPrint&);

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

// A table that the ledger and the balances fill from their display.
ExportTable tableOf(const std::vector<ui::GridColumn>& columns, const ui::GridRows& rows,
                    const ui::GridRows& totals) {
    ExportTable table = tableOf(columns);
    table.rows = rows;
    table.rows.insert(table.rows.end(), totals.begin(), totals.end());
    return table;
}

// Only the accounts with lines in the period, as the tab shows at first.
ReportEntry generalLedger() {
    return {
        "grand-livre", "grand livre (comptes mouvementés de la période)",
        [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) -> std::optional<ExportTable> {
            reports::LedgerDisplay d = reports::showGeneralLedger(
                db, dialogs, {request.firstAccount, request.lastAccount, request.start, request.end, true});
            if (!d.shown) return std::nullopt;
            ExportTable table =
                tableOf(reports::ledgerColumns(), d.rows, reports::ledgerTotalRows(d.summary));
            table.print = [&db, request, rows = d.rows](ui::Dialogs& pdf) {
                if (!reports::computeBroughtForward(db, rows, request.start)) return;
                reports::printGeneralLedger(db, pdf, request.letterhead, {rows, request.start, request.end});
            };
            return table;
        }};
}

ReportEntry trialBalance() {
    return {
        "balance", "balance générale (--compte-debut, --compte-fin)",
        [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) -> std::optional<ExportTable> {
            reports::BalanceDisplay d = reports::showTrialBalance(
                db, dialogs, {request.firstAccount, request.lastAccount, request.start, request.end});
            if (!d.shown) return std::nullopt;
            ExportTable table =
                tableOf(reports::trialBalanceColumns(), d.rows, {reports::balanceTotalRow(d.totals, 2)});
            table.print = [request, d](ui::Dialogs& pdf) {
                reports::printTrialBalance(pdf, request.letterhead,
                                           {d.rows, d.totals, request.start, request.end});
            };
            return table;
        }};
}

ReportEntry classBalance() {
    return {
        "balance-classe", "balance par classe",
        [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) -> std::optional<ExportTable> {
            reports::BalanceDisplay d = reports::showClassBalance(db, dialogs, {request.start, request.end});
            if (!d.shown) return std::nullopt;
            ExportTable table =
                tableOf(reports::classBalanceColumns(), d.rows, {reports::balanceTotalRow(d.totals, 1)});
            table.print = [request, d](ui::Dialogs& pdf) {
                reports::printClassBalance(pdf, request.letterhead,
                                           {d.rows, d.totals, request.start, request.end});
            };
            return table;
        }};
}

// A computed statement: its tab's "Afficher" with the dates given (the balance sheet's closing date
// is --au); its warnings go with the table, they do not refuse it.
ReportEntry statement(const statements::StatementExport& e) {
    const int tab = e.tab;
    return {e.name, e.description,
            [tab](store::Db& db, ui::Dialogs& dialogs,
                  const ExportRequest& request) -> std::optional<ExportTable> {
                statements::Workspace workspace;
                std::optional<statements::StatementView> view = statements::displayStatement(
                    tab, workspace, db, dialogs, request.exercise, request.start, request.end);
                if (!view) return std::nullopt;
                const statements::TabLayout& layout = statements::statementTabs()[std::size_t(tab)];
                ExportTable table;
                for (const statements::ColumnTitle& c : layout.columns)
                    table.titles.push_back(c.title);
                table.rows = view->rows;
                table.warning = view->warning;
                std::vector<bool> amounts(layout.columns.size());
                for (int c : view->rightAligned)
                    if (c >= 0 && c < int(amounts.size())) amounts[std::size_t(c)] = true;
                table.print = [&layout, request, amounts, rows = view->rows](ui::Dialogs& pdf) {
                    statements::printStatement(pdf, request.letterhead,
                                               {layout.title, request.dossier, request.exercise,
                                                layout.columns, amounts, rows, request.end});
                };
                return table;
            }};
}

// A table without a tab of its own: its PDF is the page every such grid gets.
void printAsGridPage(ExportTable& table, const ExportRequest& request, const std::string& title,
                     std::vector<int> widths) {
    table.print = [title, widths, request, titles = table.titles, rows = table.rows](ui::Dialogs& pdf) {
        printing::printGridPage(pdf, request.letterhead,
                                {title, "Exercice " + request.exercise, titles, widths, rows});
    };
}

ReportEntry integrityCheck() {
    return {"controle-integrite", "contrôle d'intégrité : la piste d'audit rejouée contre les écritures",
            [](store::Db& db, ui::Dialogs&, const ExportRequest& request) -> std::optional<ExportTable> {
                const store::IntegrityReport report = store::checkIntegrity(db);
                ExportTable table;
                table.titles = {"Contrôle d'intégrité"};
                for (const std::string& line : store::splitItems(store::integrityReportText(report)))
                    table.rows.push_back(ui::GridRow({line}));
                table.broken = !report.intact();
                printAsGridPage(table, request, "CONTROLE D'INTEGRITE", {1});
                return table;
            }};
}

ReportEntry auditTrail() {
    return {"piste-audit", "piste d'audit : chaque modification, avec son empreinte SHA-256",
            [](store::Db& db, ui::Dialogs&, const ExportRequest& request) -> std::optional<ExportTable> {
                ExportTable table;
                table.titles = {"N°", "Date et heure", "Opération", "Avant", "Après", "Empreinte"};
                if (db.query(store::kEntries, std::string("select seq,horodatage,operation,avant,apres,"
                                                          "empreinte from ") +
                                                  store::kTrailTable + " order by seq"))
                    while (db.next(store::kEntries)) {
                        std::vector<std::string> cells;
                        for (int c = 0; c < 6; ++c)
                            cells.push_back(db.text(store::kEntries, c));
                        table.rows.push_back(ui::GridRow(std::move(cells)));
                    }
                db.query(store::kEntries, "select 1 where 0");
                printAsGridPage(table, request, "PISTE D'AUDIT", {40, 110, 110, 250, 250, 120});
                return table;
            }};
}

} // namespace

const std::vector<ReportEntry>& reportCatalogue() {
    static const std::vector<ReportEntry> catalogue = {
        auxiliaryJournal(), centralisedJournal(), generalLedger(), trialBalance(), classBalance(),
    };
    static const std::vector<ReportEntry> all = [] {
        std::vector<ReportEntry> entries = catalogue;
        for (const statements::StatementExport& e : statements::statementExports())
            entries.push_back(statement(e));
        entries.push_back(integrityCheck());
        entries.push_back(auditTrail());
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
