// The measured operations: one entry each. Operations of the program take their field texts from the
// context (whole year, every account) and answer every question with Yes.
#include "bench_context.h"
#include "reference_queries.h"

namespace bench {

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
        {"Sauvegarde du dossier (copie)", ref::backupFolder, true},
    };
}

} // namespace bench
