// The exporter and the windows run the same operations: for the fixture year its CSV is, byte for
// byte, the CSV of the window's grid after "Afficher" with the same fields.
#include "exporter/export_command.h"
#include "fixture_year.h"
#include "reports/reports_window.h"
#include "ui/grid_csv.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using testing_support::ScriptedDialogs;

namespace {

class SameAsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        context.session = folder.openExercise(db, "1", "2020");
        context.fonts.load();
        context.pictures.load();
        testing_support::writeFixtureYear(db);
    }

    // The exporter's standard output, after checking that it succeeded.
    std::string exported(std::vector<std::string> args) {
        std::vector<std::string> all = {"--dossier", "1", "--exercice", "2020"};
        all.insert(all.end(), args.begin(), args.end());
        std::istringstream in("407193\n");
        std::ostringstream out, err;
        EXPECT_EQ(exporter::runExport(all, folder.path(), {in, out, err, false}), exporter::kExitOk)
            << err.str();
        EXPECT_EQ(err.str(), "");
        return out.str();
    }

    // Sets a tab's period, presses its "Afficher" and gives the grid's CSV.
    template <class Window>
    std::string shown(Window& window, const char* prefix, const std::string& start, const std::string& end) {
        const std::string p = prefix;
        ui::setDateText(window.template findChild<QDateEdit*>(QString::fromStdString(p + "Start")), start);
        ui::setDateText(window.template findChild<QDateEdit*>(QString::fromStdString(p + "End")), end);
        QTest::mouseClick(window.template findChild<QPushButton*>(QString::fromStdString(p + "Show")),
                          Qt::LeftButton);
        auto* grid = window.template findChild<ui::GridView*>(QString::fromStdString(p + "Grid"));
        EXPECT_TRUE(ui::hasExport(grid)) << prefix;
        EXPECT_FALSE(grid->rows().empty()) << prefix;
        return ui::gridCsv(grid);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

} // namespace

TEST_F(SameAsWindow, Journals) {
    reports::ReportsWindow window(context);
    EXPECT_EQ(shown(window, "aux", "01/01/2020", "31/12/2020"),
              exported({"--rapport", "journal-auxiliaire"}));
    const std::string march = shown(window, "aux", "01/03/2020", "31/03/2020");
    EXPECT_EQ(march,
              exported({"--rapport", "journal-auxiliaire", "--du", "01/03/2020", "--au", "31/03/2020"}));
    EXPECT_NE(march.find("\"Achat; petit \"\"matériel\"\"\""), std::string::npos);
    EXPECT_NE(march.find("\n;;;;;;TOTAUX;388012,34;388012,34\r\n;;;;;;SOLDE;0,00;\r\n"), std::string::npos)
        << march;

    window.findChild<QLineEdit*>("centralCode")->setText("VT");
    const std::string sales = shown(window, "central", "01/01/2020", "31/12/2020");
    EXPECT_EQ(sales, exported({"--rapport", "journal-centralise", "--journal", "VT"}));
    EXPECT_EQ(sales, "\xEF\xBB\xBFN° DE COMPTE;INTITULE DU COMPTE;Mnt DEBIT;Mnt CREDIT\r\n"
                     "411001;Client B;237500,00;0,00\r\n"
                     "445700;TVA collectée;0,00;38000,00\r\n"
                     "700000;Ventes de marchandises;0,00;199500,00\r\n"
                     ";TOTAUX;237500,00;237500,00\r\n"
                     ";SOLDE;0,00;\r\n");
    EXPECT_TRUE(dialogs.messages.empty());
}
