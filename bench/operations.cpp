// The measured operations: one entry each. Operations of the program take their field texts from the
// context (whole year, every account) and answer every question with Yes.
#include "bench_context.h"
#include "reference_queries.h"

#include "bank/reconciliation_ops.h"
#include "bank/statement_ops.h"
#include "declarations/client_list_ops.h"
#include "declarations/g50_ops.h"
#include "declarations/liasse_ops.h"
#include "declarations/supplier_list_ops.h"
#include "entries/auto_lettering_ops.h"
#include "entries/balance_ops.h"
#include "entries/consultation_ops.h"
#include "entries/folio_validation_ops.h"
#include "reports/aged_balance_ops.h"
#include "reports/auxiliary_journal_ops.h"
#include "reports/centralised_journal_ops.h"
#include "reports/class_balance_ops.h"
#include "reports/ledger_ops.h"
#include "reports/trial_balance_ops.h"
#include "statements/statement_ops.h"
#include "store/amounts.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "tools/backup_ops.h"
#include "tools/closing_ops.h"

#include <cstdio>
#include <fstream>

namespace bench {

namespace {

std::int64_t backup(Context& c) {
    const std::string name = tools::backupFolderName(store::today());
    if (!tools::backupData(c.dialogs, c.session, name, [](const std::string&) {}))
        throw std::runtime_error("sauvegarde refusée");
    std::int64_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tools::backupFolderPath(c.session, name)))
        files += entry.is_regular_file();
    return files;
}

// The audit trail replayed against every line, opening, journal and validation of the year.
std::int64_t integrity(Context& c) {
    const store::IntegrityReport report = store::checkIntegrity(c.db);
    if (!report.intact()) throw std::runtime_error(report.problems.front());
    return report.records;
}

// The closing takes validated folios only: the accountant validated every folio of the year, through
// the bulk validation as the window runs it.
void validateEveryFolio(Context& c) {
    if (!entries::validateFolios(c.db, c.dialogs, {entries::kAllJournals, c.firstDay, c.lastDay}))
        throw std::runtime_error("validation impossible");
}

// The closing, on the first days of the next year (it is refused before), once every folio is validated.
void readyToClose(Context& c) {
    validateEveryFolio(c);
    store::setToday({int(store::leadingInteger(c.session.exercise)) + 1, 1, 4});
}

store::Session nextYearOf(const store::Session& session) {
    store::Session next = session;
    next.exercise = std::to_string(store::leadingInteger(session.exercise) + 1);
    return next;
}

std::int64_t closing(Context& c) {
    const std::int64_t lines = c.db.scalar(store::kEntries, "select count(*) from fimp");
    if (!tools::closeExercise(
            c.db, c.dialogs, c.session, [](const std::string&) {}, [](int, int) {}))
        throw std::runtime_error("clôture refusée");
    if (c.db.scalar(store::kEntries, "select count(*) from fimp") != lines)
        throw std::runtime_error("la clôture a changé les écritures");
    if (!std::filesystem::is_directory(nextYearOf(c.session).exercisePath()))
        throw std::runtime_error("l'exercice suivant n'a pas été créé");
    return lines;
}

// The first sign-in to the next year: made from the year's structure and closing balances, and the
// items its accounts carry in detail (the rows counted).
std::int64_t nextYear(Context& c) {
    const store::Session next = nextYearOf(c.session);
    std::string error;
    if (!store::prepareExerciseFolder(next, error)) throw std::runtime_error(error);
    const auto size = std::filesystem::file_size(next.exercisePath() / "imp.db");
    store::Db made;
    std::string message;
    if (!store::openExerciseDatabases(made, next, message, true)) throw std::runtime_error(message);
    const std::int64_t items = made.scalar(store::kEntries, "select count(*) from fouverture");
    c.note = "imp.db de " + std::to_string(size) + " octets, " + std::to_string(items) +
             " à-nouveaux détaillés" +
             (items > 0 ? ", " + std::to_string(size / std::uint64_t(items)) + " octets par à-nouveau" : "");
    // Its imp.db follows what is carried, never the year's lines: the empty tables, then about 250 bytes
    // an item (twice that allowed).
    if (size > 512 * 1024 + 512 * std::uint64_t(items))
        throw std::runtime_error("imp.db de " + std::to_string(size) + " octets pour " +
                                 std::to_string(items) + " à-nouveaux");
    return items;
}

