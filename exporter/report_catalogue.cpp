/*
 * Builds the list of exports the command can run. Each entry pairs a name and a description with
 * its spreadsheet columns and two callbacks: one streams the report's rows into a sink for CSV or
 * XLSX, the other draws the same report through the `pdf` dialogs object. Most entries call the
 * program's own display functions with the request's exercise, dates, accounts or journal, so a
 * refusal is told through the same `dialogs` the windows use. Several PDF callbacks record
 * `db.failures()` before reading and draw only if the count has not moved. `reportCatalogue`
 * builds the list once, and `findReport` looks entries up in it by name.
 */
#include "exporter/report_catalogue.h"

#include "bank/reconciliation_report.h"
#include "bank/statement_ops.h"
#include "declarations/client_list_ops.h"
#include "declarations/g50_ops.h"
#include "declarations/liasse_ops.h"
#include "declarations/liasse_print.h"
#include "declarations/list_print.h"
#include "declarations/supplier_list_ops.h"
#include "print/grid_page.h"
#include "print/print_page.h"
#include "reports/auxiliary_journal_ops.h"
#include "reports/centralised_journal_ops.h"
#include "reports/class_balance_ops.h"
#include "reports/journal_ops.h"
#include "reports/ledger_ops.h"
#include "reports/report_exports.h"
#include "reports/third_party_reports.h"
#include "reports/trial_balance_ops.h"
#include "statements/statement_exports.h"
#include "statements/statement_layout.h"
#include "statements/statement_ops.h"
#include "statements/statement_print.h"
#include "store/amounts.h"
#include "store/dates.h"
#include "store/integrity.h"
#include "store/trail.h"

#include <algorithm>

