#include "files/system.h"
#include "tools/closing_ops.h"

#include "files/copy_folder.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/tables_trail.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "store/year_state.h"
#include "support/fixed_clock.h"
#include "tools/exercise_transaction.h"
#include "tools/period_ops.h"
#include "tools_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

using namespace tools;
using namespace tools_testing;
using testing_support::TodayIs;

namespace {

const Box kQuestion{"ATTENTION",
                    "Clôturer définitivement l'exercice 2020 ? Ses écritures restent consultables "
                    "mais plus rien ne pourra y être modifié, et ses soldes de clôture deviendront "
                    "les soldes d'ouverture de l'exercice 2021."};
const Box kDone{"Exercice clôturé ", "La clôture de l'exercice est terminée ! "};
const Box kCreated{"Information", "L'exercice 2021 a été créé : ses soldes d'ouverture sont les soldes de "
                                  "clôture de 2020."};
const Box kNotClosed{"Erreur",
                     "La clôture de l'exercice n'a pas abouti : l'exercice est resté tel qu'il était."};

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
constexpr std::size_t kChart = 6; // the sub-accounts of 2020

// A year's sub-accounts with their openings and titles, in number order.
std::vector<std::string> openings(store::Db& d) {
    std::vector<std::string> out;
    d.query(store::kTables, "select numcpte,SoldeouvD,SoldeOuvC,lib from fpcd order by numcpte");
    while (d.next(store::kTables))
        out.push_back(d.text(store::kTables, 0) + "|" + d.text(store::kTables, 1) + "|" +
                      d.text(store::kTables, 2) + "|" + d.text(store::kTables, 3));
    return out;
}

// 2020's closing balances as the next year's openings.
std::vector<std::string> closingBalances(std::vector<std::string> extra = {}) {
    std::vector<std::string> out = std::move(extra);
    for (const Account& a : kAccounts)
        out.push_back(std::string(a.number) + "|" + std::to_string(a.closedDebit) + "|" +
                      std::to_string(a.closedCredit) + "|" +
                      (a.number == std::string("129000") ? "RESULTAT DE L'EXERCICE (PERTE)" : "COMPTE"));
    std::sort(out.begin(), out.end());
    return out;
}

struct ClosingTest : ToolsTest {
    TodayIs afterTheYear{{2021, 1, 4}};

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
    // The closing takes validated folios only: lines added by a test are validated too.
    bool close() {
        testing_support::validateEveryFolio(db);
        return closeExercise(db, dialogs, session, status(), bar());
    }
    // Everything of the year that a closing could change, and whether it is closed.
    std::vector<std::string> state() {
        std::vector<std::string> out;
        for (const auto& [conn, table] :
             {std::pair{store::kTables, "fpcd"}, std::pair{store::kEntries, "fimp"},
              std::pair{store::kEntries, "fvalidation"}, std::pair{store::kEntries, "fverrou"},
              std::pair{store::kEntries, "fpiste"}, std::pair{store::kSheet, "fcloture"}})
            for (const auto& r : rows(conn, table))
                out.push_back(std::string(table) + ":" + r);
        out.push_back(store::closedYearRefusal(db).value_or("ouvert"));
        return out;
    }
    fs::path nextYear() const { return folder.path() / "Dossier 1" / "2021"; }
    // Another program writing into the year: a connection of its own.
    void recordElsewhere(int folio, const std::string& date) {
        store::Db other;
        ASSERT_TRUE(other.open(store::kEntries, exerciseFile("imp.db").string()));
        addLine(other, folio, date, "OD", "9", 1, "512000", "AUTRE PROGRAMME", 900, 0);
    }
};

} // namespace

