// The états des fournisseurs and clients from the exporter: a quarter's workbook headed by its quarter,
// its amounts numbers; its page with the supplier without NIF in red; the état clients as CSV; a month
// and a quarter given together refused.
#include "declarations/supplier_list_ops.h"
#include "exporter/export_command.h"
#include "exporter/report_catalogue.h"

#include "lists_books.h"
#include "store/company.h"
#include "store/exercise.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "support/xlsx_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct ListsExport : ::testing::Test {
    void SetUp() override {
        store::Db db;
        folder.openExercise(db);
        writeListsBooks(db);
        ASSERT_TRUE(store::saveCompanyIdentity(
            db, {"SARL TEST", "Négoce", "Alger", "", "RC1", "NIF1", "NIS1", "ART1"}));
    }
    int run(std::vector<std::string> args, std::string& out, std::string& err) {
        std::istringstream in("407193\n");
        std::ostringstream o, e;
        args.insert(args.begin(), {"--dossier", "1", "--exercice", "2020"});
        const int status = exporter::runExport(args, folder.path(), {in, o, e, false});
        out = o.str();
        err = e.str();
        return status;
    }
    testing_support::TodayIs afterTheYear{{2021, 1, 4}};
    testing_support::ProgramFolder folder;
};

} // namespace

TEST_F(ListsExport, AQuartersWorkbookHoldsItsAmountsAsNumbers) {
    const std::string file = (folder.path() / "etat.xlsx").string();
    std::string out, err;
    ASSERT_EQ(
        run({"--rapport", "etat-fournisseurs", "--trimestre", "4/2020", "--format", "xlsx", "--sortie", file},
            out, err),
        exporter::kExitOk)
        << err;
    const auto members = testing_support::unzipFile(file);
    ASSERT_TRUE(members);
    auto cells = testing_support::sheetCells(members->at("xl/worksheets/sheet1.xml"));
    const auto formats = testing_support::styleFormats(members->at("xl/styles.xml"));
    EXPECT_EQ(cells["A1"].value, "État des fournisseurs");
    EXPECT_EQ(cells["A2"].value, "SARL TEST");
    EXPECT_EQ(cells["A3"].value, "4e trimestre 2020");
    EXPECT_EQ(cells["H5"].value, "Montant HT");
    // Row 6 is the section's caption, row 7 October's invoice of 401001.
    EXPECT_EQ(cells["F6"].value, "ACHATS ET SERVICES");
    EXPECT_EQ(cells["F7"].value, "SARL NOUR DISTRIBUTION");
    EXPECT_EQ(cells["D7"], (testing_support::SheetCell{"inlineStr", 0, "000131001234567"}));
    for (const auto& [ref, value] : {std::pair{"H7", 10.0}, std::pair{"I7", 1.9}, std::pair{"J7", 11.9}}) {
        SCOPED_TRACE(ref);
        EXPECT_EQ(cells[ref].type, "");
        EXPECT_EQ(std::stod(cells[ref].value), value);
        EXPECT_EQ(formats.at(cells[ref].style), "#,##0.00");
    }
}

TEST_F(ListsExport, ClientsAsCsvAndAMonthWithAQuarterRefused) {
    std::string out, err;
    ASSERT_EQ(run({"--rapport", "etat-clients"}, out, err), exporter::kExitOk) << err;
    EXPECT_NE(out.find("N°;NIF;Article d'imposition;RC;Raison sociale;Adresse;Chiffre d'affaires HT;TVA "
                       "facturée\r\n1;000116001111111;16011234567;16/00-0111111B10;SARL IBN BADIS "
                       "COMMERCE;Alger;1200,00;228,00\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(run({"--rapport", "etat-fournisseurs", "--mois", "11/2020", "--trimestre", "4/2020"}, out, err),
              exporter::kExitRefused);
    EXPECT_EQ(err, "--mois et --trimestre ne vont pas ensemble \nVoir : vexcal-export --help\n");
}

TEST_F(ListsExport, ThePageShowsTheSupplierWithoutNifInRed) {
    store::Db db;
    std::string failure;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session(), failure)) << failure;
    exporter::ExportRequest request;
    request.exercise = "2020";
    request.month = "11/2020";
    auto canvas = std::make_shared<testing_support::RecordingCanvas>();
    testing_support::ScriptedDialogs dialogs, pdf;
    pdf.answerPrinter(canvas);
    exporter::findReport("etat-fournisseurs")->print(db, dialogs, request, pdf);
    ASSERT_TRUE(canvas->ended());
    ASSERT_TRUE(canvas->findText("Mois de novembre 2020"));
    const testing_support::CanvasCall* apart = canvas->findText("EURL SANS NIF");
    const testing_support::CanvasCall* identified = canvas->findText("SPA EQUIPEMENTS");
    ASSERT_TRUE(apart && identified);
    EXPECT_EQ(apart->colour, declarations::kWarningText);
    EXPECT_NE(identified->colour, declarations::kWarningText);
}
