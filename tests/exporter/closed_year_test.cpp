// A closed year gives every report it gave just before its closing; the year after an open year says on
// every page that its openings are provisional, and its N - 1 is that year as it stands.
#include "bank/reconciliation_ops.h"
#include "bank/statement_ops.h"
#include "exporter/export_command.h"
#include "exporter/report_catalogue.h"
#include "fixture_year.h"
#include "store/company.h"
#include "store/exercise.h"
#include "store/trail.h"
#include "store/year_state.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "tools/closing_ops.h"

#include <fstream>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace fs = std::filesystem;
using testing_support::RecordingCanvas;
using testing_support::ScriptedDialogs;

namespace {

const std::string kProvisional = "Soldes d'ouverture provisoires (exercice 2020 non clôturé)";

class ClosedYearExports : public ::testing::Test {
  protected:
    void SetUp() override {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::writeFixtureYear(db);
        testing_support::validateEveryFolio(db);
        // March's bank statement, matched: the état de rapprochement has both sides to show.
        const fs::path ofx = folder.path() / "mars.ofx";
        std::ofstream(ofx, std::ios::binary)
            << "OFXHEADER:100\n<OFX><STMTRS><BANKTRANLIST>\n"
               "<STMTTRN><DTPOSTED>20200316<TRNAMT>238000.00<NAME>VIREMENT CLIENT B</STMTTRN>\n"
               "<STMTTRN><DTPOSTED>20200321<TRNAMT>-150000.00<NAME>VIREMENT FOURNISSEUR A</STMTTRN>\n"
               "<STMTTRN><DTPOSTED>20200331<TRNAMT>-10.00<NAME>FRAIS</STMTTRN>\n"
               "</BANKTRANLIST></STMTRS></OFX>\n";
        ScriptedDialogs dialogs;
        const auto id = bank::importStatement(
            db, dialogs, {"512000", "", ofx.string(), "3", "01/03/2020", "31/03/2020", "3550000", "3637990"});
        ASSERT_TRUE(id) << dialogs.texts().back();
        ASSERT_EQ(bank::matchAutomatically(db, dialogs, *id), 2u);
    }

    std::vector<std::string> argsOf(const exporter::ReportEntry& entry, const std::string& exercise) {
        std::vector<std::string> args = {"--dossier", "1", "--exercice", exercise, "--rapport", entry.name};
        if (entry.name == "journal-centralise") args.insert(args.end(), {"--journal", "VT"});
        if (entry.name == "etat-rapprochement") args.insert(args.end(), {"--compte", "512000"});
        if (entry.name == "lecture-releve")
            args.insert(args.end(),
                        {"--compte", "512000", "--fichier", (folder.path() / "mars.ofx").string()});
        if (entry.name == "extrait-compte" || entry.name == "lettrage")
            args.insert(args.end(), {"--compte", "411001"});
        if (entry.name == "g50" || entry.name == "etat-fournisseurs")
            args.insert(args.end(), {"--mois", "03/" + exercise});
        return args;
    }

    // Every report's CSV as the exporter writes it, with its exit status.
    std::map<std::string, std::string> csv(const std::string& exercise) {
        std::map<std::string, std::string> out;
        for (const exporter::ReportEntry& entry : exporter::reportCatalogue()) {
            std::istringstream in("407193\n");
            std::ostringstream text, err;
            const int status =
                exporter::runExport(argsOf(entry, exercise), folder.path(), {in, text, err, false});
            out[entry.name] = std::to_string(status) + "\n" + err.str() + text.str();
        }
        return out;
    }