// The year stays whole and is marked closed; its figures are saved, its period closed to 31/12, one
// CLOTURE record ends its trail sealing its lines, and the next year is made on its closing balances.
TEST_F(ClosingTest, YearStaysWholeAndTheNextYearOpensOnItsClosingBalances) {
    // The fixture's books were written directly: the trail starts over them, as for books older than it.
    ASSERT_TRUE(db.update(store::kEntries, "delete from fvalidation"));
    testing_support::restartTrail(db);
    testing_support::validateEveryFolio(db);
    db.update(store::kBalance, "insert into fbal (numcpte,AsD) values ('100000',1)"); // an earlier run
    // Reads left pending on the files the closing changes, as the window's own checks leave them.
    db.query(store::kEntries, "select * from fimp");
    ASSERT_TRUE(db.next(store::kEntries));
    const auto before = folderBytes(session.exercisePath());
    const auto books = rows(store::kTables, "fpcd");
    const auto lines = rows(store::kEntries, "fimp");
    dialogs.answerYesNoCancel(ui::Answer::Yes);

    EXPECT_TRUE(close());

    EXPECT_EQ(rows(store::kTables, "fpcd"), books);
    EXPECT_EQ(rows(store::kEntries, "fimp"), lines);
    EXPECT_EQ(store::closedYearRefusal(db), store::closedYearText(2020));
    EXPECT_EQ(store::closedYearText(2020), "L'exercice 2020 est clôturé : il ne peut plus être modifié.");
    EXPECT_EQ(store::lockDate(db)->date, "31/12/2020");
    // bil.db keeps the year's figures per sub-account: openings, the year's lines, those of the
    // folios that move cash (folio 3, on the bank).
    const std::vector<std::string> figures = {
        "2020|401000|COMPTE|100000|0|250000|400000|0|0||",
        "2020|411000|COMPTE|0|30000|0|0|0|0||",
        "2020|512000|COMPTE|10000|0|0|10000|0|10000||",
        "2020|101000|COMPTE|5000000000|0|0|0|0|0||",
        "2020|601000|COMPTE|3000|0|0|0|0|0||",
        "2020|602000|COMPTE|0|0|6000000000|0|0|0||",
    };
    EXPECT_EQ(rows(store::kSheet, "fcloture"), figures);
    // The trail ends with the period closed to 31/12, then the closing, which seals every line as it
    // stands and names the mark.
    db.query(store::kEntries,
             "select operation,avant,apres,seq,empreinte from fpiste_texte order by seq desc limit 2");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "CLOTURE");
    const std::string follows = db.text(store::kEntries, 1);
    const std::string closing = db.text(store::kEntries, 2);
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "CLOTURE PERIODE");
    // The closing names the record it follows.
    EXPECT_EQ(follows, "H|" + db.text(store::kEntries, 3) + "|" + db.text(store::kEntries, 4));
    releaseResult(db, store::kEntries);
    const std::string seal = store::sealedLinesItem(
        db, store::kEntries, std::string("select ") + store::kLineColumns + " from fimp order by folio");
    EXPECT_EQ(seal.rfind("S|5|", 0), 0u) << seal;
    // The seal, the mark, then the year's figures as fcloture holds them.
    EXPECT_EQ(closing, store::joinItems([&] {
                  std::vector<std::string> items{seal, "C|2020|04/01/2021"};
                  for (std::string& f : store::closedYearItems(db, store::kSheet, "main", 2020))
                      items.push_back(std::move(f));
                  return items;
              }()));
    EXPECT_NE(closing.find("\nF|2020|"), std::string::npos);
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
    // oldata/Dossier 1/2020 holds the exercise as it stood before.
    EXPECT_EQ(closingCopyPath(session), folder.path() / "oldata" / "Dossier 1" / "2020");
    EXPECT_EQ(folderBytes(closingCopyPath(session)), before);

    // 2021 opens on the closing balances, with 2020's figures for its N - 1 and a trail chained to 2020's.
    store::Db next;
    folder.openExercise(next, "1", "2021");
    EXPECT_EQ(openings(next), closingBalances());
    EXPECT_EQ(next.scalar(store::kEntries, "select count(*) from fimp"), 0);
    EXPECT_TRUE(store::hasClosedYear(next, 2020));
    EXPECT_EQ(next.scalar(store::kSheet, "select count(*) from fcloture where exercice=2020"), 6);
    EXPECT_EQ(store::closedYearRefusal(next), std::nullopt);
    next.query(store::kEntries, "select operation,avant from fpiste_texte order by seq");
    ASSERT_TRUE(next.next(store::kEntries));
    EXPECT_EQ(next.text(store::kEntries, 0), "GENESE");
    const std::string head =
        "H|" + std::to_string(store::trailHead(db).seq) + "|" + store::trailHead(db).hash;
    EXPECT_EQ(next.text(store::kEntries, 1), head);
    ASSERT_TRUE(next.next(store::kEntries));
    EXPECT_EQ(next.text(store::kEntries, 0), "REPORT");
    EXPECT_EQ(next.text(store::kEntries, 1), head);
    ASSERT_TRUE(next.next(store::kEntries));
    EXPECT_EQ(next.text(store::kEntries, 0), "CHIFFRES N-1"); // the N - 1 figures come with their record
    ASSERT_TRUE(next.next(store::kEntries));
    EXPECT_EQ(next.text(store::kEntries, 0), "ETAT DES TABLES"); // at its first opening
    EXPECT_FALSE(next.next(store::kEntries));
    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
    // Figures changed in the next year's bil.db are an alteration there.
    next.update(store::kSheet, "update fcloture set TotalD=TotalD+1 where exercice=2020 and rowid=1");
    EXPECT_EQ(store::checkIntegrity(next).problems.size(), 1u);

    EXPECT_EQ(dialogs.questions, std::vector<Box>{kQuestion});
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{kDone, kCreated}));
    EXPECT_EQ(statuses,
              (std::vector<std::string>{
                  "Sauvegarde de l'exercice en cours...", "Sauvegarde de l'exercice en cours terminée!",
                  "Calcul des soldes finaux de l'exercice...", "Enregistrement des chiffres de l'exercice...",
                  "Création de l'exercice 2021...", "", store::fingerprintText(store::trailHead(db))}));
    EXPECT_EQ(progress, (std::vector<int>{1, 100, 200, kClosingSteps, 0}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The rules in their order, each refused by one box before the question, nothing changed: each round
// puts right the rule refused in the round before.
TEST_F(ClosingTest, RulesAreCheckedInTheirOrder) {
    {
        store::Db previous;
        folder.openExercise(previous, "1", "2019"); // an open previous year
    }
    addLine(db, 50, "11/03/2020", "OD", "2", 1, "999999", "ORPHELINE", 123, 0);
    addLine(db, 40, "11/03/2020", "OD", "2", 1, "512000", "LIGNE", 100, 0);
    addLine(db, 40, "11/03/2020", "OD", "2", 2, "401000", "LIGNE", 0, 100);
    std::vector<std::function<void()>> putRight = {
        [] {
            store::setToday({2021, 1, 1});
        },
        [&] {
            store::Db previous;
            folder.openExercise(previous, "1", "2019");
            ASSERT_TRUE(previous.update(store::kEntries, "begin"));
            ASSERT_TRUE(store::markYearClosed(previous, {}, 2019, "02/01/2020"));
            ASSERT_TRUE(previous.update(store::kEntries, "commit"));
        },
        [&] { db.update(store::kEntries, "delete from fimp where folio=50"); },
        [&] { testing_support::validateEveryFolio(db); },
    };
    store::setToday({2020, 12, 31});
    const std::vector<std::string> refusals = {
        "L'exercice 2020 se termine le 31/12/2020 : il ne peut être clôturé qu'à partir du 01/01/2021 !",
        "L'exercice 2019 n'est pas clôturé : clôturez-le d'abord !",
        "Des écritures portent sur des comptes absents de la table des sous-comptes : 999999",
        "Le folio 40 n'est pas validé. Validez-le dans Imputations › Validation des folios.",
    };
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        SCOPED_TRACE(refusals[i]);
        const auto before = state();
        dialogs.clear();
        EXPECT_FALSE(closeExercise(db, dialogs, session, status(), bar()));
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", refusals[i]}}));
        EXPECT_TRUE(dialogs.questions.empty());
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(fs::exists(folder.path() / "oldata"));
        putRight[i]();
    }
    dialogs.clear();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(closeExercise(db, dialogs, session, status(), bar()));
    // Closed: refused before anything else.
    const auto closed = state();
    dialogs.clear();
    EXPECT_FALSE(closeExercise(db, dialogs, session, status(), bar()));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Cet exercice est déjà clôturé !"}}));
    EXPECT_EQ(state(), closed);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A line recorded by another program while the question is open is seen under the write lock: the
// closing, and the period closing, are refused and change nothing.
TEST_F(ClosingTest, LineRecordedWhileTheQuestionIsOpenIsRefused) {
    const auto before = state();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    dialogs.meanwhile([&] { recordElsewhere(99, "20/12/2020"); });
    EXPECT_FALSE(closeExercise(db, dialogs, session, status(), bar()));
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "Le folio 99 est déséquilibré. Soldez-le, puis validez-le."}}));
    EXPECT_EQ(store::closedYearRefusal(db), std::nullopt);
    EXPECT_EQ(rows(store::kSheet, "fcloture"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(nextYear()));
    EXPECT_EQ(progress.back(), 0);

    dialogs.clear();
    dialogs.answerYesNo(true);
    dialogs.meanwhile([&] { recordElsewhere(98, "15/01/2020"); });
    EXPECT_FALSE(closePeriod(db, dialogs, "2020", "31/01/2020"));
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "Le folio 98 est déséquilibré. Soldez-le, puis validez-le."}}));
    EXPECT_FALSE(store::lockDate(db));
    db.update(store::kEntries, "delete from fimp where folio>=98");
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ClosingTest, AnythingButYesChangesNothing) {
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Cancel}) {
        const auto before = state();
        dialogs.answerYesNoCancel(answer);
        EXPECT_FALSE(close());
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(fs::exists(folder.path() / "oldata"));
        EXPECT_FALSE(fs::exists(nextYear()));
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(statuses.empty());
        EXPECT_TRUE(progress.empty());
    }
}

