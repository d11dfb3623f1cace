// The liasse from the exporter: a table as CSV with its red lines on the error stream, the whole liasse
// as one PDF, each table from its own page, or as the list of its tables and their red lines; the TAP's
// left out after its abolition.
#include "declarations/liasse_print.h"
#include "exporter/export_command.h"
#include "exporter/report_catalogue.h"

#include "liasse_year.h"
#include "store/company.h"
#include "store/exercise.h"
#include "store/trail.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace declarations;

namespace {

class LiasseExport : public ::testing::Test {
  protected:
    void SetUp() override {
        store::Db db;
        folder.openExercise(db, "1", "2025");
        writeLiasseYear(db);
    }
    testing_support::TodayIs afterTheYear{{2026, 3, 2}};
    testing_support::ProgramFolder folder;
};

} // namespace

TEST_F(LiasseExport, ATableAsCsvAndTheWholeLiasseAsOnePdf) {
    std::istringstream in("407193\n");
    std::ostringstream out, err;
    const int status =
        exporter::runExport({"--dossier", "1", "--exercice", "2025", "--rapport", "liasse-tableau-12"},
                            folder.path(), {in, out, err, false});
    EXPECT_EQ(status, exporter::kExitOk) << err.str();
    EXPECT_NE(out.str().find("Bénéficiaire;Compte;NIF;Adresse;Montant"), std::string::npos) << out.str();
    EXPECT_NE(
        out.str().find("SARL CABINET EL AMEL;401001;000216001234567;12 rue Didouche Mourad, Alger;110000,00"),
        std::string::npos)
        << out.str();
    EXPECT_NE(err.str().find("NIF manquant : FOURNISSEUR SANS NIF (401002)\n"), std::string::npos)
        << err.str();

    // The whole liasse as a spreadsheet: each table with its red lines.
    std::istringstream in2("407193\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(exporter::runExport({"--dossier", "1", "--exercice", "2025", "--rapport", "liasse"},
                                  folder.path(), {in2, out2, err2, false}),
              exporter::kExitOk);
    EXPECT_NE(out2.str().find(
                  "12;TABLEAU 12 : COMMISSIONS, COURTAGES, REDEVANCES, HONORAIRES, SOUS-TRAITANCE, "
                  "RÉMUNÉRATIONS DIVERSES ET FRAIS DE SIÈGE;NIF manquant : FOURNISSEUR SANS NIF (401002)"),
              std::string::npos)
        << out2.str();
    EXPECT_NE(out2.str().find("1;TABLEAU 1 : MOUVEMENTS DES STOCKS;"), std::string::npos);
    EXPECT_EQ(out2.str().find("TABLEAU 13"), std::string::npos);

    store::Db db;
    std::string failure;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session("1", "2025"), failure)) << failure;
    exporter::ExportRequest request;
    request.dossier = "1";
    request.exercise = "2025";
    request.letterhead = {QImage(), store::loadCompanyIdentity(db), store::trailHead(db).hash.substr(0, 16),
                          ""};
    auto canvas = std::make_shared<testing_support::RecordingCanvas>();
    testing_support::ScriptedDialogs dialogs, pdf;
    pdf.answerPrinter(canvas);
    exporter::findReport("liasse")->print(db, dialogs, request, pdf);
    ASSERT_TRUE(canvas->ended());
    // Each table starts a page with its title, in order; tableau 13 is not printed for 2025.
    int page = -1;
    for (const LiasseTab& tab : liasseTabs()) {
        const testing_support::CanvasCall* title = canvas->findText(tab.title);
        if (tab.key == LiasseKey::ProfessionalTax) {
            EXPECT_FALSE(title);
            continue;
        }
        ASSERT_TRUE(title) << tab.title;
        EXPECT_GT(title->page, page) << tab.title;
        page = title->page;
    }
    EXPECT_EQ(canvas->pages(), page + 1);
    EXPECT_EQ(canvas->pages(), int(liasseTabs().size()) - 1);
}
