// The register of trail heads through every operation that touches two years: after each, the check of
// every year passes, and a real change made outside the program in each is still caught.
#include "exporter/export_command.h"
#include "fixture_year.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/trail.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "tools/backup_ops.h"
#include "tools/closing_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;
using testing_support::ProgramFolder;
using testing_support::ScriptedDialogs;

namespace {

// The status stays -1 until integrity() sets it.
struct Check {
    int status = -1;
    std::string text;
};

// Runs the integrity report on one year of dossier 1, and joins both streams so that a phrase is
// found wherever it was written.
Check integrity(const ProgramFolder& folder, const std::string& year) {
    std::istringstream in("407193\n");
    std::ostringstream out, err;
    Check c;
    c.status = exporter::runExport({"--dossier", "1", "--exercice", year, "--rapport", "controle-integrite"},
                                   folder.path(), {in, out, err, false});
    c.text = out.str() + err.str();
    return c;
}

// Each case builds its own TwoYears, so no path sees another's folders. The fixed day is the date
// that appears in the re-creation warning.
struct TwoYears {
    testing_support::TodayIs afterTheYear{{2021, 1, 4}};
    ProgramFolder folder;

    // The fixture's lines are written with the trail restarted after them, and every folio is
    // validated. The Db closes before any path runs.
    TwoYears() {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::writeFixtureYear(db);
        testing_support::restartTrail(db); // the fixture's rows, written directly, are the trail's start
        testing_support::validateEveryFolio(db);
    }
    // Opening an exercise is the sign-in. For 2021 this is when its openings are taken from 2020.
    void signIn(const std::string& year) const {
        store::Db db;
        folder.openExercise(db, "1", year);
    }
    // Closing asks one yes/no/cancel question, answered Yes, and both progress callbacks are
    // ignored.
    void close2020() const {
        store::Db db;
        const store::Session session = folder.openExercise(db, "1", "2020");
        ScriptedDialogs dialogs;
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        ASSERT_TRUE(tools::closeExercise(
            db, dialogs, session, [](const std::string&) {}, [](int, int) {}));
    }
    // A line of 2020 changed through the program: 2021's openings follow at its next sign-in.
    void change2020() const {
        // Both lines go in one immediate transaction, taken before the first write and committed
        // after the second. Each line gets its own trail entry, so the check sees a change the
        // program recorded.
        store::Db db;
        folder.openExercise(db, "1", "2020");
        ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
        for (const auto& [ligne, account, debit, credit] :
             {std::tuple{"1", "512000", "1000", "0"}, std::tuple{"2", "101000", "0", "1000"}}) {
            // Folio 90 moves 1000 from capital to bank, one debit against one credit. Its datenum
            // is computed from the same date text.
            const store::Params line{
                "90",    "20/12/2020", std::to_string(store::dateToDatenum("20/12/2020")),
                "OD",    "X",          ligne,
                account, "CHANGE",     debit,
                credit};
            ASSERT_TRUE(db.update(store::kEntries,
                                  std::string("insert into fimp (") + store::kLineColumns +
                                      ") values (?,?,?,?,?,?,?,?,?,?)",
                                  line));
            ASSERT_TRUE(store::appendTrail(db, store::trail_op::kLineAdded, "",
                                           store::encodeItem(store::ItemKind::Line, line)));
        }
        ASSERT_TRUE(db.update(store::kEntries, "commit"));
    }
    // The backup is made, then 2020 is changed, then the backup is restored over it with the
    // restore confirmed. If the restore fails, the last dialog text explains why.
    void backupAndRestore2020(const std::string& day) const {
        ScriptedDialogs dialogs;
        const store::Session session = folder.session("1", "2020");
        ASSERT_TRUE(tools::backupData(dialogs, session, day, [](const std::string&) {}));
        change2020();
        store::Db db;
        folder.openExercise(db, "1", "2020");
        dialogs.answerYesNo(true);
        ASSERT_TRUE(tools::restoreBackup(db, dialogs, session, tools::backupFolderPath(session, day).string(),
                                         [](const std::string&) {}))
            << dialogs.texts().back();
    }
    // Removes the company folder and signs in to 2020 again. That case then checks only 2020, and
    // expects the re-creation warning.
    void remakeCompany() const {
        fs::remove_all(folder.path() / "Dossier 1");
        signIn("2020");
    }
};

} // namespace

TEST(YearRegister, EveryTwoYearPathLeavesEveryYearVerifiedAndAChangeStillCaught) {
    const struct {
        const char* name;
        std::function<void(TwoYears&)> path;
        std::vector<std::string> years;
        // It is matched only in the first listed year's report.
        std::string warning; // beside « Intégrité vérifiée », when the path leaves one
    } cases[] = {
        {"closing that makes the next year", [](TwoYears& t) { t.close2020(); }, {"2020", "2021"}, ""},
        {"closing over a provisional next year",
         [](TwoYears& t) {
             // A sign-in first makes 2021 with provisional openings that closing then meets.
             t.signIn("2021");
             t.close2020();
         },
         {"2020", "2021"},
         ""},
        {"next year signed in after a change in its previous year",
         [](TwoYears& t) {
             t.signIn("2021");
             t.change2020();
             t.signIn("2021");
         },
         {"2020", "2021"},
         ""},
        {"restore before and after the next year's sign-in",
         [](TwoYears& t) {
             // There are two backups named by day: one is restored before 2021 exists and one
             // after its sign-in.
             t.backupAndRestore2020("30122020");
             t.signIn("2021");
             t.backupAndRestore2020("31122020");
         },
         {"2020", "2021"},
         ""},
        {"company removed and made again",
         [](TwoYears& t) {
             t.signIn("2021");
             t.remakeCompany();
         },
         {"2020"},
         "Dossier 1 recréé le 04/01/2021 : la piste précédente, n° 1 à "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoYears t;
        c.path(t);
        for (const std::string& year : c.years) {
            SCOPED_TRACE(year);
            const Check verified = integrity(t.folder, year);
            EXPECT_EQ(verified.status, exporter::kExitOk) << verified.text;
            // The report must state no alteration and must not mention anything unrecorded.
            EXPECT_NE(verified.text.find("aucune altération"), std::string::npos) << verified.text;
            EXPECT_EQ(verified.text.find("non enregistré"), std::string::npos) << verified.text;
            if (!c.warning.empty() && year == c.years.front()) {
                EXPECT_NE(verified.text.find(c.warning), std::string::npos) << verified.text;
            }
            // A change no program made is still caught: a line slipped in.
            store::Db outside;
            ASSERT_TRUE(outside.open(store::kEntries,
                                     (t.folder.session("1", year).exercisePath() / "imp.db").string()));
            testing_support::addLine(outside, 99, "31/12/" + year, "OD", "Z", 1, "512000", "AJOUT", 100, 0);
            outside.closeAll();
            EXPECT_EQ(integrity(t.folder, year).status, exporter::kExitIntegrity);
        }
    }
}