TEST_F(ClosingTest, FailedSafetyCopyStopsBeforeAnythingChanges) {
    std::ofstream(folder.path() / "oldata") << "a file where the copy should go";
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
        std::fstream damaged(exerciseFile("glprint.db"), std::ios::in | std::ios::out | std::ios::binary);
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
                                 (oldata / "glprint.db").string() + " !. L'exercice n'a pas été clôturé."}}));
    EXPECT_EQ(entries(oldata.parent_path()), std::vector<std::string>{"2020"});
    EXPECT_EQ(entries(oldata), std::vector<std::string>{"previous.txt"});
}

// A net balance past 64 bits would have been carried inexactly.
TEST_F(ClosingTest, BalanceTooLargeForSixtyFourBitsIsRefusedAndNothingChanges) {
    constexpr long long kLargest = 99999999999999999LL;
    addSubAccount(db, "512900", "BANQUE", kLargest, 0);
    db.update(store::kEntries, "begin");
    for (int line = 1; line <= 92; ++line) // each sum fits, the opening balance plus the sum does not
        addLine(db, 50, "12/03/2020", "BQ", "9", line, "512900", "DEPOT", kLargest, 0);
    db.update(store::kEntries, "commit");
    testing_support::validateEveryFolio(db);
    const auto before = state();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_FALSE(close());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", store::kTotalTooLarge}}));
    EXPECT_TRUE(errors.empty());
}

