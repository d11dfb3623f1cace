#include "tools/closing_ops.h"

#include "files/copy_folder.h"
#include "files/staged_folder.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "tools/exercise_transaction.h"
#include "tools_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

using namespace tools;
using namespace tools_testing;

namespace {

const Box kQuestion{"ATTENTION",
                    "Vous êtes sur le point de supprimer toutes les données de l'exercice en cours! "
                    "Etes-vous sûr de vouloir clôturer l'exercice maintenant? "};
const Box kDone{"Exercice clôturé ", "La clôture de l'exercice est terminée ! "};

struct Account {
    const char* number;
    long long openingDebit, openingCredit;
    std::vector<std::pair<long long, long long>> lines; // debit, credit
    long long closedDebit, closedCredit;
};

// Classes 6 and 7 close at zero: 601000 (an opening left by an older closing) and 602000 make a
// loss of 60 000 030.00, which 129000 carries forward.
const std::vector<Account> kAccounts = {
    {"401000", 100000, 0, {{250000, 0}, {0, 400000}}, 0, 50000}, // 1 000.00 + 2 500.00 - 4 000.00
    {"411000", 0, 30000, {}, 0, 30000},
    {"512000", 10000, 0, {{0, 10000}}, 0, 0},
    {"101000", 5000000000, 0, {}, 5000000000, 0},
    {"601000", 5000, 2000, {}, 0, 0},
    {"602000", 0, 0, {{3000000000, 0}, {3000000000, 0}}, 0, 0},
    {"129000", 0, 0, {}, 6000003000, 0},
};
constexpr std::size_t kChart = 6; // the sub-accounts before the closing

// Every sub-account with its closing balance as opening, and no entry: what a trial balance then reads.
void expectClosedExercise(store::Db& d) {
    d.query(store::kTables, "select numcpte,SoldeouvD,SoldeOuvC,lib from fpcd order by rowid");
    for (const Account& a : kAccounts) {
        ASSERT_TRUE(d.next(store::kTables)) << a.number;
        EXPECT_EQ(d.text(store::kTables, 0), a.number);
        EXPECT_EQ(d.integer(store::kTables, 1), a.closedDebit) << a.number;
        EXPECT_EQ(d.integer(store::kTables, 2), a.closedCredit) << a.number;
        EXPECT_EQ(d.text(store::kTables, 3),
                  a.number == std::string("129000") ? "RESULTAT DE L'EXERCICE (PERTE)" : "COMPTE");
    }
    EXPECT_FALSE(d.next(store::kTables));
    EXPECT_EQ(d.scalar(store::kEntries, "select count(*) from fimp"), 0);
}

struct ClosingTest : ToolsTest {
    void SetUp() override {
        ToolsTest::SetUp();
        int folio = 1;
        for (std::size_t i = 0; i < kChart; ++i) {
            const Account& a = kAccounts[i];
            addSubAccount(db, a.number, "COMPTE", a.openingDebit, a.openingCredit);
            int line = 1;
            for (auto [debit, credit] : a.lines)
                addLine(db, folio, "10/03/2020", "OD", "1", line++, a.number, "LIGNE", debit, credit);
            ++folio;
        }
        testing_support::validateEveryFolio(db);
    }
    // The closing takes validated folios only (its refusal has a test of its own): lines added by a
    // test are validated too.
    bool close() {
        testing_support::validateEveryFolio(db);
        return closeExercise(db, dialogs, session, status(), bar());
    }
    std::vector<std::string> state() {
        auto out = rows(store::kTables, "fpcd");
        for (const auto& r : rows(store::kEntries, "fimp"))
            out.push_back(r);
        for (const auto& r : rows(store::kBalance, "fbal"))
            out.push_back(r);
        for (const auto& r : rows(store::kSheet, "fcloture"))
            out.push_back(r);
        return out;
    }
    void expectClosedBalances() { expectClosedExercise(db); }
};

} // namespace

