// The exporter and the windows run the same operations: for the fixture year its CSV is, byte for
// byte, the CSV of the window's grid after "Afficher" with the same fields.
#include "exporter/export_command.h"
#include "fixture_year.h"
#include "reports/reports_window.h"
#include "statements/statement_exports.h"
#include "statements/statements_window.h"
#include "statements/typed_schedules.h"
#include "store/amounts.h"
#include "ui/grid_csv.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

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

// Cells of a CSV as a spreadsheet splits them: ";" outside quotes, doubled quotes, CR LF lines.
std::vector<std::vector<std::string>> readCsv(const std::string& csv) {
    std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = csv.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                lines.back().back() += csv[++i];
            else if (c == '"')
                quoted = false;
            else
                lines.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            lines.back().emplace_back();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            ++i;
            lines.emplace_back(1);
        } else {
            lines.back().back() += c;
        }
    }
    lines.pop_back(); // after the last CR LF
    return lines;
}

// A spreadsheet number ("-1234,50") as centimes; nullopt for a text.
std::optional<std::int64_t> csvCentimes(const std::string& cell) {
    std::size_t comma = cell.find(',');
    if (comma == std::string::npos || comma + 3 != cell.size()) return std::nullopt;
    const std::string digits = cell.substr(0, comma) + cell.substr(comma + 1);
    std::size_t used = 0;
    const long long value = std::stoll(digits, &used);
    if (used != digits.size()) return std::nullopt;
    return value;
}

// Every amount cell of the grid re-read from the CSV as a number equals its centimes; texts stay.
void expectSameNumbers(const ui::GridView* grid, const std::string& csv) {
    const auto lines = readCsv(csv);
    ASSERT_EQ(lines.size(), grid->rows().size() + 1); // titles, then one line per row
    int amounts = 0;
    for (std::size_t r = 0; r < grid->rows().size(); ++r)
        for (std::size_t c = 0; c < grid->gridModel()->columns().size(); ++c) {
            const std::string cell = grid->rows()[r].cell(c);
            const std::string& read = lines[r + 1][c];
            if (ui::spreadsheetAmount(cell)) {
                ++amounts;
                EXPECT_EQ(csvCentimes(read), store::parseCentimes(store::amountToCentimes(cell)))
                    << "row " << r << " column " << c << ": " << cell;
            } else {
                EXPECT_EQ(read, store::trim(cell));
            }
        }
    EXPECT_GT(amounts, 0);
}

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
        ui::setDateText(window.template findChild<ui::DateField*>(QString::fromStdString(p + "Start")),
                        start);
        ui::setDateText(window.template findChild<ui::DateField*>(QString::fromStdString(p + "End")), end);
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
    // "Exporter en PDF…" is the tab's own print, on the file.
    const fs::path pdf = folder.path() / "ventes.pdf";
    dialogs.answerSaveFile(pdf.string());
    ui::exportPdf(window.findChild<ui::GridView*>("centralGrid"));
    std::ifstream written(pdf, std::ios::binary);
    std::string head(5, ' ');
    written.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_EQ(sales, "\xEF\xBB\xBFN° DE COMPTE;INTITULÉ DU COMPTE;Mnt DÉBIT;Mnt CRÉDIT\r\n"
                     "411001;Client B;237500,00;0,00\r\n"
                     "445700;TVA collectée;0,00;38000,00\r\n"
                     "700000;Ventes de marchandises;0,00;199500,00\r\n"
                     ";TOTAUX;237500,00;237500,00\r\n"
                     ";SOLDE;0,00;\r\n");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SameAsWindow, LedgerAndBalancesAndTheTrialBalanceReReadsAsNumbers) {
    reports::ReportsWindow window(context); // account ranges from the first to the last sub-account
    const std::string ledger = shown(window, "ledger", "01/01/2020", "31/03/2020");
    EXPECT_EQ(ledger, exported({"--rapport", "grand-livre", "--au", "31/03/2020"}));
    EXPECT_NE(ledger.find(";;;;TOTAUX MVTS DE LA PÉRIODE;776012,34;776012,34\r\n"), std::string::npos)
        << ledger;

    // The ledger's PDF from the window, then from the exporter while the window stays open on it: the
    // scratch tables the window read are free for the exporter to refill.
    for (const std::string name : {"ledger-window.pdf", "ledger-export.pdf"}) {
        const fs::path pdf = folder.path() / name;
        if (name == "ledger-window.pdf") {
            dialogs.answerSaveFile(pdf.string());
            ui::exportPdf(window.findChild<ui::GridView*>("ledgerGrid"));
        } else {
            exported({"--rapport", "grand-livre", "--au", "31/03/2020", "--format", "pdf", "--sortie",
                      pdf.string()});
        }
        std::ifstream written(pdf, std::ios::binary);
        std::string head(5, ' ');
        written.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-") << name;
    }

    const std::string balance = shown(window, "balance", "01/02/2020", "31/12/2020");
    EXPECT_EQ(balance, exported({"--rapport", "balance", "--du", "01/02/2020"}));
    expectSameNumbers(window.findChild<ui::GridView*>("balanceGrid"),
                      balance.substr(0, balance.rfind(";TOTAUX;")));
    // The totals labels as the last row, the capital's 50 000 000.00 exactly.
    EXPECT_NE(balance.find("\r\n;TOTAUX;50000000,00;50000000,00;"), std::string::npos) << balance;
    // The whole year, the default period of the exporter.
    EXPECT_EQ(shown(window, "balance", "01/01/2020", "31/12/2020"), exported({"--rapport", "balance"}));

    const std::string classes = shown(window, "class", "01/01/2020", "31/12/2020");
    EXPECT_EQ(classes, exported({"--rapport", "balance-classe"}));
    EXPECT_NE(classes.find("\r\n1;0,00;50000000,00;"), std::string::npos) << classes;
    EXPECT_TRUE(dialogs.messages.empty());
}