// A read that breaks off midway is no answer: neither closing decides on part of the folios (every one of
// them validated here, before the damage, so that the read is the closing's own).
TEST_F(ClosingTest, DamagedPageStopsTheClosingsAndNothingChanges) {
    db.update(store::kEntries, "begin");
    for (int i = 0; i < 3000; ++i)
        addLine(db, 100 + i / 2, "12/03/2020", "OD", "9", i % 2 + 1, "512000", "LIGNE", i % 2 ? 0 : 100,
                i % 2 ? 100 : 0);
    db.update(store::kEntries, "commit");
    testing_support::validateEveryFolio(db);
    db.close(store::kEntries);
    for (const char* index : {"fimp_folio", "fimp_folio_lines"})
        testing_support::damageIndexLeaf(exerciseFile("imp.db"), index);
    ASSERT_TRUE(db.open(store::kEntries, exerciseFile("imp.db").string()));
    const auto tables = rows(store::kTables, "fpcd");

    EXPECT_FALSE(closeExercise(db, dialogs, session, status(), bar()));
    EXPECT_EQ(dialogs.messages, std::vector<Box>{kNotClosed});
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors[0].starts_with("Fichier endommagé : ") &&
                errors[0].find("\ndisk I/O error (page check failed)") != std::string::npos)
        << errors[0];

    errors.clear();
    dialogs.clear();
    EXPECT_FALSE(closePeriod(db, dialogs, "2020", "31/03/2020"));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "La clôture de la période n'a pas abouti : rien "
                                                             "n'a été modifié."}}));
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors[0].starts_with("Fichier endommagé : ") &&
                errors[0].find("\ndisk I/O error (page check failed)") != std::string::npos)
        << errors[0];

    EXPECT_EQ(rows(store::kTables, "fpcd"), tables);
    EXPECT_FALSE(store::hasClosedYear(db, 2020));
    EXPECT_FALSE(store::lockDate(db));
    EXPECT_FALSE(fs::exists(nextYear()));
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
    EXPECT_EQ(dialogs.messages, std::vector<Box>{kNotClosed});
}