TEST_F(ClosingTest, ClosingBalancesBecomeOpeningsAndEntriesGo) {
    db.update(store::kBalance, "insert into fbal (numcpte,AsD) values ('100000',1)"); // an earlier run
    // Reads left pending on the files the closing changes, as the window's own checks leave them.
    db.query(store::kEntries, "select * from fimp");
    ASSERT_TRUE(db.next(store::kEntries));
    db.query(store::kBalance, "select * from fbal");
    ASSERT_TRUE(db.next(store::kBalance));
    const auto before = folderBytes(session.exercisePath());
    dialogs.answerYesNoCancel(ui::Answer::Yes);

    EXPECT_TRUE(close());

    expectClosedBalances();
    // fbal carries exactly one row per sub-account with its closing balance.
    db.query(store::kBalance, "select numcpte,AsD,AsC,lib,Mvtd from fbal order by rowid");
    for (const Account& a : kAccounts) {
        ASSERT_TRUE(db.next(store::kBalance));
        EXPECT_EQ(db.text(store::kBalance, 0), a.number);
        EXPECT_EQ(db.integer(store::kBalance, 1), a.closedDebit);
        EXPECT_EQ(db.integer(store::kBalance, 2), a.closedCredit);
        EXPECT_EQ(db.text(store::kBalance, 3) + db.text(store::kBalance, 4), "");
    }
    EXPECT_FALSE(db.next(store::kBalance));
    // bil.db keeps the year's figures per sub-account: openings, the year's lines, those of the
    // folios that move cash (folio 3, on the bank).
    EXPECT_EQ(rows(store::kSheet, "fcloture"), (std::vector<std::string>{
                                                   "2020|401000|COMPTE|100000|0|250000|400000|0|0||",
                                                   "2020|411000|COMPTE|0|30000|0|0|0|0||",
                                                   "2020|512000|COMPTE|10000|0|0|10000|0|10000||",
                                                   "2020|101000|COMPTE|5000000000|0|0|0|0|0||",
                                                   "2020|601000|COMPTE|3000|0|0|0|0|0||",
                                                   "2020|602000|COMPTE|0|0|6000000000|0|0|0||",
                                               }));
    EXPECT_TRUE(store::hasClosedYear(db, 2020));
    // oldata/Dossier 1/2020 holds the exercise as it stood before.
    EXPECT_EQ(closingCopyPath(session), folder.path() / "oldata" / "Dossier 1" / "2020");
    EXPECT_EQ(folderBytes(closingCopyPath(session)), before);

    EXPECT_EQ(dialogs.questions, std::vector<Box>{kQuestion});
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    EXPECT_EQ(dialogs.messages, std::vector<Box>{kDone});
    EXPECT_EQ(
        statuses,
        (std::vector<std::string>{
            "Sauvegarde de l'exercice en cours...", "Sauvegarde de l'exercice en cours terminée!",
            "Initialisation du fichier solde temporaire...",
            "Transfert des soldes initiaux vers le fichier des soldes temporaire...",
            "Calcul des soldes finaux de l'exercice...",
            "Transfert des nouveaux soldes dans la tables des sous-comptes...",
            "Suppression des mouvements de l'exercice", "", store::fingerprintText(store::trailHead(db))}));
    // 1 for the safety copy, then six steps (one per sub-account) as each of the three passes ends,
    // then back to 0.
    EXPECT_EQ(progress, (std::vector<int>{1, 7, 13, 19, 0}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ClosingTest, ProgressStopsAtTheEndOfItsRange) {
    db.update(store::kTables, "begin");
    for (int i = 0; i < 200; ++i)
        addSubAccount(db, std::to_string(300000 + i), "COMPTE", i, 0);
    db.update(store::kTables, "commit");
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(close());
    EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), kClosingSteps);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), kClosingSteps), 1);
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeouvD from fpcd where numcpte='300199'"), 199);
}

TEST_F(ClosingTest, AnythingButYesChangesNothing) {
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Cancel}) {
        const auto before = state();
        dialogs.answerYesNoCancel(answer);
        EXPECT_FALSE(close());
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(fs::exists(folder.path() / "oldata"));
        EXPECT_FALSE(store::hasClosedYear(db, 2020));
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(statuses.empty());
        EXPECT_TRUE(progress.empty());
    }
}

TEST_F(ClosingTest, FailedSafetyCopyStopsBeforeAnythingChanges) {
    std::ofstream(folder.path() / "oldata") << "a file where the copy should go";
    db.update(store::kBalance, "insert into fbal (numcpte,AsD) values ('100000',1)");
    const auto before = state();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_FALSE(close());
    EXPECT_EQ(state(), before);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Erreur");
    const std::string& text = dialogs.messages[0].text;
    EXPECT_TRUE(
        text.starts_with("La copie de sécurité de l'exercice dans oldata a échoué : Impossible de créer"))
        << text;
    EXPECT_TRUE(text.ends_with(". L'exercice n'a pas été clôturé.")) << text;
    EXPECT_EQ(statuses, (std::vector<std::string>{"Sauvegarde de l'exercice en cours...", ""}));
    EXPECT_EQ(progress, (std::vector<int>{1, 0}));
}

