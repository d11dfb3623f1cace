#include "exporter/report_catalogue.h"

namespace exporter {

namespace {

// A report whose operation this build does not hold yet.
ReportEntry missing(std::string name, std::string description) {
    ReportEntry entry{name, std::move(description), {}};
    entry.run = [name](store::Db&, ui::Dialogs& dialogs, const ExportRequest&) -> std::optional<ExportTable> {
        dialogs.message("Erreur", "Rapport indisponible dans cette version : " + name + " ");
        return std::nullopt;
    };
    return entry;
}

} // namespace

const std::vector<ReportEntry>& reportCatalogue() {
    static const std::vector<ReportEntry> catalogue = {
        missing("journal-auxiliaire", "journal auxiliaire (--journal pour un seul journal)"),
        missing("journal-centralise", "journal centralisé d'un journal (--journal CODE)"),
        missing("grand-livre", "grand livre (comptes mouvementés de la période)"),
        missing("balance", "balance générale"),
        missing("balance-classe", "balance par classe"),
        missing("bilan-actif", "bilan actif"),
        missing("bilan-passif", "bilan passif"),
        missing("compte-resultat", "compte de résultats (par nature)"),
        missing("flux-tresorerie", "tableau des flux de trésorerie"),
        missing("capitaux-propres", "variation des capitaux propres"),
        missing("immobilisations", "évolution des immobilisations"),
        missing("amortissements", "tableau des amortissements"),
    };
    return catalogue;
}

const ReportEntry* findReport(const std::string& name) {
    for (const ReportEntry& entry : reportCatalogue())
        if (entry.name == name) return &entry;
    return nullptr;
}

} // namespace exporter
