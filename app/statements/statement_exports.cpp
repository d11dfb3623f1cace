/*
 * Maps each statement tab to the short name and the description the exporter uses, kept in one
 * table built on first use. exportNameOf scans that table and compares each entry's tab field, so
 * a number with no entry gives an empty string rather than an error.
 */
#include "statements/statement_exports.h"

namespace statements {

const std::vector<StatementExport>& statementExports() {
    static const std::vector<StatementExport> exports = {
        {0, "bilan-actif", "bilan actif"},
        {1, "bilan-passif", "bilan passif"},
        {2, "compte-resultat", "compte de résultats (par nature)"},
        {3, "flux-tresorerie", "tableau des flux de trésorerie (méthode directe)"},
        {4, "capitaux-propres", "état de variation des capitaux propres"},
        {5, "immobilisations", "évolution des immobilisations et des actifs financiers non courants"},
        {6, "amortissements", "tableau des amortissements"},
        {7, "pertes-valeur-immobilisations",
         "pertes de valeurs sur immobilisations et autres actifs non circulants"},
        {8, "participations", "tableau des participations (filiales et entités associées)"},
        {9, "provisions", "tableau des provisions"},
        {10, "echeances", "échéances des créances et des dettes à la clôture"},
        {11, "pertes-valeur-actifs-courants", "pertes de valeurs sur actifs courants"},
        {12, "resultat-global", "tableau de compte de résultat global"},
        {13, "actions", "variations du nombre d'actions et résultat par action"},
        {14, "effectifs", "effectifs et salaires"},
    };
    return exports;
}

// The search matches the stored tab field rather than indexing by position, so the entries could
// be reordered without changing any name found.
std::string exportNameOf(int tab) {
    for (const StatementExport& e : statementExports())
        if (e.tab == tab) return e.name;
    return {};
}

} // namespace statements