// The safety copy is made whole beside its place and takes it only once each database of it opens.
TEST_F(ClosingTest, SafetyCopyThatDoesNotOpenStopsTheClosingAndKeepsTheFormerCopy) {
    const fs::path oldata = closingCopyPath(session);
    fs::create_directories(oldata);
    std::ofstream(oldata / "previous.txt") << "an earlier safety copy";
    {
        std::fstream damaged(exerciseFile("bil.db"), std::ios::in | std::ios::out | std::ios::binary);
        damaged.write("garbage, not a database", 23);
    }
    const auto before = state();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_FALSE(close());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{
                  {"Erreur", "La copie de sécurité de l'exercice dans oldata a échoué : Sauvegarde "
                             "endommagée : " +
                                 (oldata / "bil.db").string() + " !. L'exercice n'a pas été clôturé."}}));
    EXPECT_EQ(entries(oldata.parent_path()), std::vector<std::string>{"2020"});
    EXPECT_EQ(entries(oldata), std::vector<std::string>{"previous.txt"});
}

// A net balance past 64 bits was stored as a floating-point number by SQLite.
TEST_F(ClosingTest, BalanceTooLargeForSixtyFourBitsIsRefusedAndNothingChanges) {
    constexpr long long kLargest = 99999999999999999LL;
    addSubAccount(db, "512900", "BANQUE", kLargest, 0);
    db.update(store::kEntries, "begin");
    for (int line = 1; line <= 92; ++line) // each sum fits, the opening balance plus the sum does not
        addLine(db, 50, "12/03/2020", "BQ", "9", line, "512900", "DEPOT", kLargest, 0);
    db.update(store::kEntries, "commit");
    const auto before = state();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_FALSE(close());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", store::kTotalTooLarge}}));
    EXPECT_TRUE(errors.empty());
}

// A read that breaks off midway would have saved part of the year as its N - 1 figures.
TEST_F(ClosingTest, DamagedPageStopsTheClosingAndNothingChanges) {
    db.update(store::kEntries, "begin");
    for (int i = 0; i < 3000; ++i)
        addLine(db, 100 + i / 2, "12/03/2020", "OD", "9", i % 2 + 1, "512000", "LIGNE", i % 2 ? 0 : 100,
                i % 2 ? 100 : 0);
    db.update(store::kEntries, "commit");
    db.close(store::kEntries);
    testing_support::damageIndexLeaf(exerciseFile("imp.db"), "fimp_folio");
    ASSERT_TRUE(db.open(store::kEntries, exerciseFile("imp.db").string()));
    const auto tables = rows(store::kTables, "fpcd");
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_FALSE(close());
    EXPECT_EQ(rows(store::kTables, "fpcd"), tables);
    EXPECT_FALSE(store::hasClosedYear(db, 2020));
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors[0].starts_with("database disk image is malformed")) << errors[0];
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "La clôture de l'exercice n'a pas abouti : "
                                                             "l'exercice est resté tel qu'il était."}}));
}

// Each file commits on its own in WAL: the closing would no longer be atomic, so it does not start.
TEST_F(ClosingTest, FileSwitchedToWalBehindTheProgramStopsTheClosing) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(exerciseFile("bal.db").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "pragma journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const auto before = state();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_FALSE(close());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(errors,
              std::vector<std::string>{"Base bal en mode de journal wal : modification impossible !"});
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "La clôture de l'exercice n'a pas abouti : "
                                                             "l'exercice est resté tel qu'il était."}}));
}

// A statement refused after the balances are computed: the new openings must not stay without the
// deletion, nor the deletion without them.
TEST_F(ClosingTest, FailureAfterTheBalancesLeavesTheExerciseAsItWas) {
    const struct {
        int conn;
        const char* trigger;
        const char* reason;
    } cases[] = {
        {store::kEntries,
         "create trigger refuse before delete on fimp begin select raise(abort,'fimp verrouillée'); end",
         "fimp verrouillée"},
        {store::kTables,
         "create trigger refuse before update on fpcd begin select raise(abort,'fpcd verrouillée'); end",
         "fpcd verrouillée"},
        {store::kSheet,
         "create trigger refuse before insert on fcloture begin select raise(abort,'fcloture verrouillée'); "
         "end",
         "fcloture verrouillée"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_TRUE(db.update(c.conn, c.trigger));
        const auto before = state();
        errors.clear();
        dialogs.clear();
        progress.clear();
        dialogs.answerYesNoCancel(ui::Answer::Yes);

        EXPECT_FALSE(close());
        EXPECT_EQ(state(), before);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with(c.reason)) << errors[0];
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "La clôture de l'exercice n'a pas abouti : "
                                                                 "l'exercice est resté tel qu'il était."}}));
        EXPECT_EQ(progress.back(), 0);
        ASSERT_TRUE(db.update(c.conn, "drop trigger refuse"));
    }
    // Nothing stays attached or locked: the closing then goes through.
    errors.clear();
    dialogs.clear();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_TRUE(close());
    expectClosedBalances();
    EXPECT_TRUE(errors.empty());
}