namespace exporter {

namespace {

// Converts grid columns to CSV columns using the file title and the amount flag; the date flag is
// left at its default here and set for every entry at the end of `reportCatalogue`.
std::vector<ui::CsvColumn> titlesOf(const std::vector<ui::GridColumn>& columns) {
    std::vector<ui::CsvColumn> out;
    for (const ui::GridColumn& c : columns)
        out.push_back({ui::fileTitle(c).toStdString(), c.amount});
    return out;
}

// Forwards an already built set of rows to the sink, in order. It is used for whole grids and for
// totals rows written after streamed lines.
void give(const ui::GridRows& rows, const ui::RowSink& sink) {
    for (const ui::GridRow& row : rows)
        sink(row);
}

// Packs the exercise with `--du`/`--au` as given, without checking them; the callers' own calls
// validate the period.
reports::Period periodOf(const ExportRequest& request) {
    return {request.exercise, request.start, request.end};
}

// Gives an empty title both when no `--journal` was given and when `journalTitle` finds nothing,
// so the page heading is blank rather than the export failing.
std::string journalTitleOf(store::Db& db, const ExportRequest& request) {
    return request.journal.empty() ? std::string()
                                   : reports::journalTitle(db, request.journal).value_or(std::string());
}

// The column count is captured as `size` so that `journalTotalRows` builds totals rows as wide as
// the grid.
ReportEntry auxiliaryJournal() {
    const std::vector<ui::GridColumn> columns = reports::auxiliaryJournalColumns();
    return {"journal-auxiliaire", "journal auxiliaire (--journal pour un seul journal)", titlesOf(columns),
            [size = columns.size()](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request,
                                    const ui::RowSink& sink) {
                // The journal lines go straight to the sink while they are read. The totals come
                // back only when the listing went through, and an empty optional ends the export
                // with nothing more written.
                auto totals =
                    reports::listAuxiliaryJournal(db, dialogs, request.journal, periodOf(request), sink);
                if (totals) give(reports::journalTotalRows(*totals, size), sink);
                return Shown{totals.has_value()};
            },
            [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
                // The period is checked before any page is drawn, with the window's box. A first reading
                // counts the rows (none: nothing to print) and gives the totals; the pages read them again.
                if (!reports::checkReportPeriod(dialogs, periodOf(request))) return Shown{};
                std::size_t count = 0;
                // Both passes share this reader, so the count and the pages see the same journal
                // and period. The rows are read from the database twice rather than kept in
                // memory.
                const auto read = [&](const ui::RowSink& sink) {
                    return reports::listAuxiliaryJournal(db, dialogs, request.journal, periodOf(request),
                                                         sink);
                };
                const auto totals = read([&count](const ui::GridRow&) { ++count; });
                if (!totals) return Shown{};
                const std::string title = journalTitleOf(db, request);
                // `printPages` is given the row count from the first pass. Inside its callback the
                // pages are fed row by row from the second reading, then closed with the totals of
                // the first pass.
                printing::printPages(pdf, count, request.letterhead, [&](printing::PrintJob& job) {
                    reports::AuxiliaryJournalPages pages(job, title, request.start, request.end);
                    read([&pages](const ui::GridRow& row) { pages.add(row); });
                    pages.finish(*totals);
                });
                return Shown{true};
            }};
}

// `show` is shared by both callbacks, so the CSV and the PDF are refused for the same reasons.
ReportEntry centralisedJournal() {
    const std::vector<ui::GridColumn> columns = reports::centralisedJournalColumns();
    // Without a journal the tab lists nothing: not worth a file.
    const auto show = [](store::Db& db, ui::Dialogs& dialogs,
                         const ExportRequest& request) -> std::optional<reports::JournalDisplay> {
        // Without `--journal` the error goes through `dialogs`, and the empty result makes either
        // callback return an empty `Shown`.
        if (request.journal.empty()) {
            dialogs.message("Erreur", "Le journal centralisé demande un journal : --journal CODE ");
            return std::nullopt;
        }
        reports::JournalDisplay d =
            reports::showCentralisedJournal(db, dialogs, request.journal, periodOf(request));
        if (d.totals.debit.empty()) return std::nullopt; // a refused period leaves every label empty
        return d;
    };
    return {"journal-centralise", "journal centralisé d'un journal (--journal CODE)", titlesOf(columns),
            [show, size = columns.size()](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request,
                                          const ui::RowSink& sink) {
                auto d = show(db, dialogs, request);
                if (!d) return Shown{};
                // The rows are written first, then the totals rows, padded to the grid's column
                // count.
                give(d->rows, sink);
                give(reports::journalTotalRows(d->totals, size), sink);
                return Shown{true};
            },
            [show](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
                auto d = show(db, dialogs, request);
                if (!d) return Shown{};
                // The print reuses the rows and totals already built by `show`; nothing is read a
                // second time.
                reports::printCentralisedJournal(
                    pdf, request.letterhead,
                    {d->rows, d->totals, journalTitleOf(db, request), request.start, request.end});
                return Shown{true};
            }};
}

// The last field is true unless `--tous-les-comptes` was given, which keeps the listing to
// accounts with movements.
reports::LedgerRequest ledgerRequest(const ExportRequest& request) {
    return {request.exercise, request.firstAccount, request.lastAccount,
            request.start,    request.end,          !request.allAccounts};
}

// The accounts with lines or a balance, as the tab shows at first; every account with --tous-les-comptes.
ReportEntry generalLedger() {
    return {"grand-livre", "grand livre (comptes mouvementés, --tous-les-comptes pour tous)",
            titlesOf(reports::ledgerColumns()),
            [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, const ui::RowSink& sink) {
                reports::LedgerDisplay d =
                    reports::listGeneralLedger(db, dialogs, ledgerRequest(request), sink);
                // Totals rows are written from the summary only after a listing that was shown.
                if (d.shown) give(reports::ledgerTotalRows(d.summary), sink);
                return Shown{d.shown};
            },
            [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
                // The print reads its lines from fglprint; of the grid it needs only the account header
                // rows (their titles and whether there is anything to print).
                const std::uint64_t failures = db.failures();
                ui::GridRows headers;
                reports::LedgerDisplay d = reports::listGeneralLedger(
                    db, dialogs, ledgerRequest(request), [&](const ui::GridRow& row) {
                        // Only the rows for which `ledgerHeaderAccount` returns a non-empty
                        // account are kept; the ledger lines themselves are dropped here.
                        if (!reports::ledgerHeaderAccount(row).empty()) headers.push_back(row);
                    });
                // A display that failed (told) is not printed, nor a ledger without its lines or its
                // brought-forward rows.
                if (d.shown && db.failures() == failures &&
                    reports::refillLedgerPrint(db, ledgerRequest(request)) &&
                    reports::computeBroughtForward(db, headers, request.start))
                    reports::printGeneralLedger(db, pdf, request.letterhead,
                                                {headers, request.start, request.end});
                // The chain above stops at its first false condition. `refillLedgerPrint` runs
                // only after a clean listing, `computeBroughtForward` only after the refill
                // succeeded, and the print only when all of them held. The value returned reflects
                // the listing alone.
                return Shown{d.shown};
            }};
}

// A balance tab: its rows, its totals row (amounts from column `firstAmount`), its own print.
using BalanceShow = std::function<reports::BalanceDisplay(store::Db&, ui::Dialogs&, const ExportRequest&)>;
using BalancePrint = void (*)(ui::Dialogs&, const printing::Letterhead&, const reports::BalancePrint&);

// Shared builder for the trial balance and the class balance. `firstAmount` is the column where
// `balanceTotalRow` places the totals: 2 for the trial balance, 1 for the class balance.
ReportEntry balance(std::string name, std::string description, const std::vector<ui::GridColumn>& columns,
                    BalanceShow show, std::size_t firstAmount, BalancePrint print) {
    return {
        std::move(name), std::move(description), titlesOf(columns),
        [show, firstAmount](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request,
                            const ui::RowSink& sink) {
            reports::BalanceDisplay d = show(db, dialogs, request);
            if (!d.shown) return Shown{};
            give(d.rows, sink);
            // A single totals row, built from `d.totals`, follows the rows.
            sink(reports::balanceTotalRow(d.totals, firstAmount));
            return Shown{true};
        },
        [show, print](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
            // Records the failure count so the print can be skipped when the display logged a
            // failure. The result is still `Shown{true}` once the display was shown.
            const std::uint64_t failures = db.failures();
            reports::BalanceDisplay d = show(db, dialogs, request);
            if (!d.shown) return Shown{};
            if (db.failures() == failures)
                print(pdf, request.letterhead, {d.rows, d.totals, request.start, request.end});
            return Shown{true};
        }};
}

// The fields go in the order exercise, first account, last account, start, end: `--compte-debut`
// and `--compte-fin` limit the accounts.
ReportEntry trialBalance() {
    return balance(
        "balance", "balance générale (--compte-debut, --compte-fin)", reports::trialBalanceColumns(),
        [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
            return reports::showTrialBalance(
                db, dialogs,
                {request.exercise, request.firstAccount, request.lastAccount, request.start, request.end});
        },
        2, reports::printTrialBalance);
}

// The class balance takes no account range, only the exercise and the dates.
ReportEntry classBalance() {
    return balance(
        "balance-classe", "balance par classe", reports::classBalanceColumns(),
        [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
            return reports::showClassBalance(db, dialogs, {request.exercise, request.start, request.end});
        },
        1, reports::printClassBalance);
}

// A computed statement: its tab's "Afficher" with the dates given (the balance sheet's closing date
// is --au); its warnings go with the export, they do not refuse it.
ReportEntry statement(const statements::StatementExport& e) {
    // `tab` indexes `statementTabs()` and is captured by value, so the entry stays valid after `e`
    // is gone.
    const int tab = e.tab;
    const statements::TabLayout& layout = statements::statementTabs()[std::size_t(tab)];
    std::vector<ui::CsvColumn> titles;
    for (const statements::ColumnTitle& c : layout.columns)
        titles.push_back({c.title, false});
    for (int c : statements::amountColumnsOf(tab))
        if (c >= 0 && c < int(titles.size())) titles[std::size_t(c)].amount = true;
    const auto show = [tab](store::Db& db, ui::Dialogs& dialogs,
                            const ExportRequest& request) -> std::optional<statements::StatementView> {
        // Each call starts from a freshly constructed `Workspace`, none kept between calls, so the
        // CSV and the PDF readings share no state.
        statements::Workspace workspace;
        return statements::displayStatement(tab, workspace, db, dialogs, request.exercise, request.start,
                                            request.end);
    };
    return {
        e.name, e.description, titles,
        [show](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, const ui::RowSink& sink) {
            auto view = show(db, dialogs, request);
            if (!view) return Shown{};
            give(view->rows, sink);
            // The statement's warning travels in `Shown` next to the rows; it does not make the
            // export fail.
            return Shown{true, view->warning};
        },
        [show, tab](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
            const std::uint64_t failures = db.failures();
            auto view = show(db, dialogs, request);
            if (!view) return Shown{};
            if (db.failures() == failures)
                statements::printStatement(
                    pdf, request.letterhead,
                    statements::tabPrint(tab, request.dossier, request.exercise, view->rows, request.end));
            return Shown{true, view->warning};
        }};
}

// A table without a tab of its own: its rows come from `rows` (which says whether the books were found
// broken); its PDF is the page every such grid gets.
using TableRows = std::function<bool(store::Db&, const ui::RowSink&)>;

// Builder for tables that have no tab of their own. `rows` returns whether the books were found
// broken, and `shown` turns that into a `Shown` that always counts as shown, even with no rows.
ReportEntry gridTable(std::string name, std::string description, std::vector<std::string> titles,
                      std::string title, std::vector<int> widths, TableRows rows) {
    const auto shown = [](bool broken) {
        Shown s{true};
        s.broken = broken;
        return s;
    };
    std::vector<ui::CsvColumn> columns; // texts only
    for (const std::string& t : titles)
        columns.push_back({t, false});
    return {std::move(name), std::move(description), columns,
            [rows, shown](store::Db& db, ui::Dialogs&, const ExportRequest&, const ui::RowSink& sink) {
                return shown(rows(db, sink));
            },
            [rows, shown, title, widths, titles](store::Db& db, ui::Dialogs&, const ExportRequest& request,
                                                 ui::Dialogs& pdf) {
                ui::GridRows all;
                // Every row is collected first, because `printGridPage` takes the whole page at
                // once.
                const bool broken = rows(db, [&all](const ui::GridRow& row) { all.push_back(row); });
                printing::printGridPage(pdf, request.letterhead,
                                        {title, "Exercice " + request.exercise, titles, widths, {}, all});
                return shown(broken);
            }};
}

// `full`: SQLite's full check of every file besides (slow on a big year).
ReportEntry integrityCheck(bool full) {
    // One text column with a width of 1. `full` chooses both the entry name and whether SQLite's
    // quick or full file check runs.
    return gridTable(
        full ? "controle-integrite-complet" : "controle-integrite",
        full ? "le même, avec la vérification complète des fichiers par SQLite (longue sur un gros exercice)"
             : "contrôle d'intégrité : la piste d'audit rejouée contre les écritures",
        {"Contrôle d'intégrité"}, "CONTRÔLE D'INTÉGRITÉ", {1},
        [full](store::Db& db, const ui::RowSink& sink) {
            const store::IntegrityReport report =
                store::checkIntegrity(db, full ? store::FileCheck::Full : store::FileCheck::Quick);
            // The report text is split into items, each written as a one-cell row.
            for (const std::string& line : store::splitItems(store::integrityReportText(report)))
                sink(ui::GridRow({line}));
            // Books that are not intact set `Shown.broken`; the rows are written either way.
            return !report.intact();
        });
}

ReportEntry auditTrail() {
    return gridTable(
        "piste-audit", "piste d'audit : chaque modification, avec son empreinte SHA-256",
        {"N°", "Date et heure", "Opération", "Avant", "Après", "Empreinte"}, "PISTE D'AUDIT",
        {40, 110, 110, 250, 250, 120}, [](store::Db& db, const ui::RowSink& sink) {
            // Records of either format, as text.
            store::forEachTrailRecord(db, {}, 1, [&](const store::TrailRecord& r) {
                // Each record becomes six text cells in the column order above. The callback
                // returns true for every record it receives.
                sink(ui::GridRow({std::to_string(r.seq), r.when, r.operation, r.before, r.after, r.hash}));
                return true;
            });
            // The audit-trail listing never marks the books as broken.
            return false;
        });
}

} // namespace

// The état de rapprochement of --compte at --au, as its tab shows and prints it.
ReportEntry bankReconciliation() {
    // The CSV columns take their title and amount flag from `reconciliationColumns()`, the same
    // list the print uses.
    std::vector<ui::CsvColumn> columns;
    for (const bank::ReconciliationColumn& c : bank::reconciliationColumns())
        columns.push_back({c.title, c.amount});
    return {"etat-rapprochement", "état de rapprochement bancaire (--compte, au --au)", columns,
            [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, const ui::RowSink& sink) {
                // The reconciliation is computed from the exercise, `--compte` and `--au`. An
                // empty result ends the export with nothing shown.
                const auto r =
                    bank::computeReconciliation(db, dialogs, request.exercise, request.account, request.end);
                if (!r) return Shown{};
                give(bank::reconciliationRows(*r), sink);
                return Shown{true};
            },
            [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
                const auto r =
                    bank::computeReconciliation(db, dialogs, request.exercise, request.account, request.end);
                if (!r) return Shown{};
                bank::printReconciliation(pdf, request.letterhead, *r);
                return Shown{true};
            }};
}

// --fichier read as « Banque › Relevés › Lire le fichier » shows it, for --compte: nothing is imported.
ReportEntry statementReading() {
    // The columns come from `previewColumns()`, the same list the page below uses for titles,
    // widths and amount flags.
    std::vector<ui::CsvColumn> columns;
    for (const bank::PreviewColumn& c : bank::previewColumns())
        columns.push_back({c.title, c.amount});
    auto rowsOf = [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
        // The form carries only the account, the CSV profile and the statement file; its five
        // remaining fields are left empty.
        bank::StatementForm form{request.account, request.profile, request.file, "", "", "", "", ""};
        return bank::statementReadingRows(db, dialogs, form);
    };
    return {
        "lecture-releve", "lecture d'un relevé bancaire (--fichier, --compte, [--profil]), sans import",
        columns,
        [rowsOf](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, const ui::RowSink& sink) {
            const auto rows = rowsOf(db, dialogs, request);
            if (!rows) return Shown{};
            give(*rows, sink);
            return Shown{true};
        },
        [rowsOf](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
            const auto rows = rowsOf(db, dialogs, request);
            if (!rows) return Shown{};
            // The page is built by hand. Its title is "LECTURE DU RELEVÉ " plus the `--fichier`
            // path as given, and its period line is "Compte " plus the account.
            printing::GridPage page;
            page.title = "LECTURE DU RELEVÉ " + request.file;
            page.period = "Compte " + request.account;
            for (const bank::PreviewColumn& c : bank::previewColumns()) {
                page.titles.push_back(c.title);
                page.widths.push_back(c.width);
                page.amounts.push_back(c.amount);
            }
            page.rows = *rows;
            printing::printGridPage(pdf, request.letterhead, page);
            return Shown{true};
        }};
}

namespace {

// The month or the quarter of a declaration as its tab's field takes it.
std::string declarationPeriodOf(const ExportRequest& request) {
    // `--trimestre` takes precedence whenever it is given, and `--mois` is passed on untrimmed. A
    // quarter is trimmed and prefixed with "T" unless it already starts with T or t: " 2/AAAA "
    // becomes "T2/AAAA", while "t2/AAAA" stays as it is.
    if (request.quarter.empty()) return request.month;
    const std::string quarter = store::trim(request.quarter);
    return quarter.starts_with("T") || quarter.starts_with("t") ? quarter : "T" + quarter;
}

// Copies the title and amount flag of declaration columns. The G50, supplier and client lists all
// describe their columns with this type.
std::vector<ui::CsvColumn> columnsOf(const std::vector<declarations::G50Column>& columns) {
    std::vector<ui::CsvColumn> out;
    for (const declarations::G50Column& c : columns)
        out.push_back({c.title, c.amount});
    return out;
}

} // namespace

// The G50 of --mois as « Déclarations › G50 » shows and prints it.
ReportEntry g50Declaration() {
    auto show = [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
        // The G50 takes `--mois` directly, without `declarationPeriodOf`, so `--trimestre` plays
        // no part here.
        return declarations::showG50(db, dialogs, request.exercise, request.month);
    };
    return {
        "g50", "déclaration mensuelle série G n° 50 (--mois MM/AAAA)", columnsOf(declarations::g50Columns()),
        [show](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, const ui::RowSink& sink) {
            const auto view = show(db, dialogs, request);
            if (!view) return Shown{};
            give(view->rows, sink);
            return Shown{true};
        },
        [show](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
            const auto view = show(db, dialogs, request);
            if (!view) return Shown{};
            // The period line is built from the G50 returned by `show` and its `filed` value.
            printing::printGridPage(
                pdf, request.letterhead,
                declarations::declarationPage(declarations::g50Title(),
                                              declarations::g50PeriodLine(view->g50, view->filed),
                                              declarations::g50Columns(), view->rows));
            return Shown{true};
        }};
}

// The état des fournisseurs of --mois or --trimestre as its tab shows and prints it.
ReportEntry supplierList() {
    auto show = [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
        // Both callbacks read the month or the quarter through `declarationPeriodOf`.
        return declarations::showSupplierList(db, dialogs, request.exercise, declarationPeriodOf(request));
    };
    return {
        "etat-fournisseurs",
        "état des fournisseurs (--mois MM/AAAA, ou --trimestre N/AAAA)",
        columnsOf(declarations::supplierListColumns()),
        [show](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, const ui::RowSink& sink) {
            const auto view = show(db, dialogs, request);
            if (!view) return Shown{};
            give(view->rows, sink);
            return Shown{true};
        },
        [show](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
            const auto view = show(db, dialogs, request);
            if (!view) return Shown{};
            printing::printGridPage(pdf, request.letterhead,
                                    declarations::declarationPage(declarations::supplierListTitle(),
                                                                  declarations::periodText(view->list.period),
                                                                  declarations::supplierListColumns(),
                                                                  view->rows));
            return Shown{true};
        },
        [](const ExportRequest& request) {
            // The third callback gives the period text from the request alone, without the
            // database. The period is parsed with the exercise name's leading integer as the year,
            // and an unparsable period gives an empty string.
            const auto period = declarations::periodOf(declarationPeriodOf(request),
                                                       int(store::leadingInteger(request.exercise)));
            return period ? declarations::periodText(*period) : std::string();
        }};
}

// The état clients (104) of the exercise.
ReportEntry clientList() {
    // The client list takes only the exercise: it has no period option, and its `show` does not
    // use `dialogs`.
    auto show = [](store::Db& db, const ExportRequest& request) {
        return declarations::showClientList(db, request.exercise);
    };
    return {"etat-clients",
            "état clients 104 (chiffre d'affaires et TVA facturée par client dans l'exercice)",
            columnsOf(declarations::clientListColumns()),
            [show](store::Db& db, ui::Dialogs&, const ExportRequest& request, const ui::RowSink& sink) {
                const auto view = show(db, request);
                if (!view) return Shown{};
                give(view->rows, sink);
                return Shown{true};
            },
            [show](store::Db& db, ui::Dialogs&, const ExportRequest& request, ui::Dialogs& pdf) {
                const auto view = show(db, request);
                if (!view) return Shown{};
                printing::printGridPage(
                    pdf, request.letterhead,
                    declarations::declarationPage(declarations::clientListTitle(),
                                                  declarations::clientListPeriodLine(view->list.year),
                                                  declarations::clientListColumns(), view->rows));
                return Shown{true};
            },
            [](const ExportRequest& request) {
                // The period line is built from the exercise name's leading integer alone.
                return declarations::clientListPeriodLine(int(store::leadingInteger(request.exercise)));
            }};
}

namespace {

// A report of clients and suppliers: its grid, or its pages under the letterhead.
using ThirdPartyShow =
    std::function<reports::ThirdPartyReport(store::Db&, ui::Dialogs&, const ExportRequest&)>;

// `columns` is captured by value, because the print needs the grid columns and not only their CSV
// titles.
ReportEntry thirdPartyReport(std::string name, std::string description, std::vector<ui::GridColumn> columns,
                             ThirdPartyShow show) {
    return {
        std::move(name), std::move(description), titlesOf(columns),
        [show](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, const ui::RowSink& sink) {
            const reports::ThirdPartyReport r = show(db, dialogs, request);
            // Rows are written only when the report was shown; its `shown` flag is returned either
            // way.
            if (r.shown) give(r.rows, sink);
            return Shown{r.shown};
        },
        [show, columns](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request, ui::Dialogs& pdf) {
            const reports::ThirdPartyReport r = show(db, dialogs, request);
            if (r.shown) reports::printThirdPartyReport(pdf, request.letterhead, r, columns);
            return Shown{r.shown};
        }};
}

std::vector<ReportEntry> thirdPartyReports() {
    // A factory that binds `show` to clients or suppliers. Both aged balances are taken at `--au`
    // and share `agedBalanceColumns()`.
    const auto aged = [](reports::ThirdParties who) {
        return [who](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
            return reports::agedBalanceReport(db, dialogs, who, request.end);
        };
    };
    return {
        thirdPartyReport("balance-agee-clients", "balance âgée des clients (au --au)",
                         reports::agedBalanceColumns(), aged(reports::ThirdParties::Clients)),
        thirdPartyReport("balance-agee-fournisseurs", "balance âgée des fournisseurs (au --au)",
                         reports::agedBalanceColumns(), aged(reports::ThirdParties::Suppliers)),
        thirdPartyReport("extrait-compte", "extrait de compte d'un tiers (--compte, --du, --au)",
                         reports::accountStatementColumns(),
                         [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
                             // The account statement takes `--compte` with the full period from
                             // `--du` to `--au`.
                             return reports::showAccountStatement(db, dialogs, request.account,
                                                                  periodOf(request));
                         }),
        thirdPartyReport("lettrage", "lignes et codes de lettrage d'un compte (--compte, au --au)",
                         reports::letteringReportColumns(),
                         [](store::Db& db, ui::Dialogs& dialogs, const ExportRequest& request) {
                             // Lettering takes `--compte`, the exercise and `--au`; the start date
                             // is not passed.
                             return reports::showLetteringReport(db, dialogs, request.account,
                                                                 request.exercise, request.end);
                         }),
    };
}

// A table of the liasse fiscale, over the whole exercise; its red lines go with the export as warnings.
std::string differencesOf(const declarations::LiasseTable& table) {
    // Joins the table's red lines with newlines, with no newline at the end. {"a","b"} gives
    // "a\nb", and a table with no differences gives an empty string, meaning no warning.
    std::string text;
    for (const std::string& d : table.differences)
        text += (text.empty() ? "" : "\n") + d;
    return text;
}

// Titles and amount flags are built as for statements: all text first, then the in-range
// `amountColumns` marked as amounts.
ReportEntry liasseTable(const declarations::LiasseTab& tab) {
    std::vector<ui::CsvColumn> titles;
    for (const statements::ColumnTitle& c : tab.columns)
        titles.push_back({c.title, false});
    for (int c : tab.amountColumns)
        if (c >= 0 && c < int(titles.size())) titles[std::size_t(c)].amount = true;
    const declarations::LiasseKey key = tab.key;
    return {declarations::liasseExportName(key), "liasse fiscale, tableau " + tab.number, titles,
            [key](store::Db& db, ui::Dialogs&, const ExportRequest&, const ui::RowSink& sink) {
                // `computeLiasse` takes only the database and computes every table of the liasse.
                // The table for `key` is then picked by `tabIndex`.
                const auto liasse = declarations::computeLiasse(db);
                if (!liasse) return Shown{};
                const declarations::LiasseTable& table =
                    liasse->tables[std::size_t(declarations::tabIndex(key))];
                give(table.rows, sink);
                // The table's red lines are returned as the warning and do not refuse the export.
                return Shown{true, differencesOf(table)};
            },
            [key](store::Db& db, ui::Dialogs&, const ExportRequest& request, ui::Dialogs& pdf) {
                const auto liasse = declarations::computeLiasse(db);
                if (!liasse) return Shown{};
                const declarations::LiasseTable& table =
                    liasse->tables[std::size_t(declarations::tabIndex(key))];
                declarations::printLiasseTable(pdf, request.letterhead, key, table.rows, request.dossier,
                                               request.exercise);
                return Shown{true, differencesOf(table)};
            }};
}

// The whole liasse: its PDF, every table in order; as a spreadsheet (CSV or XLSX), its control sheet: each
// table with its red lines, one a row.
ReportEntry wholeLiasse() {
    return {declarations::kWholeLiasseExport,
            "liasse fiscale entière (PDF), ou la liste de ses tableaux et de leurs écarts (CSV, XLSX)",
            {{"Tableau", false}, {"Titre", false}, {"Écart", false}},
            [](store::Db& db, ui::Dialogs&, const ExportRequest&, const ui::RowSink& sink) {
                // The spreadsheet is the control sheet: one row per red line, or one row with an
                // empty "Écart" cell when the table has none.
                const auto liasse = declarations::computeLiasse(db);
                if (!liasse) return Shown{};
                for (const declarations::LiasseTab& tab : declarations::liasseTabs()) {
                    // Tables that `printedInLiasse` excludes for the liasse's year are left out of
                    // the sheet.
                    if (!declarations::printedInLiasse(tab.key, liasse->year)) continue;
                    const auto& d = liasse->tables[std::size_t(declarations::tabIndex(tab.key))].differences;
                    if (d.empty()) sink(ui::GridRow({tab.number, tab.title, ""}));
                    for (const std::string& line : d)
                        sink(ui::GridRow({tab.number, tab.title, line}));
                }
                return Shown{true};
            },
            [](store::Db& db, ui::Dialogs&, const ExportRequest& request, ui::Dialogs& pdf) {
                const auto liasse = declarations::computeLiasse(db);
                if (!liasse) return Shown{};
                // The whole liasse is printed first; the warning is gathered afterwards.
                declarations::printLiasse(pdf, request.letterhead, *liasse, request.dossier,
                                          request.exercise);
                std::string warning;
                for (const declarations::LiasseTab& tab : declarations::liasseTabs()) {
                    const std::string d =
                        differencesOf(liasse->tables[std::size_t(declarations::tabIndex(tab.key))]);
                    // Every tab of `liasseTabs()` is checked here, with no `printedInLiasse`
                    // filter. Each table with differences adds its caption, " : " and its joined
                    // lines: caption "X" with lines "a" and "b" gives "X : a\nb".
                    if (!d.empty()) warning += (warning.empty() ? "" : "\n") + tab.caption + " : " + d;
                }
                return Shown{true, warning};
            }};
}

} // namespace

const std::vector<ReportEntry>& reportCatalogue() {
    // The journals and balances are built first, then copied at the head of the full list.
    static const std::vector<ReportEntry> catalogue = {
        auxiliaryJournal(), centralisedJournal(), generalLedger(), trialBalance(), classBalance(),
    };
    // The list is built once, on the first call, by this lambda. Its order is the search order of
    // `findReport`.
    static const std::vector<ReportEntry> all = [] {
        std::vector<ReportEntry> entries = catalogue;
        for (const statements::StatementExport& e : statements::statementExports())
            entries.push_back(statement(e));
        for (const declarations::LiasseTab& tab : declarations::liasseTabs())
            entries.push_back(liasseTable(tab));
        entries.push_back(wholeLiasse());
        entries.push_back(bankReconciliation());
        entries.push_back(statementReading());
        entries.push_back(g50Declaration());
        entries.push_back(supplierList());
        entries.push_back(clientList());
        for (ReportEntry& e : thirdPartyReports())
            entries.push_back(std::move(e));
        entries.push_back(integrityCheck(false));
        entries.push_back(integrityCheck(true));
        entries.push_back(auditTrail());
        // A workbook makes the dates of these columns dates.
        for (ReportEntry& e : entries)
            for (ui::CsvColumn& column : e.columns)
                column.date = ui::isDateTitle(column.title);
        // After the date flags are set, the vector is never modified again, so references and
        // pointers into it stay valid.
        return entries;
    }();
    return all;
}

// A linear search by exact name. With duplicate names the first entry wins, and an unknown name
// gives `nullptr`.
const ReportEntry* findReport(const std::string& name) {
    for (const ReportEntry& entry : reportCatalogue())
        if (entry.name == name) return &entry;
    return nullptr;
}

} // namespace exporter