// Rows shown in a grid, as the window shows them after the operation.
std::int64_t shown(Context& c, ui::GridRows rows) {
    const auto count = std::int64_t(rows.size());
    c.showInGrid(std::move(rows));
    return count;
}

// « Validation des folios »: the whole year's list, and every folio of it validated in one question.
std::int64_t folioList(Context& c) {
    return shown(c,
                 entries::listFolios(c.db, c.dialogs, {entries::kAllJournals, c.firstDay, c.lastDay}).rows);
}

std::int64_t bulkValidation(Context& c) {
    const auto validated =
        entries::validateFolios(c.db, c.dialogs, {entries::kAllJournals, c.firstDay, c.lastDay});
    if (!validated) throw std::runtime_error("validation refusée");
    return *validated;
}

std::int64_t auxiliaryJournal(Context& c) {
    return shown(
        c,
        reports::showAuxiliaryJournal(c.db, c.dialogs, "", {c.session.exercise, c.firstDay, c.lastDay}).rows);
}

std::int64_t centralisedJournal(Context& c) {
    return shown(c, reports::showCentralisedJournal(c.db, c.dialogs, "VTE",
                                                    {c.session.exercise, c.firstDay, c.lastDay})
                        .rows);
}

std::int64_t trialBalance(Context& c) {
    return shown(
        c, reports::showTrialBalance(
               c.db, c.dialogs, {c.session.exercise, c.firstAccount, c.lastAccount, c.firstDay, c.lastDay})
               .rows);
}

std::int64_t classBalance(Context& c) {
    return shown(
        c, reports::showClassBalance(c.db, c.dialogs, {c.session.exercise, c.firstDay, c.lastDay}).rows);
}

std::int64_t generalLedger(Context& c) {
    return shown(c, reports::showGeneralLedger(
                        c.db, c.dialogs,
                        {c.session.exercise, c.firstAccount, c.lastAccount, c.firstDay, c.lastDay, true})
                        .rows);
}

// Counted, then the rows in view read, as the window shows them.
std::int64_t consultation(Context& c) {
    auto rows = entries::showConsultation(c.db, c.dialogs, c.firstDay, c.lastDay).rows;
    if (!rows) throw std::runtime_error("consultation refusée");
    const auto count = std::int64_t(rows->size());
    c.showInGrid(std::move(rows));
    return count;
}

std::int64_t journalBalances(Context& c) {
    return shown(c, entries::showJournalBalances(c.db, c.dialogs, c.firstDay, c.lastDay));
}

std::int64_t folioBalances(Context& c) {
    return shown(c, entries::showFolioBalances(c.db, c.dialogs, c.firstDay, c.lastDay));
}

// A computed statement, shown in its grid.
std::function<std::int64_t(Context&)> statement(statements::DisplayAction compute) {
    return [compute](Context& c) {
        statements::Workspace workspace;
        return shown(
            c, compute(workspace, c.db, statements::periodOf(c.session.exercise, c.firstDay, c.lastDay), {})
                   .rows);
    };
}

// The bank account with the most lines.
std::string busiestBankAccount(Context& c) {
    std::string account;
    if (c.db.query(store::kEntries, "select numcpte from fimp where numcpte like '51%' group by numcpte"
                                    " order by count(*) desc limit 1") &&
        c.db.next(store::kEntries))
        account = c.db.text(store::kEntries, 0);
    c.db.query(store::kEntries, "select 1 where 0");
    return account;
}

std::filesystem::path benchStatementFile(Context& c) {
    return c.session.exercisePath() / "releve-bench.ofx";
}

// What the user did beforehand: the bank's OFX file of the account's first 10 000 lines, each a day
// later than in the books, its piece as cheque number.
void writeBenchStatement(Context& c) {
    const std::string account = busiestBankAccount(c);
    const std::int64_t last = store::dateToDatenum(c.lastDay);
    std::string ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                      "<BANKTRANLIST>\n";
    int n = 0;
    c.db.query(
        store::kEntries,
        "select datenum,debit-credit,libop,piece from fimp where numcpte=? order by datenum,folio,ligne"
        " limit 10000",
        {account});
    while (c.db.next(store::kEntries)) {
        const store::Date d = store::dateOfDatenum(std::min(c.db.integer(store::kEntries, 0) + 86400, last));
        const std::int64_t amount = c.db.integer(store::kEntries, 1);
        if (amount == 0) continue;
        char day[16];
        std::snprintf(day, sizeof day, "%04d%02d%02d", d.year, d.month, d.day);
        ofx += "<STMTTRN><DTPOSTED>" + std::string(day) + "<TRNAMT>" +
               store::centimesToAmount(std::to_string(amount)) + "<FITID>" + std::to_string(++n) +
               "<CHECKNUM>" + c.db.text(store::kEntries, 3) + "<NAME>" + c.db.text(store::kEntries, 2) +
               "</STMTTRN>\n";
    }
    c.db.query(store::kEntries, "select 1 where 0");
    ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    std::ofstream(benchStatementFile(c), std::ios::binary) << ofx;
}

