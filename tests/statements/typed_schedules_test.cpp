// The annex schedules the accountant types: saved with their trail record and shown again, refused
// when a number does not read or the year is closed, checked against the balance sheet and the
// accounts 63, and read by the next year for its N - 1 column.
#include "statements/statement_ops.h"
#include "statements/typed_schedules.h"

#include "store/annexes.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "tools/closing_ops.h"
#include "worked_year.h"

#include <gtest/gtest.h>

using namespace statements;
using testing_support::Box;
using Boxes = std::vector<Box>;

namespace {

// What the integrity check says of the annex schedules and of the records' chain (the worked year's
// lines and openings were written without their trail).
std::vector<std::string> annexProblems(store::Db& db) {
    std::vector<std::string> annex;
    for (const std::string& p : store::checkIntegrity(db).problems)
        if (p.starts_with("Annexe") || p.starts_with("Enregistrement")) annex.push_back(p);
    return annex;
}

class TypedSchedules : public ::testing::Test {
  protected:
    void SetUp() override {
        db.setErrorReporter([this](const std::string& text) { errors.push_back(text); });
        open("2020");
        statements_testing::writeWorkedYear(db);
    }
    void TearDown() override { EXPECT_TRUE(errors.empty()) << errors.front(); }

    void open(const std::string& exercise) {
        db.closeAll();
        session = folder.openExercise(db, "1", exercise);
    }
    StatementView show(int tab, const std::string& exercise = "2020") {
        return displayActionOf(tab)(workspace, db,
                                    periodOf(exercise, "01/01/" + exercise, "31/12/" + exercise), {});
    }
    // The shown grid with some cells typed: (row, column, text).
    static ui::GridRows typed(ui::GridRows rows,
                              std::initializer_list<std::tuple<int, int, std::string>> cells) {
        for (const auto& [r, c, text] : cells) {
            ui::GridRow row = rows[std::size_t(r)];
            row.cells.resize(std::max(row.cells.size(), std::size_t(c) + 1));
            row.cells[std::size_t(c)] = text;
            rows.set(std::size_t(r), row);
        }
        return rows;
    }
    std::optional<StatementView> save(int tab, const ui::GridRows& rows,
                                      const std::string& exercise = "2020") {
        return saveTypedSchedule(tab, workspace, db, dialogs,
                                 periodOf(exercise, "01/01/" + exercise, "31/12/" + exercise), rows);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    store::Session session;
    testing_support::ScriptedDialogs dialogs;
    Workspace workspace;
    std::vector<std::string> errors;
};

} // namespace

// The maturities: the typed amounts and their totals come back after the year is opened again, the
// rows that differ from the balance sheet are named, and the save is a record the check replays.
TEST_F(TypedSchedules, MaturitiesAreSavedShownAgainAndCheckedAgainstTheBalanceSheet) {
    StatementView view = show(kMaturitiesTab);
    // Nothing typed: each row proposes, in green, its figure of the balance sheet: within a year for a
    // current row, in one to five years for a non-current one; the customers' and suppliers' rows by
    // their open lines' due dates (none here: due at once). All agree with the balance sheet.
    EXPECT_EQ(view.warning, "");
    const ui::Rgb green{0, 110, 0};
    struct Proposed {
        int row, column;
        const char* amount;
    };
    for (const Proposed& p :
         {Proposed{2, 2, "4 900 000.00"}, Proposed{4, 2, "9 500.00"}, Proposed{8, 3, "4 000 000.00"},
          Proposed{10, 2, "2 340 000.00"}, Proposed{11, 2, "19 000.00"}, Proposed{12, 2, "300 000.00"}}) {
        SCOPED_TRACE(p.row);
        EXPECT_EQ(view.rows[std::size_t(p.row)].cell(std::size_t(p.column)), p.amount);
        EXPECT_EQ(view.rows[std::size_t(p.row)].cell(5), p.amount);
        EXPECT_EQ(view.rows[std::size_t(p.row)].textColour(p.column), green);
    }
    EXPECT_EQ(view.rows[8].cell(2), "");
    EXPECT_EQ(view.rows[3].cell(2), ""); // nothing on the balance sheet, nothing proposed
    EXPECT_EQ(view.rows[3].cell(5), "0.00");
    EXPECT_EQ(view.rows[6].cell(5), "4 909 500.00");
    EXPECT_EQ(view.rows[14].cell(5), "6 659 000.00");
    EXPECT_TRUE(isTypedCell(kMaturitiesTab, view.rows, 2, 2));
    EXPECT_FALSE(isTypedCell(kMaturitiesTab, view.rows, 2, 5)); // the total
    EXPECT_FALSE(isTypedCell(kMaturitiesTab, view.rows, 0, 2)); // a heading
    EXPECT_FALSE(isTypedCell(kMaturitiesTab, view.rows, 6, 2)); // a total row

    // Customers 4 900 000.00, suppliers 2 340 000.00 of the balance sheet; the loan typed short.
    const auto saved = save(kMaturitiesTab, typed(view.rows, {{2, 2, "4 000 000"},
                                                              {2, 3, "900000,00"},
                                                              {10, 2, "2340000"},
                                                              {8, 3, "1 000 000.00"},
                                                              {8, 4, "2 500 000"}}));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(dialogs.messages.empty());
    // Saved as shown: the proposals kept become typed values.
    EXPECT_EQ(store::annexCells(db, 2020, "echeances"), (std::vector<store::AnnexCell>{{2, 2, "400000000"},
                                                                                       {2, 3, "90000000"},
                                                                                       {4, 2, "950000"},
                                                                                       {8, 3, "100000000"},
                                                                                       {8, 4, "250000000"},
                                                                                       {10, 2, "234000000"},
                                                                                       {11, 2, "1900000"},
                                                                                       {12, 2, "30000000"}}));

    open("2020");
    view = show(kMaturitiesTab);
    EXPECT_EQ(view.rows[2].cell(2), "4 000 000.00");
    EXPECT_EQ(view.rows[2].cell(3), "900 000.00");
    EXPECT_EQ(view.rows[2].cell(4), "");
    EXPECT_EQ(view.rows[2].cell(5), "4 900 000.00");
    EXPECT_EQ(view.rows[6].cell(5), "4 909 500.00"); // total of the receivables
    EXPECT_EQ(view.rows[14].cell(2), "2 659 000.00");
    EXPECT_EQ(view.rows[14].cell(5), "6 159 000.00");
    EXPECT_EQ(view.rows[12].textColour(2), std::nullopt);
    EXPECT_EQ(view.warning,
              "Échéances des créances et dettes différentes du bilan :\n"
              "Emprunts et dettes financières : 3 500 000.00 au lieu de 4 000 000.00 (écart -500 000.00)");
    EXPECT_EQ(annexProblems(db), std::vector<std::string>{});
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fpiste_texte where operation='ANNEXE'"), 1);

    // Saved again unchanged: no record; a cell changed outside the program is named.
    ASSERT_TRUE(save(kMaturitiesTab, view.rows));
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fpiste_texte where operation='ANNEXE'"), 1);
    db.update(store::kSheet, "update fannexe set valeur='1' where ligne=2 and colonne=3");
    EXPECT_EQ(annexProblems(db),
              std::vector<std::string>{
                  "Annexe : Exercice 2020, echeances, ligne 2, colonne 3 : valeur modifiée hors du "
                  "programme (« 1 » au lieu de « 90000000 »)."});
}

// The gap is named as soon as the schedule is shown, nothing typed yet: an advance received from a
// customer (419, a debt on the balance sheet) lowers what the customers' due dates give.
TEST_F(TypedSchedules, MaturitiesNameTheGapWithTheBalanceSheetAsSoonAsShown) {
    testing_support::addSubAccount(db, "419000", "Clients, avances reçues");
    testing_support::addLine(db, 90, "20/12/2020", "BQ", "AV1", 1, "512000", "Avance", 5'000'000, 0);
    testing_support::addLine(db, 90, "20/12/2020", "BQ", "AV1", 2, "419000", "Avance", 0, 5'000'000);
    const StatementView view = show(kMaturitiesTab);
    EXPECT_EQ(view.rows[2].cell(2), "4 850 000.00");
    EXPECT_EQ(view.rows[12].cell(2), "350 000.00");
    EXPECT_EQ(view.warning, "Échéances des créances et dettes différentes du bilan :\n"
                            "Clients : 4 850 000.00 au lieu de 4 900 000.00 (écart -50 000.00)");
}

// A number that does not read is refused with the amount box naming the cell; nothing is stored.
// The participations want a name on each row they keep.
TEST_F(TypedSchedules, BadNumbersAndRowsWithoutANameAreRefused) {
    struct Case {
        int tab, row, column;
        const char* text;
        const char* box;
    };
    const Case cases[] = {
        {kMaturitiesTab, 2, 2, "12a", "Montant incorrect ! Clients, 1 an au plus : « 12a »"},
        {kMaturitiesTab, 3, 4, "1.000,50",
         "Montant incorrect ! Autres débiteurs, Plus de 5 ans : « 1.000,50 »"},
        {kSharesTab, 0, 1, "1,5",
         "Montant incorrect ! Nombre d'actions à l'ouverture de l'exercice, Exercice N : « 1,5 »"},
        {kSharesTab, 5, 1, "mille",
         "Montant incorrect ! Valeur nominale de l'action, Exercice N : « mille »"},
        {kStaffTab, 0, 2, "-3", "Montant incorrect ! Effectif moyen, Maîtrise (N) : « -3 »"},
        {kParticipationsTab, 0, 4, "1 000 000 DA",
         "Montant incorrect ! ligne 1, Valeur comp. des titres : « 1 000 000 DA »"},
        {kParticipationsTab, 0, 4, "1000", "Nom de la filiale ou de l'entité associée manquant ! (ligne 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.clear();
        const StatementView view = show(c.tab);
        EXPECT_FALSE(save(c.tab, typed(view.rows, {{c.row, c.column, c.text}})));
        EXPECT_EQ(dialogs.messages, (Boxes{{"Erreur", c.box}}));
    }
    EXPECT_EQ(db.scalar(store::kSheet, "select count(*) from fannexe"), 0);
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fpiste_texte where operation='ANNEXE'"), 0);
}

// One row per subsidiary, an empty row to type the next; rows emptied go, the others keep their order.
TEST_F(TypedSchedules, ParticipationsKeepOneRowPerSubsidiaryAndTheirTotal) {
    StatementView view = show(kParticipationsTab);
    ASSERT_EQ(view.rows.size(), 2u); // the empty row and the total
    ui::GridRows rows = typed(
        view.rows,
        {{0, 0, "SARL TASSILI LOGISTIQUE"}, {0, 3, "60"}, {0, 4, "1 200 000"}, {0, 5, "Contrôle exclusif"}});
    rows = withFreeRow(kParticipationsTab, rows);
    ASSERT_EQ(rows.size(), 3u);
    rows = typed(rows, {{1, 0, "EURL AURES BETON"}, {1, 4, "300 000"}, {1, 7, "15 000"}});
    rows = withFreeRow(kParticipationsTab, rows);
    rows = typed(rows, {{0, 0, ""}, {0, 3, ""}, {0, 4, ""}, {0, 5, ""}}); // the first one emptied
    ASSERT_TRUE(save(kParticipationsTab, rows));
    view = show(kParticipationsTab);
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows[0].cell(0), "EURL AURES BETON");
    EXPECT_EQ(view.rows[0].cell(4), "300 000.00");
    EXPECT_EQ(view.rows[1].cell(0), "");
    EXPECT_EQ(view.rows[2].cell(0), " Total");
    EXPECT_EQ(view.rows[2].cell(4), "300 000.00");
    EXPECT_EQ(view.rows[2].cell(7), "15 000.00");
    EXPECT_FALSE(isTypedCell(kParticipationsTab, view.rows, 2, 4));
}

// The result per share from the typed counts: on the weighted average when typed, else on the
// shares at the closing; the staff costs' total is the accounts 63's and a split that differs is named.
TEST_F(TypedSchedules, ResultPerShareAndStaffCostsComeFromTheBooks) {
    StatementView shares = show(kSharesTab);
    EXPECT_EQ(shares.rows[6].cell(1), "280 000.00");
    EXPECT_EQ(shares.rows[7].cell(1), "");
    EXPECT_EQ(shares.rows[6].cell(2), ""); // no year before
    shares = *save(kSharesTab, typed(shares.rows, {{0, 1, "10000"}, {1, 1, "2 000"}, {5, 1, "1000"}}));
    EXPECT_EQ(shares.rows[3].cell(1), "12000");
    EXPECT_EQ(shares.rows[7].cell(1), "23.33"); // 280 000.00 / 12 000
    shares = *save(kSharesTab, typed(shares.rows, {{4, 1, "11000"}}));
    EXPECT_EQ(shares.rows[7].cell(1), "25.45"); // 280 000.00 / 11 000, rounded

    StatementView staff = show(kStaffTab);
    EXPECT_EQ(staff.rows[1].cell(4), "1 800 000.00");
    EXPECT_EQ(staff.warning, "");
    staff = *save(kStaffTab, typed(staff.rows, {{0, 1, "2"},
                                                {0, 2, "3"},
                                                {0, 3, "10"},
                                                {1, 1, "600 000"},
                                                {1, 2, "500 000"},
                                                {1, 3, "600 000"}}));
    EXPECT_EQ(staff.rows[0].cell(4), "15");
    EXPECT_EQ(staff.rows[1].cell(4), "1 800 000.00");
    EXPECT_EQ(staff.warning,
              "Effectifs et salaires : la répartition des charges de personnel (1 700 000.00) diffère "
              "du total des comptes 63 (1 800 000.00) de -100 000.00.");
}

// The next year shows this year's typed figures in its N - 1 column, as this year's folder keeps
// them even when they changed after the next year was made; once the year is closed they stay.
TEST_F(TypedSchedules, NextYearReadsThemForItsPreviousYearAndAClosedYearKeepsThem) {
    ASSERT_TRUE(save(kSharesTab, typed(show(kSharesTab).rows, {{0, 1, "10000"}})));
    open("2021"); // made from 2020's folder
    StatementView next = show(kSharesTab, "2021");
    EXPECT_EQ(next.rows[0].cell(2), "10000");
    EXPECT_EQ(next.rows[0].cell(1), "");
    // Its genesis holds the cells its folder was made with.
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});

    open("2020");
    ASSERT_TRUE(save(kSharesTab, typed(show(kSharesTab).rows, {{0, 1, "12000"}, {2, 1, "500"}})));
    testing_support::validateEveryFolio(db);
    testing_support::ScriptedDialogs closing;
    closing.answerYesNoCancel(ui::Answer::Yes);
    {
        const testing_support::TodayIs after2020({2021, 1, 4});
        ASSERT_TRUE(tools::closeExercise(
            db, closing, session, [](const std::string&) {}, [](int, int) {}));
    }
    EXPECT_EQ(typedSchedulesLocked(db), "L'exercice 2020 est clôturé : il ne peut plus être modifié.");
    EXPECT_FALSE(save(kSharesTab, typed(show(kSharesTab).rows, {{0, 1, "1"}})));
    EXPECT_EQ(dialogs.messages,
              (Boxes{{"Erreur", "L'exercice 2020 est clôturé : il ne peut plus être modifié."}}));
    EXPECT_EQ(show(kSharesTab).rows[0].cell(1), "12000");

    open("2021");
    next = show(kSharesTab, "2021");
    EXPECT_EQ(next.rows[0].cell(2), "12000");
    EXPECT_EQ(next.rows[3].cell(2), "11500");
    EXPECT_EQ(next.rows[6].cell(2), "280 000.00"); // the closed year's result
    EXPECT_EQ(typedSchedulesLocked(db), std::nullopt);
}
