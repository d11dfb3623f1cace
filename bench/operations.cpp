// The measured operations: one entry each. Operations of the program take their field texts from the
// context (whole year, every account) and answer every question with Yes.
#include "bench_context.h"
#include "reference_queries.h"

#include "tools/backup_ops.h"
#include "tools/closing_ops.h"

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

std::int64_t closing(Context& c) {
    const std::int64_t accounts = c.db.scalar(store::kTables, "select count(*) from fpcd");
    if (!tools::closeExercise(
            c.db, c.dialogs, c.session, [](const std::string&) {}, [](int, int) {}))
        throw std::runtime_error("clôture refusée");
    if (c.db.scalar(store::kEntries, "select count(*) from fimp") != 0)
        throw std::runtime_error("la clôture a laissé des écritures");
    return accounts;
}

} // namespace

std::vector<Operation> operations() {
    namespace ref = reference;
    return {
        {"réf. sommes par sous-compte (4 requêtes/compte)", ref::perAccountSums, false, true},
        {"réf. sommes groupées par sous-compte", ref::groupedAccountSums},
        {"réf. sommes par classe (plages)", ref::classRangeSums},
        {"réf. journal VTE centralisé (2 requêtes/compte)", ref::perAccountJournalSums},
        {"réf. soldes par journal (2 requêtes/journal)", ref::perJournalBalances},
        {"réf. soldes par folio (3 requêtes/folio)", ref::perFolioBalances},
        {"réf. soldes par folio (groupés)", ref::groupedFolioBalances},
        {"réf. lignes par compte, triées, en grille", ref::orderedScanIntoGrid},
        {"réf. remplissage de fglprint (1 transaction)", ref::refillLedgerScratch},
        {"réf. copie du dossier", ref::backupFolder, true},
        {"Sauvegarde (backupData)", backup, true},
        {"Clôture sur une copie (closeExercise)", closing, true},
    };
}

} // namespace bench