// Reading the file, importing the statement and matching it automatically, as the bank window does.
std::int64_t statementMatching(Context& c) {
    bank::StatementForm form{busiestBankAccount(c), "", benchStatementFile(c).string(), "", "", "", "", ""};
    if (!bank::readStatementFile(c.db, c.dialogs, form)) return -1;
    form.start = c.firstDay;
    form.end = c.lastDay;
    const auto id = bank::importStatement(c.db, c.dialogs, form);
    if (!id) return -1;
    return std::int64_t(bank::matchAutomatically(c.db, c.dialogs, *id).value_or(0));
}

// Before a closing that carries a bank account line by line: its statement imported and matched, then
// every folio validated.
void matchedAndReadyToClose(Context& c) {
    writeBenchStatement(c);
    if (statementMatching(c) <= 0) throw std::runtime_error("relevé non rapproché");
    readyToClose(c);
}

// « Lettrage automatique » over every lettrable account of the year: the proposals only, or accepted.
std::int64_t letteringProposals(Context& c) {
    const entries::Proposals p = entries::proposeLettering(c.db, c.dialogs, "");
    if (!p.shown) throw std::runtime_error("lettrage automatique refusé");
    return std::int64_t(p.sets.size());
}

std::int64_t automaticLettering(Context& c) {
    const entries::Proposals p = entries::proposeLettering(c.db, c.dialogs, "");
    if (!p.shown) throw std::runtime_error("lettrage automatique refusé");
    const auto lettered = entries::acceptProposals(c.db, c.dialogs, p, {});
    if (!lettered) throw std::runtime_error("lettrage automatique non écrit");
    return std::int64_t(*lettered);
}

std::int64_t agedBalance(Context& c) {
    const reports::AgedBalance b =
        reports::showAgedBalance(c.db, c.dialogs, reports::ThirdParties::Clients, c.lastDay);
    if (!b.shown) throw std::runtime_error("balance âgée refusée");
    return std::int64_t(b.rows.size());
}

// « Afficher » of the liasse fiscale: every table of the year from one reading of its figures.
std::int64_t liasse(Context& c) {
    const auto l = declarations::computeLiasse(c.db);
    if (!l) throw std::runtime_error("liasse fiscale refusée");
    std::int64_t rows = 0;
    for (const declarations::LiasseTable& t : l->tables)
        rows += std::int64_t(t.rows.size());
    return rows;
}

// The annex's maturities as proposed: clients' and suppliers' open amounts by due date.
std::int64_t maturities(Context& c) {
    const std::int64_t at = store::dateToDatenum(c.lastDay);
    const auto clients = reports::maturitiesAt(c.db, reports::ThirdParties::Clients, at);
    const auto suppliers = reports::maturitiesAt(c.db, reports::ThirdParties::Suppliers, at);
    if (!clients || !suppliers) throw std::runtime_error("échéances non lues");
    return 2;
}

// November's G50 of the year, its VAT accounts those of the generated chart (4456, 4457), as the window
// shows it.
std::int64_t g50(Context& c) {
    declarations::G50Settings settings = declarations::defaultSettings();
    settings.vat = {{"4457", declarations::VatKind::Collected, 1900},
                    {"4456", declarations::VatKind::GoodsServices, 0}};
    const declarations::G50 g =
        declarations::computeG50(c.db, settings, int(store::leadingInteger(c.session.exercise)), 11);
    if (g.duties == 0) throw std::runtime_error("G50 sans droits");
    return std::int64_t(declarations::g50Rows(g, std::nullopt).size());
}

// The last quarter's état des fournisseurs, and the year's état clients, on the generated chart's VAT
// accounts, as their tabs show them.
declarations::G50Settings generatedChartSettings() {
    declarations::G50Settings settings = declarations::defaultSettings();
    settings.vat = {{"4457", declarations::VatKind::Collected, 1900},
                    {"4456", declarations::VatKind::GoodsServices, 0}};
    return settings;
}

