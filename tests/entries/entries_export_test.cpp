// The consultation and balance-check grids export as CSV (labels' totals as rows) and as PDF.
#include "entries/entries_window.h"

#include "entries_fixture.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/pdf_file.h"
#include "ui/widgets.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace entries;
using entries_testing::EntriesTest;
using testing_support::addLine;
using testing_support::Box;

namespace {

struct EntriesExportTest : EntriesTest {
    // The context is built over the fixture's database and scripted dialogs; its session is filled
    // in only once SetUp has opened the exercise.
    ui::AppContext context{db, dialogs, {}, {}, {}};
    void SetUp() override {
        EntriesTest::SetUp();
        context.session = folder.session();
        context.fonts.load();
        context.pictures.load();
        // Amounts are in hundredths: 119000 shows as 1190,00. Folio 1 balances (119000 against
        // 100000 + 19000), while folio 2's lone 2500 debit leaves the books 25,00 short.
        addLine(db, 1, "05/01/2020", "VTE", "F1", 1, "411001", "Vente A", 119000, 0);
        addLine(db, 1, "05/01/2020", "VTE", "F1", 2, "707000", "Vente A", 0, 100000);
        addLine(db, 1, "05/01/2020", "VTE", "F1", 3, "445700", "TVA", 0, 19000);
        addLine(db, 2, "06/01/2020", "ACH", "A1", 1, "411001", "Déséquilibre", 2500, 0);
    }
    // Fills the tab's period with January 2020 and clicks its Show button, finding each widget by
    // prefix + "From", "To", "Show" and "Grid". It returns the grid only after checking that it
    // offers export.
    ui::GridView* shown(EntriesWindow& window, const std::string& prefix) {
        ui::setDateText(window.findChild<ui::DateField*>(QString::fromStdString(prefix + "From")),
                        "01/01/2020");
        ui::setDateText(window.findChild<ui::DateField*>(QString::fromStdString(prefix + "To")),
                        "31/01/2020");
        QTest::mouseClick(window.findChild<QPushButton*>(QString::fromStdString(prefix + "Show")),
                          Qt::LeftButton);
        auto* grid = window.findChild<ui::GridView*>(QString::fromStdString(prefix + "Grid"));
        EXPECT_TRUE(ui::hasExport(grid)) << prefix;
        return grid;
    }
};

// Reads at most n bytes and trims to the count actually read, so a shorter or missing file yields
// a shorter or empty string.
std::string head(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    return s.substr(0, std::size_t(in.gcount()));
}

} // namespace

TEST_F(EntriesExportTest, ConsultationCsvEndsWithTheTotalLabelsAndBalanceChecksHaveTheirOwnRows) {
    EntriesWindow window(context);
    const std::string consultation = ui::gridCsv(shown(window, "consultation"));
    // Totals: debits 1190 + 25 = 1215 and credits 1190, so SOLDE puts the 25,00 difference on the
    // debit side.
    EXPECT_NE(consultation.find(";;;;;TOTAUX;1215,00;1190,00\r\n;;;;;SOLDE;25,00;0,00\r\n"),
              std::string::npos)
        << consultation;
    // The journal CSV starts with the UTF-8 byte-order mark. ACH has only its 25,00 debit, so its
    // balance is 25,00; VTE balances at 1190,00 each way.
    EXPECT_EQ(ui::gridCsv(shown(window, "journal")), "\xEF\xBB\xBF"
                                                     "CODE;J O U R N A L;D É B I T;C R É D I T;S O L D E\r\n"
                                                     "ACH;ACHATS;25,00;0,00;25,00\r\n"
                                                     "VTE;VENTES;1190,00;1190,00;0,00\r\n"
                                                     ";T O T A L ...;1215,00;1190,00;25,00\r\n");
}

TEST_F(EntriesExportTest, BalanceCheckPdfIsAPageInTheReportsStyle) {
    QTemporaryDir dir;
    EntriesWindow window(context);
    for (const char* prefix : {"folio", "consultation"}) {
        ui::GridView* grid = shown(window, prefix);
        const std::string path = dir.path().toStdString() + "/" + prefix + ".pdf";
        // The save-file answer is queued before each export, since the export asks for the path.
        dialogs.answerSaveFile(path);
        ui::exportPdf(grid);
        // A PDF file starts with "%PDF-", so five bytes show that one was written.
        EXPECT_EQ(head(path, 5), "%PDF-") << prefix;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// The consultation's rows are read from the books as they are written out: once the books changed
// since « Afficher », a file would mix two states, so none replaces the earlier one until it is shown again.
TEST_F(EntriesExportTest, ConsultationFilesAreRefusedWhenTheBooksChangedSinceShown) {
    QTemporaryDir dir;
    EntriesWindow window(context);
    ui::GridView* grid = shown(window, "consultation");
    // This credit balances folio 2 after the grid was shown, so the books no longer match its
    // rows.
    addLine(db, 2, "06/01/2020", "ACH", "A1", 2, "512000", "Déséquilibre", 0, 2500);
    for (const std::string name : {"changed.csv", "changed.pdf"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path().toStdString() + "/" + name;
        // The file is given prior content so the test can see that a refused export leaves it as
        // it was.
        ASSERT_TRUE(ui::writeWholeFile(path, "earlier"));
        dialogs.clear();
        dialogs.answerSaveFile(path);
        name.ends_with(".csv") ? ui::exportCsv(grid) : ui::exportPdf(grid);
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", ui::kRowsChangedText}}));
        EXPECT_EQ(head(path, 100), "earlier");
    }
    dialogs.clear();
    // Showing again reads the changed books, which lifts the refusal; the new 512000 line then
    // appears in the file.
    grid = shown(window, "consultation");
    const std::string path = dir.path().toStdString() + "/again.csv";
    dialogs.answerSaveFile(path);
    ui::exportCsv(grid);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(head(path, 4000).find("512000"), std::string::npos);
}
