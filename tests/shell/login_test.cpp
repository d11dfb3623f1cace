/*
 * Tests the sign-in layer at three levels: the parameter row and its access code, the field checks
 * and the code change, and whole sign-ins on a temporary program folder. ScriptedDialogs stands in
 * for every message box and prompt: it gives the answers each test queues and records each box
 * shown, so the tests compare exact titles and texts. LoginWindowTest drives the real window with
 * simulated keys and clicks on the same database as ParamsTest. The SignIn tests open each Db in
 * its own scope, so one closes its files before the next sign-in opens the same year.
 */
#include "shell/login_ops.h"
#include "shell/login_window.h"

#include "files/staged_folder.h"
#include "files/system.h"

#include "store/leftovers.h"
#include "store/year_state.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "ui/pictures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace shell;
using testing_support::Box;
using testing_support::ProgramFolder;
using testing_support::ScriptedDialogs;

namespace {

// Each test gets a fresh ProgramFolder and Db, and every error the Db reports goes into errors, so
// a test can assert that none occurred.
struct ParamsTest : ::testing::Test {
    ProgramFolder folder;
    store::Db db;
    std::vector<std::string> errors;
    void SetUp() override {
        // The reporter is set before the parameters are opened, so a failure while opening also
        // lands in errors.
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        folder.openParams(db);
    }
    // Counts the rows of FparamUser, to show that ensureParamRow never adds a second row.
    int rows() { return int(db.scalar(store::kParams, "select count(*) from FparamUser")); }
    std::string storedCode() {
        db.query(store::kParams, "select mp from FparamUser");
        return db.next(store::kParams) ? db.text(store::kParams, 0) : "<none>";
    }
};

} // namespace

// On an empty table ensureParamRow writes one row of ten columns and returns the code "407193",
// which select * gives back as the tenth column.
TEST_F(ParamsTest, FirstStartWritesTheDefaultRow) {
    EXPECT_EQ(ensureParamRow(db), "407193");
    ASSERT_EQ(rows(), 1);
    db.query(store::kParams, "select * from FparamUser");
    ASSERT_TRUE(db.next(store::kParams));
    const char* expected[] = {"SARL ABC SERVICES", "ALGER",      "07 07 77 77 77 ", "XXXXXXXXXX",
                              "XXXXXXXXXX",        "XXXXXXXXXX", "XXXXXXXXXX",      "BNA AGENCE 177",
                              "168 168168168 .09", "407193"};
    // text(kParams, i) reads column i of the current row, and streaming i labels any column that
    // fails.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(db.text(store::kParams, i), expected[i]) << i;
    // The second start finds the row and writes nothing.
    EXPECT_EQ(ensureParamRow(db), "407193");
    EXPECT_EQ(rows(), 1);
    // Neither the insert nor the second lookup reported a database error.
    EXPECT_TRUE(errors.empty());
}

// A stored non-empty code is returned as it is. An empty one counts as missing: the default code
// replaces it in the same row, so the row count stays 1.
TEST_F(ParamsTest, StoredCodeIsUsedAndAnEmptyOneIsRewritten) {
    db.update(store::kParams, "insert into FparamUser (username,mp) values ('SARL X','1234')");
    EXPECT_EQ(ensureParamRow(db), "1234");
    db.update(store::kParams, "update FparamUser set mp=''");
    EXPECT_EQ(ensureParamRow(db), "407193");
    EXPECT_EQ(storedCode(), "407193");
    EXPECT_EQ(rows(), 1);
}

// A dossier must be all digits with a nonzero value, so "007" passes while "0" and "00" fail, as
// do an empty string, a letter and a leading space. A year must be a number from 2016 up to the
// clock's year, so 2015 and 2021 both fail.
TEST(LoginChecks, DossierAndExercise) {
    // The test clock says 2020.
    const std::pair<const char*, bool> dossiers[] = {{"1", true}, {"007", true}, {"0", false}, {"00", false},
                                                     {"", false}, {"1a", false}, {" 1", false}};
    for (const auto& [text, valid] : dossiers)
        EXPECT_EQ(isValidDossier(text), valid) << text;
    const std::pair<const char*, bool> years[] = {{"2016", true},  {"2020", true}, {"2015", false},
                                                  {"2021", false}, {"", false},    {"20x0", false}};
    for (const auto& [text, valid] : years)
        EXPECT_EQ(isValidExercise(text), valid) << text;
}