// Each statement over the whole exercise (the tab's dates and the exporter's defaults), then over
// other dates: --au is the balance sheet's closing date, --du the other statements' first day.
TEST_F(SameAsWindow, StatementsWithTheirDatesAndTheBalanceSheetReReadAsNumbers) {
    statements::StatementsWindow window(context);
    for (const statements::StatementExport& e : statements::statementExports()) {
        SCOPED_TRACE(e.name);
        window.display(e.tab);
        const ui::GridView* grid = window.grid(e.tab);
        ASSERT_TRUE(ui::hasExport(grid));
        const std::string csv = exported({"--rapport", e.name});
        EXPECT_EQ(csv, ui::gridCsv(grid));
        // The typed schedules' amounts and counts are numbers too.
        if (e.tab <= 1 || statements::isTypedTab(e.tab)) expectSameNumbers(grid, csv);

        const QString tab = QString::number(e.tab);
        if (e.tab <= 1) {
            ui::setDateText(window.findChild<ui::DateField*>("closingDate" + tab), "15/03/2020");
        } else {
            ui::setDateText(window.findChild<ui::DateField*>("dateFrom" + tab), "01/02/2020");
            ui::setDateText(window.findChild<ui::DateField*>("dateTo" + tab), "15/03/2020");
        }
        window.display(e.tab);
        const std::string dated = exported({"--rapport", e.name, "--du", "01/02/2020", "--au", "15/03/2020"});
        EXPECT_EQ(dated, ui::gridCsv(grid));
        if (e.tab <= 4) { // the fixture's fixed assets do not move
            EXPECT_NE(dated, csv);
        }
    }
    // The capital, above 2^31 centimes, crosses exactly, positive among the liabilities.
    EXPECT_NE(exported({"--rapport", "bilan-passif"}).find(";50000000,00;"), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());
}