// A statement refused midway: the saved figures, the closed period, the mark and the record commit
// together or not at all, with an existing next year's openings.
TEST_F(ClosingTest, FailureMidwayLeavesBothYearsAsTheyWere) {
    store::Db next;
    folder.openExercise(next, "1", "2021");
    next.update(store::kTables, "update fpcd set SoldeouvD=1, SoldeOuvC=1 where numcpte='411000'");
    auto nextState = [&] {
        std::vector<std::string> out;
        next.query(store::kTables, "select numcpte,SoldeouvD,SoldeOuvC from fpcd order by rowid");
        while (next.next(store::kTables))
            out.push_back(next.text(store::kTables, 0) + next.text(store::kTables, 1) +
                          next.text(store::kTables, 2));
        out.push_back(std::to_string(next.scalar(store::kEntries, "select count(*) from fpiste")));
        releaseResult(next, store::kEntries);
        return out;
    };
    const struct {
        int conn;
        const char* trigger;
        const char* reason;
    } cases[] = {
        {store::kSheet,
         "create trigger refuse before insert on fcloture begin select raise(abort,'fcloture verrouillée'); "
         "end",
         "fcloture verrouillée"},
        {store::kEntries,
         "create trigger refuse before insert on fverrou begin select raise(abort,'fverrou verrouillée'); "
         "end",
         "fverrou verrouillée"},
        {store::kEntries,
         "create trigger refuse before insert on fpiste when new.code=11 or new.operation='CLOTURE' "
         "begin select raise(abort,'fpiste verrouillée'); end",
         "fpiste verrouillée"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_TRUE(db.update(c.conn, c.trigger));
        const auto before = state();
        const auto nextBefore = nextState();
        errors.clear();
        dialogs.clear();
        progress.clear();
        dialogs.answerYesNoCancel(ui::Answer::Yes);

        EXPECT_FALSE(close());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(nextState(), nextBefore);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with(c.reason)) << errors[0];
        EXPECT_EQ(dialogs.messages, std::vector<Box>{kNotClosed});
        EXPECT_EQ(progress.back(), 0);
        ASSERT_TRUE(db.update(c.conn, "drop trigger refuse"));
    }
    // Nothing stays attached or locked: the closing then goes through.
    errors.clear();
    dialogs.clear();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_TRUE(close());
    EXPECT_EQ(openings(next), closingBalances());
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
            // The figures are being saved, inside the closing's transaction.
            auto stopThere = [](const std::string& s) {
                if (s == "Enregistrement des chiffres de l'exercice...") _exit(3);
            };
            closeExercise(interrupted, answers, session, stopThere, [](int, int) {});
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(fs::exists(nextYear()));
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_TRUE(close());
    EXPECT_TRUE(errors.empty());
}