// Fields are checked in the order code, dossier, exercise, and only the first failure is returned.
// In the second call the wrong code hides the bad dossier and year, and each later call fixes one
// more field. Each failure text ends with a space.
TEST(LoginChecks, FirstFailureInFieldOrderWithItsText) {
    EXPECT_EQ(firstLoginFailure("407193", "1", "2020", "407193"), std::nullopt);
    EXPECT_EQ(firstLoginFailure("407192", "0", "2015", "407193"), LoginField::AccessCode);
    EXPECT_EQ(firstLoginFailure("407193", "0", "2015", "407193"), LoginField::Dossier);
    EXPECT_EQ(firstLoginFailure("407193", "5", "2015", "407193"), LoginField::Exercise);
    // The code is compared exactly.
    EXPECT_EQ(firstLoginFailure("abc", "1", "2020", "ABC"), LoginField::AccessCode);
    EXPECT_EQ(loginFailureText(LoginField::AccessCode), "Code d'accès incorrect ! ");
    EXPECT_EQ(loginFailureText(LoginField::Dossier), "N° de dossier incorrect ! ");
    EXPECT_EQ(loginFailureText(LoginField::Exercise), "Exercice incorrect ! ");
}

// The old code typed must match the current one, or an error box appears and nothing is asked.
// Then a prompt asks for the new code, and an empty answer or a cancel stops silently. A Yes/No
// confirmation follows, and only Yes writes the code, updates code and returns it.
TEST_F(ParamsTest, ChangingTheCodeNeedsTheOldCodeAnswerAndConfirmation) {
    std::string code = ensureParamRow(db);
    {
        ScriptedDialogs dialogs;
        // "wrong" differs from code, so the only effect is the error box.
        EXPECT_EQ(changeAccessCode(db, dialogs, "wrong", code), std::nullopt);
        EXPECT_EQ(dialogs.messages,
                  (std::vector<Box>{{"Erreur...", "Saisissez l'ancien mot de passe dans la case "
                                                  "puis cliquez sur le bouton MODIFIER ! "}}));
    }
    {
        ScriptedDialogs dialogs; // empty answer, then cancel: nothing happens
        dialogs.answerText("");
        EXPECT_EQ(changeAccessCode(db, dialogs, "407193", code), std::nullopt);
        dialogs.answerText(std::nullopt);
        EXPECT_EQ(changeAccessCode(db, dialogs, "407193", code), std::nullopt);
        EXPECT_TRUE(dialogs.messages.empty());
    }
    {
        ScriptedDialogs dialogs; // No at the confirmation changes nothing
        dialogs.answerText("5555");
        dialogs.answerYesNo(false);
        EXPECT_EQ(changeAccessCode(db, dialogs, "407193", code), std::nullopt);
        EXPECT_EQ(dialogs.questions[1],
                  (Box{"Confirmation",
                       "Êtes-vous sûr de vouloir remplacer l'ancien mot de passe par le nouveau ?"}));
        EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No}); // Return keeps the code
        EXPECT_TRUE(dialogs.messages.empty());
    }
    // After the three refused attempts, both the caller's code and the stored row still hold the
    // default.
    EXPECT_EQ(code, "407193");
    EXPECT_EQ(storedCode(), "407193");
    {
        ScriptedDialogs dialogs;
        dialogs.answerText("5555");
        dialogs.answerYesNo(true);
        EXPECT_EQ(changeAccessCode(db, dialogs, "407193", code), "5555");
        EXPECT_EQ(dialogs.questions[0], (Box{"Nouveau mot de passe", "Saisissez le nouveau mot de passe!"}));
        EXPECT_EQ(
            dialogs.messages,
            (std::vector<Box>{{"Confirmation...", "Le mot de passe a été remplacé !. Cliquez sur le bouton "
                                                  "VALIDER pour accéder au logiciel ! "}}));
    }
    // code is updated through its reference, and the next ensureParamRow returns the new code, so
    // it survives a restart.
    EXPECT_EQ(code, "5555");
    EXPECT_EQ(storedCode(), "5555");
    EXPECT_EQ(ensureParamRow(db), "5555");
}