    // Every report's pages as the exporter prints them into its PDF, each call as text; the foot, which
    // carries the trail's fingerprint, apart.
    struct Pages {
        std::vector<std::string> body, foot;
    };
    std::map<std::string, Pages> pages(const std::string& exercise) {
        store::Db db;
        std::string failure;
        EXPECT_TRUE(store::openExerciseDatabases(db, folder.session("1", exercise), failure)) << failure;
        std::map<std::string, Pages> out;
        for (const exporter::ReportEntry& entry : exporter::reportCatalogue()) {
            exporter::ExportRequest request;
            request.dossier = "1";
            request.exercise = exercise;
            request.start = "01/01/" + exercise;
            request.end = "31/12/" + exercise;
            request.firstAccount = "000000";
            request.lastAccount = "999999";
            request.journal = entry.name == "journal-centralise" ? "VT" : "";
            request.account =
                entry.name == "extrait-compte" || entry.name == "lettrage" ? "411001" : "512000";
            request.month = "03/" + exercise;
            request.letterhead = {QImage(), store::loadCompanyIdentity(db),
                                  store::trailHead(db).hash.substr(0, 16),
                                  store::provisionalOpeningsNotice(db)};
            auto canvas = std::make_shared<RecordingCanvas>();
            ScriptedDialogs dialogs, pdf;
            pdf.answerPrinter(canvas);
            entry.print(db, dialogs, request, pdf);
            Pages& p = out[entry.name];
            for (const testing_support::CanvasCall& call : canvas->calls) {
                std::ostringstream line;
                line << int(call.kind) << " " << call.page << " " << call.x << "," << call.y << " " << call.x2
                     << "," << call.y2 << " " << call.w << "x" << call.h << " " << call.text;
                (canvas->inPageFoot(call) ? p.foot : p.body).push_back(line.str());
            }
            if (!pdf.allAnswered()) pdf.choosePrinter(); // nothing to print: the answer was not asked for
        }
        return out;
    }

    void closeYear() {
        store::Db db;
        const store::Session session = folder.openExercise(db, "1", "2020");
        ScriptedDialogs dialogs;
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        ASSERT_TRUE(tools::closeExercise(
            db, dialogs, session, [](const std::string&) {}, [](int, int) {}));
    }

    testing_support::TodayIs afterTheYear{{2021, 1, 4}};
    testing_support::ProgramFolder folder;
};

bool onEveryPage(const std::vector<std::string>& foot, const std::string& text, int pages) {
    int found = 0;
    for (const std::string& call : foot)
        found += call.ends_with(" " + text);
    return found == pages && pages > 0;
}

} // namespace

// Every CSV byte for byte but the trail's own two, every page but its foot.
TEST_F(ClosedYearExports, EveryReportOfTheClosedYearIsWhatItWasBeforeTheClosing) {
    const auto csvBefore = csv("2020");
    const auto pagesBefore = pages("2020");
    closeYear();
    const auto csvAfter = csv("2020");
    const auto pagesAfter = pages("2020");
    ASSERT_EQ(csvAfter.size(), csvBefore.size());
    for (const auto& [name, text] : csvBefore) {
        SCOPED_TRACE(name);
        // The trail and its check gain the closing's records.
        if (name == "piste-audit" || name.starts_with("controle-integrite")) {
            EXPECT_NE(csvAfter.at(name), text);
            continue;
        }
        EXPECT_EQ(text.rfind("0\n", 0), 0u) << text;
        EXPECT_EQ(csvAfter.at(name), text);
        EXPECT_EQ(pagesAfter.at(name).body, pagesBefore.at(name).body);
        EXPECT_EQ(pagesAfter.at(name).foot.size(), pagesBefore.at(name).foot.size());
    }
    EXPECT_NE(csvAfter.at("piste-audit").find(";CLOTURE;"), std::string::npos);
    EXPECT_GT(pagesBefore.at("grand-livre").body.size(), 50u);
    EXPECT_NE(csvBefore.at("etat-rapprochement").find("FRAIS;10,00"), std::string::npos)
        << csvBefore.at("etat-rapprochement");
    // Client B's statement: its opening 250 000.00, the sale, its payment and the credit note.
    EXPECT_NE(csvBefore.at("extrait-compte").find(";SOLDE AU 31/12/2020;;;249500,00;;249500,00"),
              std::string::npos)
        << csvBefore.at("extrait-compte");
    EXPECT_NE(csvBefore.at("balance-agee-clients").find("411001;Client B;"), std::string::npos)
        << csvBefore.at("balance-agee-clients");
}

