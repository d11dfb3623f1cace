// The declarations in the books' memory: the settings and the filed months in the trail, carried to the
// next year, a filed month's gap, and the liquidation it proposes.
#include "declarations/g50_ops.h"
#include "declarations/settings_form.h"

#include "store/amounts.h"
#include "store/declarations.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/trail.h"
#include "store/year_state.h"

#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace declarations;
using testing_support::ProgramFolder;
using testing_support::ScriptedDialogs;

namespace {

// Lists the trail's operation names in sequence order. It then runs a query that returns no row,
// so the trail query is not left as the one held on kEntries.
std::vector<std::string> operations(store::Db& db) {
    std::vector<std::string> out;
    db.query(store::kEntries, "select operation from fpiste_texte order by seq");
    while (db.next(store::kEntries))
        out.push_back(db.text(store::kEntries, 0));
    db.query(store::kEntries, "select 1 where 0");
    return out;
}

// Changes an exercise database through a second connection, bypassing the program's functions, so
// that checkIntegrity must report the change.
void tamper(const ProgramFolder& folder, int conn, const std::string& sql) {
    store::Db outside;
    ASSERT_TRUE(outside.open(conn, (folder.session().exercisePath() / store::kExerciseFiles[conn]).string()));
    ASSERT_TRUE(outside.update(conn, sql)) << sql;
}

// A row of a grid changed as typed in place.
void setRow(ui::GridRows& rows, std::size_t row, std::vector<std::string> cells) {
    // Replaces a whole row, as if each cell had been typed in place.
    rows.set(row, ui::GridRow(std::move(cells)));
}
// Sets the amount column of every row whose code matches; a code not shown changes nothing.
void setCell(ui::GridRows& rows, const std::string& code, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].cell(0) == code) {
            ui::GridRow row = rows[i];
            row.cells[kG50AmountColumn] = text;
            rows.set(i, row);
        }
}

// Opens dossier 1's given year afresh and returns what the integrity check reports; an empty list
// means nothing was found.
std::vector<std::string> problems(const ProgramFolder& folder, const std::string& exercise = "2020") {
    store::Db db;
    std::string error;
    EXPECT_TRUE(store::openExerciseDatabases(db, folder.session("1", exercise), error)) << error;
    return store::checkIntegrity(db).problems;
}

// A company's month: a sale at 19 %, a purchase of goods, both in November.
void november(store::Db& db) {
    // November holds a sale of 2000.00 with 380.00 of VAT at 19 % and a purchase of 1000.00 with
    // 190.00 of deductible VAT. Restarting the trail takes these lines into its genesis.
    testing_support::addJournal(db, "OD", "OPERATIONS DIVERSES");
    for (const char* account :
         {"411001", "401001", "601000", "700000", "445660", "445710", "445110", "445670"})
        testing_support::addSubAccount(db, account, std::string("COMPTE ") + account);
    testing_support::addLine(db, 1, "05/11/2020", "OD", "F1", 1, "411001", "VENTE", 238000, 0);
    testing_support::addLine(db, 1, "05/11/2020", "OD", "F1", 2, "700000", "VENTE", 0, 200000);
    testing_support::addLine(db, 1, "05/11/2020", "OD", "F1", 3, "445710", "VENTE", 0, 38000);
    testing_support::addLine(db, 2, "10/11/2020", "OD", "A1", 1, "601000", "ACHAT", 100000, 0);
    testing_support::addLine(db, 2, "10/11/2020", "OD", "A1", 2, "445660", "ACHAT", 19000, 0);
    testing_support::addLine(db, 2, "10/11/2020", "OD", "A1", 3, "401001", "ACHAT", 0, 119000);
    testing_support::restartTrail(db);
}

} // namespace