namespace {

// Builds the window on the fixture's database, with the code ensureParamRow returns and the folder
// where company folders are looked for. The fields are found by object name, and SetUp fails if
// any is missing.
struct LoginWindowTest : ParamsTest {
    ScriptedDialogs dialogs;
    ui::Pictures pictures;
    std::unique_ptr<LoginWindow> window;
    QLineEdit *code = nullptr, *dossier = nullptr, *exercise = nullptr;

    void SetUp() override {
        ParamsTest::SetUp();
        ASSERT_TRUE(pictures.load());
        // Company files 1 and 3 exist, with their year 2020; any other number is new.
        for (const char* existing : {"Dossier 1", "Dossier 3"})
            std::filesystem::create_directories(folder.path() / existing / "2020");
        window = std::make_unique<LoginWindow>(db, dialogs, pictures, ensureParamRow(db), folder.path());
        window->show();
        // Making the window active lets the focus changes and key events sent by QTest reach its
        // widgets.
        QApplication::setActiveWindow(window.get());
        code = window->findChild<QLineEdit*>("accessCode");
        dossier = window->findChild<QLineEdit*>("dossier");
        exercise = window->findChild<QLineEdit*>("exercise");
        ASSERT_TRUE(code && dossier && exercise);
    }
    // Replaces the field's text and presses Return, as a user leaving the field would. Clearing
    // first keeps earlier text from being extended.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

} // namespace

// Return checks only the field it is pressed in. A failure shows that field's box and keeps the
// focus there, while a pass moves the focus on. Dossier 3 already has 2020, so no question is
// asked before accepting.
TEST_F(LoginWindowTest, ReturnMovesFieldByFieldCheckingTheFieldLeft) {
    EXPECT_EQ(window->focusWidget(), code);
    QTest::keyClicks(code, "123");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur...", "Code d'accès incorrect ! "}}));
    // The wrong code is gone: the right one typed next is not appended to it.
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(window->focusWidget(), code);
    QTest::keyClicks(code, "407193");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), dossier);
    type(dossier, "00");
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreur...", "N° de dossier incorrect ! "}));
    EXPECT_EQ(window->focusWidget(), dossier);
    type(dossier, "3");
    EXPECT_EQ(window->focusWidget(), exercise);
    type(exercise, "2015");
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreur...", "Exercice incorrect ! "}));
    EXPECT_TRUE(window->isVisible());
    // Return in a valid year signs in.
    type(exercise, "2020");
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->dossier(), "3");
    EXPECT_EQ(window->exercise(), "2020");
    // One box for each rejected field (code, dossier, year) and none for the sign-in itself.
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_TRUE(dialogs.questions.empty());
}

// A company file that does not exist yet is created only when the user says so: a mistyped number
// used to start an empty company without a word.
TEST_F(LoginWindowTest, ANewDossierIsCreatedOnlyAfterYes) {
    // setText triggers no check; only Return or the validate button does. Only dossiers 1 and 3
    // exist, so 12 leads to the creation question.
    code->setText("407193");
    dossier->setText("12");
    exercise->setText("2020");
    dialogs.answerYesNo(false);
    exercise->setFocus();
    QTest::keyClick(exercise, Qt::Key_Return);
    EXPECT_EQ(dialogs.questions,
              (std::vector<Box>{{"Nouveau dossier", "Le dossier 12 n'existe pas. Voulez-vous le créer ?"}}));
    // With No as the default button, Return on the question declines the creation.
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    EXPECT_TRUE(window->isVisible());
    // After No the dossier text is selected, so typing replaces the number.
    EXPECT_EQ(window->focusWidget(), dossier);
    EXPECT_EQ(dossier->selectedText(), "12");

    dialogs.answerYesNo(true);
    // The same question, answered Yes this time, accepts the dialog with dossier 12 and shows no
    // box.
    QTest::mouseClick(window->findChild<QPushButton*>("validate"), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->dossier(), "12");
    EXPECT_TRUE(dialogs.messages.empty());
}