std::int64_t supplierList(Context& c) {
    const declarations::SupplierList list = declarations::computeSupplierList(
        c.db, generatedChartSettings(), {int(store::leadingInteger(c.session.exercise)), 10, 12});
    if (list.invoices.empty()) throw std::runtime_error("état des fournisseurs vide");
    return std::int64_t(declarations::supplierListRows(list).size());
}

std::int64_t clientList(Context& c) {
    const declarations::ClientList list = declarations::computeClientList(
        c.db, generatedChartSettings(), int(store::leadingInteger(c.session.exercise)));
    if (list.clients.empty()) throw std::runtime_error("état clients vide");
    return std::int64_t(declarations::clientListRows(list).size());
}

} // namespace

std::vector<Operation> operations() {
    namespace ref = reference;
    return {
        {"réf. sommes par sous-compte (4 requêtes/compte)", ref::perAccountSums, false, true},
        {"réf. sommes groupées par sous-compte", ref::groupedAccountSums, false, true},
        {"réf. sommes par classe (plages)", ref::classRangeSums, false, true},
        {"réf. journal VTE centralisé (2 requêtes/compte)", ref::perAccountJournalSums, false, true},
        {"réf. soldes par journal (2 requêtes/journal)", ref::perJournalBalances, false, true},
        {"réf. soldes par folio (3 requêtes/folio)", ref::perFolioBalances, false, true},
        {"réf. soldes par folio (groupés)", ref::groupedFolioBalances},
        {"réf. lignes par compte, triées, en grille", ref::orderedScanIntoGrid},
        {"réf. remplissage de fglprint (1 transaction)", ref::refillLedgerScratch},
        {"réf. copie du dossier", ref::backupFolder, true},
        {"Balance générale, tous comptes, en grille", trialBalance, false, true},
        {"Balance par classe", classBalance, false, true},
        {"Grand livre, tous comptes, en grille", generalLedger, false, true},
        {"Journal auxiliaire, tous journaux, en grille", auxiliaryJournal},
        {"Journal centralisé VTE, en grille", centralisedJournal, false, true},
        {"Consultation de l'année, en grille", consultation},
        {"Soldes par journal", journalBalances},
        {"Soldes par folio", folioBalances, false, true},
        {"Bilan actif", statement(statements::computeBalanceSheetAssets), false, true},
        {"Bilan passif", statement(statements::computeBalanceSheetLiabilities), false, true},
        {"Compte de résultat", statement(statements::computeIncomeStatement), false, true},
        {"Flux de trésorerie", statement(statements::computeCashFlow), false, true},
        {"Variation des capitaux propres", statement(statements::computeEquityChanges), false, true},
        {"Évolution des immobilisations", statement(statements::computeFixedAssetEvolution), false, true},
        {"Tableau des amortissements", statement(statements::computeDepreciationSchedule), false, true},
        {"Pertes de valeurs sur immobilisations", statement(statements::computeFixedAssetImpairments), false,
         true},
        {"Tableau des provisions", statement(statements::computeProvisions), false, true},
        {"Pertes de valeurs sur actifs courants", statement(statements::computeCurrentAssetImpairments),
         false, true},
        {"Résultat global", statement(statements::computeGlobalIncomeStatement), false, true},
        {"Liasse fiscale, tous les tableaux", liasse},
        {"Validation des folios : liste en grille", folioList},
        {"Validation des folios : toute l'année", bulkValidation, true},
        {"réf. quick_check des fichiers de l'exercice", ref::quickCheck},
        {"Contrôle d'intégrité (piste d'audit)", integrity},
        {"Sauvegarde (backupData)", backup, true},
        {"Clôture sur une copie (closeExercise)", closing, true, false, readyToClose},
        {"Exercice suivant créé à la connexion", nextYear, true},
        {"Relevé de 10 000 lignes : import et rapprochement", statementMatching, true, false,
         writeBenchStatement},
        {"Clôture, relevé rapproché (report en détail)", closing, true, false, matchedAndReadyToClose},
        {"Lettrage automatique : propositions, tous comptes", letteringProposals},
        {"Lettrage automatique : propositions acceptées", automaticLettering, true},
        {"réf. balance âgée des clients (groupée)", ref::agedClientSums},
        {"Balance âgée des clients", agedBalance},
        {"Échéances des créances et dettes (annexe)", maturities},
        {"G50 de novembre", g50},
        {"État des fournisseurs du 4e trimestre", supplierList},
        {"État clients de l'exercice", clientList},
    };
}

} // namespace bench