// Saved through the window's form, the rules have their record; they verify, go to the next year with
// the tables, and a rule changed outside the program is named.
TEST(DeclarationSettings, SavedInTheTrailCarriedToTheNextYearAndChecked) {
    ProgramFolder folder;
    G50Settings settings = defaultSettings();
    {
        store::Db db;
        folder.openExercise(db);
        // With nothing saved, the settings loaded equal defaultSettings.
        EXPECT_EQ(loadSettings(db), settings); // nothing saved: the chart's defaults
        SettingsForm form = settingsForm(settings);
        // Typed rates are percentages, so "9" loads as 900. The lowercase "e3b28" loads as
        // "E3B28", "o" loads as true, and the stamp text splits into two accounts.
        setRow(form.vat, form.vat.size() - 1, {"445711", "TVA collectée", "9"});
        setRow(form.revenue, form.revenue.size() - 1, {"7065", "e3b28", "E3B12", "o"});
        setRow(form.boxes, 0, {"E3B11", "", kOnCollectionText});
        form.stamp = "447100, 447200";
        ScriptedDialogs dialogs;
        ASSERT_TRUE(saveSettingsForm(db, dialogs, form));
        EXPECT_TRUE(dialogs.messages.empty());
        settings.vat.push_back({"445711", VatKind::Collected, 900});
        settings.revenue.push_back({"7065", "E3B28", "E3B12", true});
        settings.onCollection.insert("E3B11");
        settings.stamp = {"447100", "447200"};
        // The loaded rules may come back in another order, so both sides are sorted by prefix
        // before being compared.
        auto sorted = [](G50Settings s) {
            std::sort(s.revenue.begin(), s.revenue.end(),
                      [](auto& a, auto& b) { return a.prefix < b.prefix; });
            std::sort(s.vat.begin(), s.vat.end(), [](auto& a, auto& b) { return a.prefix < b.prefix; });
            return s;
        };
        EXPECT_EQ(sorted(loadSettings(db)), sorted(settings));
        // The same rules again write nothing.
        ASSERT_TRUE(saveSettingsForm(db, dialogs, form));
        EXPECT_EQ(operations(db),
                  (std::vector<std::string>{"GENESE", "ETAT DES TABLES", "PARAMETRES DECLARATIONS"}));

        // Refusals name what is wrong, and save nothing.
        form.vat.push_back(ui::GridRow({"445712", "TVA perçue", "9"}));
        ASSERT_FALSE(saveSettingsForm(db, dialogs, form));
        EXPECT_TRUE(
            dialogs.messages.back().text.starts_with("TVA, compte 445712 : nature inconnue « TVA perçue »."));
        setRow(form.vat, form.vat.size() - 1, {"445712", "TVA collectée", ""});
        ASSERT_FALSE(saveSettingsForm(db, dialogs, form));
        EXPECT_EQ(dialogs.messages.back().text, "TVA : le compte 445712 doit avoir un taux.");
        // Once the row is blank, the next refusal concerns the revenue row: an account that feeds
        // the 19 % box must also feed a 9 % box.
        setRow(form.vat, form.vat.size() - 1, {"", "", ""});
        form.revenue.push_back(ui::GridRow({"7066", "E3B12", "", "N"}));
        ASSERT_FALSE(saveSettingsForm(db, dialogs, form));
        EXPECT_EQ(
            dialogs.messages.back().text,
            "Chiffre d'affaires : le compte 7066 doit alimenter une rubrique à 19 % et une rubrique à 9 %.");
        EXPECT_EQ(operations(db).size(), 3u);
    }
    EXPECT_EQ(problems(folder), std::vector<std::string>{});

    {
        store::Db db;
        // Opening 2021 after 2020 carries the saved rules over unchanged.
        folder.openExercise(db, "1", "2021");
        auto sorted = [](G50Settings s) {
            std::sort(s.revenue.begin(), s.revenue.end(),
                      [](auto& a, auto& b) { return a.prefix < b.prefix; });
            std::sort(s.vat.begin(), s.vat.end(), [](auto& a, auto& b) { return a.prefix < b.prefix; });
            return s;
        };
        EXPECT_EQ(sorted(loadSettings(db)), sorted(settings));
    }
    EXPECT_EQ(problems(folder, "2021"), std::vector<std::string>{});

    // A rate changed to 1900 outside the program is reported with both the stored and the recorded
    // values.
    tamper(folder, store::kTables, "update fdeclaration set taux=1900 where cle='445711'");
    EXPECT_EQ(problems(folder),
              std::vector<std::string>{
                  "Paramètres des déclarations, TVA 445711 : valeur modifiée hors du programme "
                  "(« collectee », «  », taux 1900, choix 0 au lieu de « collectee », «  », "
                  "taux 900, choix 0)."});
}