// Year 2021 was opened before 2020 was closed, closed a period and validated folios: its lines stay,
// and its openings become 2020's closing balances (openings are not lines of a period).
TEST_F(ClosingTest, AnExistingNextYearTakesTheClosingBalancesWhateverItHasClosed) {
    {
        store::Db next;
        folder.openExercise(next, "1", "2021");
        // Opened in 2021 only, as the tables window records it.
        ASSERT_TRUE(store::changeTablesWithTrail(next, [&](const store::TrailPlace& trail) {
            return next.update(store::kTables, "insert into fpcd values ('530000','CAISSE',700,0)") &&
                   store::recordTablesChange(
                       next, trail, store::trail_op::kSubAccount, {},
                       store::subAccountItemsOf(next, store::kTables, "main", "530000")) &&
                   store::appendTrail(next, trail, store::trail_op::kOpening, "",
                                      store::openingItem("530000", "700", "0"));
        }));
        ASSERT_TRUE(next.update(store::kEntries, "begin"));
        addLine(next, 1, "05/01/2021", "OD", "1", 1, "530000", "LIGNE", 100, 0);
        addLine(next, 1, "05/01/2021", "OD", "1", 2, "411000", "LIGNE", 0, 100);
        ASSERT_TRUE(store::appendTrail(
            next, store::trail_op::kLineAdded, "",
            store::joinItems(store::queryLineItems(
                next, store::kEntries, std::string("select ") + store::kLineColumns + " from fimp"))));
        ASSERT_TRUE(next.update(store::kEntries, "commit"));
        testing_support::validateEveryFolio(next);
        ASSERT_TRUE(next.update(store::kEntries, "begin"));
        ASSERT_TRUE(store::recordLockDate(next, {}, "31/01/2021"));
        ASSERT_TRUE(next.update(store::kEntries, "commit"));
    }
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(close());
    EXPECT_EQ(dialogs.questions, std::vector<Box>{kQuestion});
    EXPECT_EQ(
        dialogs.messages,
        (std::vector<Box>{kDone,
                          {"Information", "Les soldes d'ouverture de l'exercice 2021 ont été mis à jour : "
                                          "ce sont les soldes de clôture de 2020."}}));
    store::Db next;
    folder.openExercise(next, "1", "2021");
    EXPECT_EQ(openings(next), closingBalances({"530000|0|0|CAISSE"}));
    EXPECT_EQ(next.scalar(store::kEntries, "select count(*) from fimp"), 2);
    EXPECT_EQ(store::lockDate(next)->date, "31/01/2021");
    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
    EXPECT_EQ(next.scalar(store::kSheet, "select count(*) from fcloture where exercice=2020"), 6);
    // The new openings are recorded in 2021's own trail, naming the closing they come from, then the
    // N - 1 figures copied.
    next.query(store::kEntries, "select operation,avant from fpiste_texte order by seq desc limit 2");
    ASSERT_TRUE(next.next(store::kEntries));
    EXPECT_EQ(next.text(store::kEntries, 0), "CHIFFRES N-1");
    ASSERT_TRUE(next.next(store::kEntries));
    EXPECT_EQ(next.text(store::kEntries, 0), "REPORT");
    EXPECT_EQ(store::splitItems(next.text(store::kEntries, 1)).front(),
              "H|" + std::to_string(store::trailHead(db).seq) + "|" + store::trailHead(db).hash);
    releaseResult(next, store::kEntries);
}

// A missing next year is made under its lock: a sign-in elsewhere never takes the copy in progress for a
// killed closing's leftover, and a sign-in making that year meanwhile refuses the closing.
TEST_F(ClosingTest, TheNextYearIsMadeUnderItsLock) {
    files::ProcessLock otherWindow;
    ASSERT_TRUE(otherWindow.take(store::yearLockFile(nextYear())));
    EXPECT_FALSE(close());
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "L'exercice 2021 est ouvert dans une autre fenêtre : fermez-le "
                                           "avant de clôturer 2020."}}));
    otherWindow.release();
    dialogs.clear();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    std::optional<bool> heldWhileMade;
    testing_support::validateEveryFolio(db);
    EXPECT_TRUE(closeExercise(
        db, dialogs, session,
        [&](const std::string& s) {
            if (s != "Création de l'exercice 2021...") return;
            files::ProcessLock probe;
            heldWhileMade = !probe.take(store::yearLockFile(nextYear()));
        },
        bar()));
    EXPECT_EQ(heldWhileMade, true);
    EXPECT_TRUE(fs::is_directory(nextYear()));
}

// A window on the next year holds its lock: the closing that would carry openings into it is refused,
// and nothing of either year changes; once that window is gone the closing goes on.
TEST_F(ClosingTest, NextYearOpenInAnotherWindowIsNotClosedUnder) {
    {
        store::Db next;
        folder.openExercise(next, "1", "2021");
    }
    const auto before = state();
    files::ProcessLock otherWindow;
    ASSERT_TRUE(otherWindow.take(store::yearLockFile(nextYear())));
    EXPECT_FALSE(close());
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "L'exercice 2021 est ouvert dans une autre fenêtre : fermez-le "
                                           "avant de clôturer 2020."}}));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(state(), before);
    otherWindow.release();
    dialogs.clear();
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    EXPECT_TRUE(close());
}