// Nor does a mistyped year: a year that is not there is made only after « Oui », and never before the
// company's first year, which nothing could follow from.
TEST_F(LoginWindowTest, AMissingYearIsMadeOnlyAfterYesAndNeverBeforeTheFirst) {
    std::filesystem::create_directories(folder.path() / "Dossier 3" / "2018");
    std::ofstream(folder.path() / "Dossier 3" / "2018" / "imp.db") << "";
    code->setText("407193");
    dossier->setText("3");
    exercise->setText("2019");
    dialogs.answerYesNo(false);
    QTest::mouseClick(window->findChild<QPushButton*>("validate"), Qt::LeftButton);
    EXPECT_EQ(
        dialogs.questions,
        (std::vector<Box>{{"Nouvel exercice", "L'exercice 2019 n'existe pas. Voulez-vous le créer ?"}}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->focusWidget(), exercise);
    // Answering No leaves no 2019 folder on disk.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Dossier 3" / "2019"));

    exercise->setText("2017");
    QTest::mouseClick(window->findChild<QPushButton*>("validate"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur...", "L'exercice 2017 précède le premier exercice "
                                                                "du dossier (2018)."}}));
    // Still one question: a year before the first is refused outright, without asking.
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(window->isVisible());

    exercise->setText("2019");
    dialogs.answerYesNo(true);
    QTest::mouseClick(window->findChild<QPushButton*>("validate"), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->exercise(), "2019");
}

// Validate reports only the first failing field: the code "4071" is wrong, so dossier 5 and year
// 2021 go unmentioned, and the code field is emptied and focused. Once the code is right, dossier
// 5 passes its check and the year 2021 is the next failure.
TEST_F(LoginWindowTest, ValiderShowsTheFirstFailureAndStaysOpen) {
    code->setText("4071");
    dossier->setText("5");
    exercise->setText("2021");
    QTest::mouseClick(window->findChild<QPushButton*>("validate"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur...", "Code d'accès incorrect ! "}}));
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(window->focusWidget(), code);
    code->setText("407193");
    QTest::mouseClick(window->findChild<QPushButton*>("validate"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreur...", "Exercice incorrect ! "}));
    EXPECT_TRUE(window->isVisible());
    // The digits-only fields take no letters.
    exercise->clear();
    exercise->setFocus();
    QTest::keyClicks(exercise, "2a0b20");
    EXPECT_EQ(exercise->text(), "2020");
}

// The changeCode button takes the code field's text as the old code. After the queued new code and
// Yes, the new code is put in the field and in accessCode, so validation passes with it.
TEST_F(LoginWindowTest, ChangedCodeIsPutInTheFieldAndSignsIn) {
    code->setText("407193");
    dialogs.answerText("9876");
    dialogs.answerYesNo(true);
    QTest::mouseClick(window->findChild<QPushButton*>("changeCode"), Qt::LeftButton);
    EXPECT_EQ(code->text(), "9876");
    EXPECT_EQ(window->accessCode(), "9876");
    dossier->setText("1");
    exercise->setText("2020");
    QTest::mouseClick(window->findChild<QPushButton*>("validate"), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// Fixed window size and pixel positions, and the code field hides the characters typed.
TEST_F(LoginWindowTest, GeometryAndTexts) {
    EXPECT_EQ(window->windowTitle(), "Vexcal v.13 (Logiciel de gestion comptable - Mars 2020)");
    EXPECT_EQ(window->size(), QSize(640, 380));
    EXPECT_EQ(code->geometry(), QRect(110, 281, 100, 20));
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dossier->geometry(), QRect(330, 281, 50, 20));
    EXPECT_EQ(exercise->geometry(), QRect(560, 281, 50, 20));
    auto* change = window->findChild<QPushButton*>("changeCode");
    EXPECT_EQ(change->text(), "Modifier le mot de passe");
    EXPECT_EQ(change->geometry(), QRect(240, 331, 140, 30));
    EXPECT_EQ(window->findChild<QPushButton*>("cancel")->geometry(), QRect(5, 331, 100, 30));
    EXPECT_EQ(window->findChild<QPushButton*>("validate")->geometry(), QRect(530, 331, 100, 30));
}

// Tab goes from code through dossier and exercise to the validate button without showing any box.
// Return on the focused button presses it and signs in.
TEST_F(LoginWindowTest, TabGoesFieldByFieldToValiderWhichReturnPresses) {
    auto* validate = window->findChild<QPushButton*>("validate");
    code->setText("407193");
    dossier->setText("3");
    exercise->setText("2020");
    QWidget* expected[] = {dossier, exercise, validate};
    for (QWidget* next : expected) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), next);
    }
    QTest::keyClick(validate, Qt::Key_Return);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.messages.empty());
}

namespace {

// Every file of a folder, recursively, with its bytes.
std::map<std::string, std::string> bytesOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return out;
}

} // namespace