// Filed, a month keeps its figures: a line changed after shows the gap box by box; the month takes no
// second filing nor typing, and its liquidation balances.
TEST(G50Filing, AFiledMonthShowsTheGapAndProposesItsLiquidation) {
    // Fixing today at 15/12/2020 gives the filing date shown in the messages.
    testing_support::TodayIs day({2020, 12, 15});
    ProgramFolder folder;
    store::Db db;
    folder.openExercise(db);
    november(db);
    ScriptedDialogs dialogs;
    const G50Settings settings = loadSettings(db);
    auto view = showG50(db, dialogs, "2020", "11/2020");
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->filed);
    // E3B00 is collected VAT minus deductible VAT: 38000 - 19000 = 19000.
    EXPECT_EQ(view->g50.e3b00, 38000 - 19000);

    // Filing asks first. The first answer, no, files nothing; the second files. Both questions
    // default to "No".
    dialogs.answerYesNo(false);
    EXPECT_FALSE(fileG50(db, dialogs, view->g50));
    dialogs.answerYesNo(true);
    ASSERT_TRUE(fileG50(db, dialogs, view->g50));
    EXPECT_EQ(dialogs.defaultButtons, (std::vector<ui::Answer>{ui::Answer::No, ui::Answer::No}));
    EXPECT_EQ(dialogs.messages.back().text, "Déclaration G50 de 11/2020 validée.");
    // A filed month refuses both a second filing and typed boxes.
    EXPECT_FALSE(fileG50(db, dialogs, view->g50));
    EXPECT_EQ(dialogs.messages.back().text, "La déclaration de 11/2020 est déjà déposée (le 15/12/2020).");
    EXPECT_FALSE(saveTypedBoxes(db, dialogs, 2020, 11, {ui::GridRow({"E3B97", "", "", "", "", "10.00"})}));
    EXPECT_EQ(dialogs.messages.back().text,
              "La déclaration de 11/2020 est déposée (le 15/12/2020) : ses rubriques ne changent plus.");

    view = showG50(db, dialogs, "2020", "11/2020");
    ASSERT_TRUE(view && view->filed);
    EXPECT_EQ(filedGaps(view->g50, *view->filed).size(), 0u);
    EXPECT_EQ(g50PeriodLine(view->g50, view->filed),
              "Mois de novembre 2020 — déclaration déposée le 15/12/2020");
    // December's E3B91 is November's filed E3B99 (none here), not a guess.
    EXPECT_TRUE(computeG50(db, settings, 2020, 12).creditFromFiling);

    // The liquidation follows the filed figures and balances.
    std::string refusal;
    // The liquidation debits collected VAT with 380.00 and credits 190.00 to 445110 and 190.00 to
    // 445660, balanced. It is recorded as folio 3, dated the month's last day, 30/11/2020.
    const auto lines = liquidationFolio(db, settings, view->g50, *view->filed, refusal);
    EXPECT_EQ(lines,
              (std::vector<ProposedLine>{{"445710", 38000, 0}, {"445110", 0, 19000}, {"445660", 0, 19000}}))
        << refusal;
    dialogs.answerYesNo(true);
    ASSERT_EQ(recordProposedFolio(db, dialogs, "2020", view->g50, "LIQUIDATION G50 11/2020", lines), 3);
    EXPECT_EQ(db.scalar(store::kEntries, "select sum(debit)-sum(credit) from fimp where folio=3"), 0);
    EXPECT_EQ(
        db.scalar(store::kEntries, "select count(*) from fimp where folio=3 and datefolio='30/11/2020'"), 3);
    // The liquidation changes no box of the month.
    EXPECT_TRUE(filedGaps(computeG50(db, settings, 2020, 11), *view->filed).empty());

    // A sale added to November afterwards: the gap, box by box, in the grid.
    testing_support::addLine(db, 4, "20/11/2020", "OD", "F2", 1, "411001", "VENTE", 11900, 0);
    testing_support::addLine(db, 4, "20/11/2020", "OD", "F2", 2, "700000", "VENTE", 0, 10000);
    testing_support::addLine(db, 4, "20/11/2020", "OD", "F2", 3, "445710", "VENTE", 0, 1900);
    testing_support::restartTrail(db); // the filed month goes into its genesis
    view = showG50(db, dialogs, "2020", "11/2020");
    ASSERT_TRUE(view);
    std::vector<std::string> gaps;
    for (const FiledGap& g : filedGaps(view->g50, *view->filed))
        gaps.push_back(g.code + " " + std::to_string(g.filed) + " " + std::to_string(g.now));
    EXPECT_EQ(gaps, (std::vector<std::string>{"E3B22.I 200000 210000", "E3B22.D 38000 39900", "A 38000 39900",
                                              "C 38000 39900", "E3B00 19000 20900"}));
    // The gap heading is found by its text in column 1; two rows below it, E3B22 shows filed,
    // current and gap amounts.
    std::size_t at = 0;
    while (at < view->rows.size() && view->rows[at].cell(1) != "ÉCART AVEC LA DÉCLARATION DÉPOSÉE")
        ++at;
    ASSERT_LT(at + 2, view->rows.size());
    EXPECT_EQ(view->rows[at + 2].cells,
              (std::vector<std::string>{"E3B22", "Revente en l'état (19 %), CA imposable", "2 000.00",
                                        "2 100.00", "", "100.00"}));
    // Its liquidation is refused while the books differ from what was filed.
    EXPECT_TRUE(liquidationFolio(db, settings, view->g50, *view->filed, refusal).empty());
    EXPECT_TRUE(
        refusal.starts_with("Les comptes de TVA du mois ne sont plus ceux de la déclaration déposée"));

    EXPECT_EQ(problems(folder), std::vector<std::string>{});
    // A filed E3B00 set to 0 outside the program is reported against the filed 19000.
    tamper(folder, store::kSheet, "update fg50 set valeur='0' where nature='D' and code='E3B00'");
    EXPECT_EQ(problems(folder),
              std::vector<std::string>{"G50 11/2020 déposée, E3B00 : valeur modifiée hors du "
                                       "programme (« 0 » au lieu de « 19000 »)."});
}