// 2021 opened before 2020 is closed: every page of its reports says its openings are provisional, and
// its N - 1 column is 2020's N as it stands; after the closing, neither changes but the notice goes.
TEST_F(ClosedYearExports, NextYearOfAnOpenYearIsMarkedProvisionalUntilTheClosing) {
    {
        store::Db next;
        folder.openExercise(next, "1", "2021");
    }
    const auto previous = csv("2020");
    const auto early = csv("2021");
    const auto earlyPages = pages("2021");
    for (const char* name : {"balance", "balance-classe", "bilan-actif", "bilan-passif", "compte-resultat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(early.at(name).rfind("0\n", 0), 0u) << early.at(name);
        const int pagesPrinted =
            int(std::count_if(earlyPages.at(name).body.begin(), earlyPages.at(name).body.end(),
                              [](const std::string& c) { return c.starts_with("2 "); })) +
            1;
        EXPECT_TRUE(onEveryPage(earlyPages.at(name).foot, kProvisional, pagesPrinted));
    }
    // The liabilities' N - 1 of 2021 is 2020's N, line for line.
    auto column = [](const std::string& text, int c) {
        std::vector<std::string> cells;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.ends_with('\r')) line.pop_back();
            std::vector<std::string> parts(1);
            for (char ch : line)
                if (ch == ';')
                    parts.emplace_back();
                else
                    parts.back() += ch;
            if (parts.size() > std::size_t(c)) cells.push_back(parts[std::size_t(c)]);
        }
        return cells;
    };
    const auto n = column(previous.at("bilan-passif"), 2), n1 = column(early.at("bilan-passif"), 3);
    ASSERT_GT(n.size(), 10u);
    // (2021's last line is its provisional notice.)
    ASSERT_EQ(n1.size(), n.size() + 1);
    EXPECT_EQ(std::vector<std::string>(n1.begin() + 1, n1.end() - 1),
              std::vector<std::string>(n.begin() + 1, n.end()));

    // Each CSV of 2021 ends on the notice, as a line of its own, and says it on the error stream.
    for (const exporter::ReportEntry& entry : exporter::reportCatalogue()) {
        const std::string& text = early.at(entry.name);
        if (text.rfind("0\n", 0) != 0) continue; // a report refused for this year says nothing more
        EXPECT_NE(text.find(kProvisional + "\n"), std::string::npos) << entry.name << "\n" << text;
        EXPECT_TRUE(
            text.ends_with("\r\n" + kProvisional + std::string(entry.columns.size() - 1, ';') + "\r\n"))
            << entry.name << "\n"
            << text;
    }

    closeYear();
    const auto closedPages = pages("2021");
    for (const char* name : {"balance", "bilan-passif"})
        for (const std::string& call : closedPages.at(name).foot)
            EXPECT_FALSE(call.ends_with(kProvisional)) << name;
    // The same figures, the notice gone.
    std::string withoutNotice = early.at("bilan-passif");
    withoutNotice.erase(withoutNotice.find(kProvisional + "\n"), kProvisional.size() + 1);
    withoutNotice.erase(withoutNotice.rfind(kProvisional));
    EXPECT_EQ(csv("2021").at("bilan-passif"), withoutNotice);
}

// A year closed before the closing kept its lines (lines deleted, openings replaced, figures saved) still
// exports, its statements from its saved figures.
TEST_F(ClosedYearExports, YearClosedTheFormerWayStillExports) {
    const auto before = csv("2020");
    closeYear();
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        ASSERT_TRUE(db.update(store::kEntries, "delete from fimp"));
        ASSERT_TRUE(db.update(store::kEntries, "drop table fexercice"));
        ASSERT_TRUE(store::closedYearRefusal(db)); // still closed
    }
    const auto after = csv("2020");
    for (const char* name : {"bilan-actif", "bilan-passif", "compte-resultat"})
        EXPECT_EQ(after.at(name), before.at(name)) << name;
    EXPECT_EQ(after.at("balance").rfind("0\n", 0), 0u);
}