// The sign-in makes a new year on the closing balances of the year before and says when they are
// provisional; at each later sign-in they follow that year, and a closed year is not written at all, not
// even to give it what an older year lacks.
TEST(SignIn, NewYearFollowsTheYearBeforeAndAClosedYearIsNeverWritten) {
    // Year 2019 gets a bank account 512000 with a debit of 1000 and a capital account 101000 with
    // a credit of 1000. Its Db closes at the end of the scope.
    ProgramFolder folder;
    {
        store::Db db;
        folder.openExercise(db, "1", "2019");
        testing_support::addSubAccount(db, "512000", "BANQUE", 1000, 0);
        testing_support::addSubAccount(db, "101000", "CAPITAL", 0, 1000);
    }
    // The company 1, year 2020 session that each sign-in below uses.
    const store::Session next = folder.session("1", "2020");
    {
        store::Db db;
        ScriptedDialogs dialogs;
        // The first sign-in creates 2020 from 2019's balances and warns that they are provisional,
        // since 2019 is not closed.
        ASSERT_TRUE(signIn(db, dialogs, next));
        EXPECT_EQ(dialogs.messages,
                  (std::vector<Box>{{"Information", "L'exercice 2019 n'est pas clôturé : les soldes "
                                                    "d'ouverture de 2020 sont provisoires."}}));
    }
    {
        store::Db db;
        folder.openExercise(db, "1", "2019");
        // Entries of 500 on each side are added to 2019 after 2020 already exists.
        testing_support::addLine(db, 1, "02/01/2019", "OD", "1", 1, "512000", "APPORT", 500, 0);
        testing_support::addLine(db, 1, "02/01/2019", "OD", "1", 2, "101000", "APPORT", 0, 500);
    }
    store::Db db;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(signIn(db, dialogs, next));
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Information", "Les soldes d'ouverture de 2020 ont été recalculés sur les "
                                                "soldes actuels de l'exercice 2019, qui n'est pas clôturé : "
                                                "ils restent provisoires."}}));
    // The opening debit follows 2019's current balance: 1000 + 500 = 1500.
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeouvD from fpcd where numcpte='512000'"), 1500);

    // 2020 closed, 2019 changed again, the identity table of an older year missing: nothing is written.
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    // The closing of 2020 is recorded inside begin and commit, fsociete is dropped, and 2019 then
    // gets another 700 debit.
    ASSERT_TRUE(store::recordYearClosed(db, {}, 2020, "04/01/2021", "S|0|x"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    db.query(store::kTables, "select 1 where 0"); // the read above done with
    ASSERT_TRUE(db.update(store::kTables, "drop table fsociete"));
    db.closeAll();
    {
        store::Db previous;
        folder.openExercise(previous, "1", "2019");
        testing_support::addLine(previous, 2, "03/01/2019", "OD", "2", 1, "512000", "APPORT", 700, 0);
    }
    // Taken after closeAll and after previous's scope has ended, so every earlier write is already
    // on disk.
    const auto before = bytesOf(next.exercisePath());
    store::Db closed;
    ScriptedDialogs quiet;
    ASSERT_TRUE(signIn(closed, quiet, next));
    EXPECT_TRUE(quiet.messages.empty());
    closed.closeAll();
    // Identical bytes: the sign-in recomputed nothing and restored no table in the closed year,
    // and showed no box.
    EXPECT_EQ(bytesOf(next.exercisePath()), before);
}

// A second window on a year another holds opens it for reading only: its header says so, every change
// is refused, nothing is written at its sign-in; once the first window is gone, a sign-in writes again.
TEST(SignIn, SecondWindowOnAYearReadsItOnly) {
    ProgramFolder folder;
    const store::Session session = folder.session("1", "2020");
    store::Db first;
    ScriptedDialogs firstBoxes;
    files::ProcessLock firstLock;
    // The first sign-in takes the year's lock, opens the entries writable and gets no refusal.
    ASSERT_TRUE(signIn(first, firstBoxes, session, &firstLock));
    EXPECT_TRUE(firstLock.held());
    EXPECT_FALSE(first.isReadOnly(store::kEntries));
    EXPECT_EQ(store::closedYearRefusal(first), std::nullopt);
    first.releaseReads();

    const auto before = bytesOf(session.exercisePath());
    store::Db second;
    ScriptedDialogs secondBoxes;
    files::ProcessLock secondLock;
    // The lock is already held, so the second sign-in does not get it and opens the year
    // read-only. Each change is refused with kReadOnlyRefusal, and one update reports one error.
    ASSERT_TRUE(signIn(second, secondBoxes, session, &secondLock));
    EXPECT_FALSE(secondLock.held());
    EXPECT_TRUE(second.isReadOnly(store::kEntries));
    EXPECT_EQ(store::closedYearRefusal(second), std::optional<std::string>(store::kReadOnlyRefusal));
    std::vector<std::string> errors;
    second.setErrorReporter([&](const std::string& e) { errors.push_back(e); });
    EXPECT_FALSE(second.update(store::kEntries, "delete from fimp"));
    EXPECT_EQ(errors.size(), 1u);
    second.closeAll();
    // The second window's sign-in and its refused delete left every file untouched.
    EXPECT_EQ(bytesOf(session.exercisePath()), before);

    // With the first window closed and its lock released, the third sign-in writes again.
    // secondBoxes was reused and is still empty, so neither sign-in showed a box.
    first.closeAll();
    firstLock.release();
    store::Db third;
    files::ProcessLock thirdLock;
    ASSERT_TRUE(signIn(third, secondBoxes, session, &thirdLock));
    EXPECT_FALSE(third.isReadOnly(store::kEntries));
    EXPECT_TRUE(secondBoxes.messages.empty());
}

// What an interrupted restore or backup left is settled at the next sign-in: the abandoned copy of the
// year goes, and a backup of the day hidden between two renames is back under its name.
TEST(SignIn, LeftoversOfAnInterruptedRestoreOrBackupAreSettled) {
    ProgramFolder folder;
    const store::Session session = folder.session("1", "2020");
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
    }
    const fs::path year = session.exercisePath();
    // copyPath names the staging copy of a folder, and replacedPath names where a backup sits
    // between its two renames.
    const fs::path abandoned = files::StagedFolder::copyPath(year);
    fs::create_directories(abandoned);
    std::ofstream(abandoned / "imp.db") << "copie abandonnée";
    const fs::path day = session.backupsPath() / "15062020";
    fs::create_directories(files::StagedFolder::replacedPath(day));
    std::ofstream(files::StagedFolder::replacedPath(day) / "imp.db") << "sauvegarde du matin";
    const fs::path later = session.backupsPath() / "16062020";
    fs::create_directories(later);
    // This folder has an abandoned staging copy beside it: the copy goes and the folder itself
    // stays.
    fs::create_directories(files::StagedFolder::copyPath(later));

    store::Db db;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(signIn(db, dialogs, session));
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(year / "imp.db"));
    // The backup hidden under replacedPath is back under its own name with its content, and the
    // hidden folder is gone.
    std::ifstream kept(day / "imp.db");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "sauvegarde du matin");
    EXPECT_FALSE(fs::exists(files::StagedFolder::replacedPath(day)));
    EXPECT_FALSE(fs::exists(files::StagedFolder::copyPath(later)));
    EXPECT_TRUE(fs::is_directory(later));
}