// Typed boxes are kept per month with their record; a closed year takes neither typing nor settings.
TEST(G50Filing, TypedBoxesAreKeptAndAClosedYearRefusesChanges) {
    ProgramFolder folder;
    store::Db db;
    folder.openExercise(db);
    november(db);
    ScriptedDialogs dialogs;
    ui::GridRows rows = showG50(db, dialogs, "2020", "11/2020")->rows;
    // 12.50 is stored as 1250 centimes for November only; October has no typed box.
    setCell(rows, "E3B94", "12.50");
    ASSERT_TRUE(saveTypedBoxes(db, dialogs, 2020, 11, rows));
    EXPECT_EQ(computeG50(db, loadSettings(db), 2020, 11).typed,
              (std::map<std::string, long long>{{"E3B94", 1250}}));
    EXPECT_EQ(computeG50(db, loadSettings(db), 2020, 10).typed, (std::map<std::string, long long>{}));
    // Three decimals are refused, and the refusal adds no record: the last trail operation is the
    // earlier successful save.
    setCell(rows, "E3B94", "1.234");
    EXPECT_FALSE(saveTypedBoxes(db, dialogs, 2020, 11, rows));
    EXPECT_EQ(dialogs.messages.back().text, "E3B94 : montant incorrect !");
    EXPECT_EQ(operations(db).back(), "G50 SAISIE");

    // The year is closed inside an immediate transaction, sealing every fimp line in folio order.
    // After that, typed boxes and settings are both refused with the same message.
    ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
    ASSERT_TRUE(store::recordYearClosed(
        db, {}, 2020, "04/01/2021",
        store::sealedLinesItem(db, store::kEntries,
                               std::string("select ") + store::kLineColumns + " from fimp order by folio")));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    dialogs.clear();
    EXPECT_FALSE(saveTypedBoxes(db, dialogs, 2020, 11, {}));
    EXPECT_FALSE(saveSettings(db, dialogs, defaultSettings()));
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{"L'exercice 2020 est clôturé : il ne peut plus être modifié.",
                                        "L'exercice 2020 est clôturé : il ne peut plus être modifié."}));
}

// A filed month rewritten, even by a well-chained record, is an alteration the replay names.
TEST(G50Filing, AFiledMonthRewrittenIsNamed) {
    ProgramFolder folder;
    {
        store::Db db;
        folder.openExercise(db);
        november(db);
        ScriptedDialogs dialogs;
        dialogs.answerYesNo(true);
        ASSERT_TRUE(fileG50(db, dialogs, showG50(db, dialogs, "2020", "11/2020")->g50));
        // The filed boxes are rewritten through the store's own save, with E3B00 set to zero, and
        // then the filed boxes are saved again as typed and empty. Each of these two records is
        // reported as changing a filed return.
        std::vector<store::MonthlyBox> boxes = store::monthlyBoxes(db, 2020, 11, store::kFiledBoxes);
        for (store::MonthlyBox& b : boxes)
            if (b.code == "E3B00") b.value = "0";
        ASSERT_TRUE(
            store::saveMonthlyBoxes(db, 2020, 11, store::kFiledBoxes, boxes, store::trail_op::kG50Filed));
        ASSERT_TRUE(
            store::saveMonthlyBoxes(db, 2020, 11, store::kFiledBoxes, {}, store::trail_op::kG50Typed));
    }
    EXPECT_EQ(problems(folder), (std::vector<std::string>{
                                    "Enregistrement n° 4 (G50 DEPOSEE) : change une déclaration déposée.",
                                    "Enregistrement n° 5 (G50 SAISIE) : change une déclaration déposée."}));
}