// The program stopped short of the end (power cut, killed): the next start finds the exercise as it was.
TEST_F(ClosingTest, InterruptionLeavesTheExerciseAsItWas) {
    if (testing_support::kNoFork) GTEST_SKIP() << testing_support::kNoForkReason;
    const auto before = state();
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            // Connections of its own: a connection does not cross a fork.
            store::Db interrupted;
            std::string failure;
            if (!store::openExerciseDatabases(interrupted, session, failure)) _exit(1);
            testing_support::ScriptedDialogs answers;
            answers.answerYesNoCancel(ui::Answer::Yes);
            // The new openings are written, the entries not yet deleted.
            auto stopAtDeletion = [](const std::string& s) {
                if (s == "Suppression des mouvements de l'exercice") _exit(3);
            };
            closeExercise(interrupted, answers, session, stopAtDeletion, [](int, int) {});
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(state(), before);
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_TRUE(close());
    expectClosedBalances();
    EXPECT_TRUE(errors.empty());
}

// A closed exercise is not closed twice; lines on numbers that have no sub-account stop the closing
// before its question: they would be deleted and carried nowhere.
TEST_F(ClosingTest, RefusedWhenClosedOrWhenLinesHaveNoSubAccount) {
    for (int n = 0; n < 21; ++n)
        addLine(db, 100 + n, "11/03/2020", "OD", "2", 1, std::to_string(999900 + n), "ORPHELINE", 123, 0);
    const auto before = state();
    EXPECT_FALSE(close());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(fs::exists(folder.path() / "oldata"));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "Des écritures portent sur des comptes absents de la table des "
                                           "sous-comptes : 999900, 999901, 999902, 999903, 999904, 999905, "
                                           "999906, 999907, 999908, 999909, 999910, 999911, 999912, 999913, "
                                           "999914, 999915, 999916, 999917, 999918, 999919, \u2026"}}));

    db.update(store::kEntries, "delete from fimp where numcpte like '9999%'");
    dialogs.clear();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(close());
    expectClosedBalances();
    // Closed: refused before anything else, even with lines on unknown numbers.
    addLine(db, 200, "11/03/2020", "OD", "2", 1, "999999", "ORPHELINE", 123, 0);
    const auto closed = state();
    dialogs.clear();
    EXPECT_FALSE(close());
    EXPECT_EQ(state(), closed);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Cet exercice est déjà clôturé !"}}));
    EXPECT_TRUE(dialogs.questions.empty());
}

// Every folio must be validated: the closing names those that are not, before its question.
TEST_F(ClosingTest, RefusedWhileAFolioIsNotValidated) {
    addLine(db, 40, "11/03/2020", "OD", "2", 1, "512000", "LIGNE", 100, 0);
    addLine(db, 40, "11/03/2020", "OD", "2", 2, "401000", "LIGNE", 0, 100);
    const auto before = state();
    EXPECT_FALSE(closeExercise(db, dialogs, session, status(), bar()));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Folios non validés : 40"}}));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(state(), before);
}

// The closing of books kept through the trail: one record for the deleted lines and the new openings,
// the period closed up to 31/12 so that nothing can be added, and both the closed exercise and its
// safety copy verify; the copy's lines are those the record names.
TEST_F(ClosingTest, OneRecordClosesTheYearAndBothTheYearAndItsCopyVerify) {
    // Start the trail over the fixture's books, then validate them as the program does.
    ASSERT_TRUE(db.update(store::kEntries, "delete from fvalidation"));
    ASSERT_TRUE(db.update(store::kEntries, "drop table fpiste"));
    ASSERT_TRUE(store::startTrailIfMissing(db));
    testing_support::validateEveryFolio(db);
    const std::int64_t records = count(store::kEntries, "fpiste");
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(close());
    EXPECT_EQ(count(store::kEntries, "fpiste"), records + 2); // the closing, then the closed period
    db.query(store::kEntries, "select operation,avant,apres from fpiste order by seq desc limit 2");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "CLOTURE PERIODE");
    EXPECT_EQ(db.text(store::kEntries, 2),
              "P|31/12/2020|" + std::to_string(store::dateToDatenum("31/12/2020")));
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "CLOTURE");
    const std::string digest = store::splitItems(db.text(store::kEntries, 1)).front();
    EXPECT_EQ(digest.rfind("D|5|", 0), 0u) << digest;
    EXPECT_NE(db.text(store::kEntries, 2).find("O|129000|6000003000|0"), std::string::npos);
    releaseResult(db, store::kEntries);
    EXPECT_EQ(store::lockDate(db)->date, "31/12/2020");
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});

    // oldata/Dossier 1/2020 is the exercise folder of a program folder oldata.
    store::Db copy;
    std::string failure;
    ASSERT_TRUE(store::openExerciseDatabases(copy, {folder.path() / "oldata", "1", "2020"}, failure))
        << failure;
    EXPECT_TRUE(store::checkIntegrity(copy).intact());
    EXPECT_EQ(store::linesDigest(store::queryLineItems(
                  copy, store::kEntries, std::string("select ") + store::kLineColumns + " from fimp")),
              digest);
}