// A closing killed midway leaves beside the company's years its safety copy in progress (oldata/), the next
// year it was making, a report's note half written; a backup of another year leaves its copy. The next
// sign-in to the company, whatever the year, settles each while no other program holds that year (or its
// backups): a replaced safety copy that nothing took the place of comes back, the rest goes.
TEST(SignIn, WhatKilledOperationsLeftIsSettledForEveryYearNotInUse) {
    ProgramFolder folder;
    const store::Session session = folder.session("1", "2020");
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
    }
    // The company, oldata and backups folders are the parents of the session's paths, so each
    // leftover sits beside the other years.
    const fs::path company = session.exercisePath().parent_path();
    const fs::path oldata = session.safetyCopyPath().parent_path();
    const fs::path backups = session.backupsPath().parent_path();
    const auto make = [](const fs::path& folder, const std::string& text) {
        fs::create_directories(folder);
        std::ofstream(folder / "imp.db") << text;
    };
    // Leftovers of years and backups that no program holds, all expected to be removed.
    const std::vector<fs::path> gone = {oldata / ".2020.copie", company / ".2021.copie",
                                        company / ".2020.controle.part",
                                        backups / "2019" / ".05032025.copie"};
    make(oldata / ".2020.copie", "copie de sécurité en cours");
    make(company / ".2021.copie", "exercice 2021 en cours de création");
    std::ofstream(company / ".2020.controle.part") << "note";
    make(backups / "2019" / ".05032025.copie", "sauvegarde en cours");
    make(oldata / ".2019.ancien", "copie de sécurité de 2019"); // its successor never took its place
    // Another program works on 2022 and on the backups of 2021: what it is writing stays.
    const std::vector<fs::path> inUse = {company / ".2022.copie", oldata / ".2022.copie",
                                         backups / "2021" / ".06032025.copie"};
    for (const fs::path& path : inUse)
        make(path, "en cours");
    // A copy of the session with year 2021, used only to name the 2021 backups lock.
    store::Session backedUp = session;
    backedUp.exercise = "2021";
    files::ProcessLock year2022, backups2021;
    // Taking these locks plays the other program, holding year 2022 and the 2021 backups.
    ASSERT_TRUE(year2022.take(store::yearLockFile(company / "2022")));
    ASSERT_TRUE(backups2021.take(store::backupsLockFile(backedUp)));

    store::Db db;
    ScriptedDialogs dialogs;
    files::ProcessLock lock;
    // Signing in to 2020 also settles the leftovers of 2019 and 2021, and shows no box.
    ASSERT_TRUE(signIn(db, dialogs, session, &lock));
    EXPECT_TRUE(dialogs.messages.empty());
    for (const fs::path& path : gone)
        EXPECT_FALSE(fs::exists(path)) << path;
    std::ifstream back(oldata / "2019" / "imp.db");
    std::string text;
    std::getline(back, text);
    EXPECT_EQ(text, "copie de sécurité de 2019");
    EXPECT_FALSE(fs::exists(oldata / ".2019.ancien"));
    // Leftovers under a held lock survive with their files.
    for (const fs::path& path : inUse)
        EXPECT_TRUE(fs::exists(path / "imp.db")) << path;

    // Once that program is gone, the next sign-in settles them, even one that only reads its year.
    year2022.release();
    backups2021.release();
    store::Db second;
    files::ProcessLock secondLock;
    ASSERT_TRUE(signIn(second, dialogs, session, &secondLock));
    EXPECT_TRUE(second.isReadOnly(store::kEntries));
    for (const fs::path& path : inUse)
        EXPECT_FALSE(fs::exists(path)) << path;
}