// A next year that has closed a period keeps its openings: the closing says so and does not ask.
TEST_F(ClosingTest, ANextYearWithAClosedPeriodKeepsItsOpenings) {
    {
        store::Db next;
        folder.openExercise(next, "1", "2021");
        ASSERT_TRUE(next.update(store::kEntries, "begin"));
        ASSERT_TRUE(store::recordLockDate(next, {}, "31/01/2021"));
        ASSERT_TRUE(next.update(store::kEntries, "commit"));
    }
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(close());
    EXPECT_EQ(dialogs.questions, std::vector<Box>{kQuestion});
    EXPECT_EQ(dialogs.messages.front(),
              (Box{"Information", "L'exercice 2021 a clôturé une période (jusqu'au 31/01/2021) : ses soldes "
                                  "d'ouverture ne seront pas mis à jour."}));
}

TEST_F(ClosingTest, NextYearStartsFromTheClosedFolder) {
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(close());
    store::Db next;
    folder.openExercise(next, "1", "2021");
    expectClosedExercise(next);
}

// Year 2021 was opened before 2020 was closed: the closing asks whether to update its openings.
TEST_F(ClosingTest, AnExistingNextYearIsUpdatedOnlyWhenAsked) {
    const Box kNext{"Exercice suivant",
                    "L'exercice 2021 existe déjà. Voulez-vous mettre à jour ses soldes d'ouverture ?"};
    std::string error;
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        fs::remove_all(folder.path() / "Dossier 1" / "2021");
        {
            store::Db next;
            folder.openExercise(next, "1", "2021");
            addSubAccount(next, "530000", "CAISSE", 700, 0); // opened in 2021 only
            next.update(store::kTables, "update fpcd set SoldeouvD=1, SoldeOuvC=1 where numcpte='411000'");
        }
        dialogs.clear();
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        dialogs.answerYesNo(yes);
        ASSERT_TRUE(close());
        EXPECT_EQ(dialogs.questions, (std::vector<Box>{kQuestion, kNext}));
        store::Db next;
        folder.openExercise(next, "1", "2021");
        EXPECT_EQ(next.scalar(store::kTables, "select SoldeOuvC from fpcd where numcpte='411000'"),
                  yes ? 30000 : 1);
        // 2021 opened on 2020's provisional closing balances, the loss already in 129000.
        EXPECT_EQ(next.scalar(store::kTables, "select SoldeouvD from fpcd where numcpte='129000'"),
                  6000003000);
        EXPECT_EQ(next.scalar(store::kTables, "select SoldeouvD from fpcd where numcpte='530000'"), 700);
        EXPECT_EQ(store::hasClosedYear(next, 2020), yes);
        EXPECT_EQ(next.scalar(store::kSheet, "select count(*) from fcloture where exercice=2020"),
                  yes ? 6 : 0);
        // The new openings are recorded in 2021's own trail, naming the closing they come from.
        next.query(store::kEntries, "select operation,avant from fpiste order by seq desc limit 1");
        ASSERT_TRUE(next.next(store::kEntries));
        EXPECT_EQ(next.text(store::kEntries, 0), yes ? "REPORT" : "GENESE");
        if (yes) {
            EXPECT_EQ(next.text(store::kEntries, 1).rfind("H|", 0), 0u);
        }
        // Back to the open 2020 for the next round.
        next.closeAll();
        db.closeAll();
        fs::remove_all(session.exercisePath());
        ASSERT_TRUE(files::copyFolder(closingCopyPath(session), session.exercisePath(), error));
        folder.openExercise(db, "1", "2020");
        fs::remove_all(folder.path() / "oldata");
    }
}
