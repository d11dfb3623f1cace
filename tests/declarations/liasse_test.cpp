// The liasse fiscale on a small year whose figures are worked out by hand: the disposals of table 7, the
// fees of table 12 per third party, tableau 9 and the IBS entry it books; the typed figures kept, still
// typed after the closing, read-only once the liasse is filed, and read by the next year.
#include "declarations/g50_ops.h"
#include "declarations/liasse_ops.h"

#include "liasse_year.h"

#include "store/amounts.h"
#include "store/integrity.h"
#include "store/liasse.h"
#include "store/trail.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "tools/closing_ops.h"

#include <gtest/gtest.h>

using namespace declarations;
using testing_support::Box;
using Boxes = std::vector<Box>;

namespace {

constexpr long long DA = 100;

std::int64_t cents(const std::string& shown) {
    const std::string t = store::trim(shown);
    return t.empty() ? 0 : store::parseCentimes(store::amountToCentimes(t));
}

class LiasseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db.setErrorReporter([this](const std::string& text) { errors.push_back(text); });
        open("2025");
        writeLiasseYear(db);
    }
    void TearDown() override { EXPECT_TRUE(errors.empty()) << errors.front(); }

    void open(const std::string& exercise) {
        db.closeAll();
        session = folder.openExercise(db, "1", exercise);
    }
    Liasse compute() {
        auto l = computeLiasse(db);
        EXPECT_TRUE(l);
        return l.value_or(Liasse{});
    }
    static const LiasseTable& table(const Liasse& l, LiasseKey key) {
        return l.tables.at(std::size_t(tabIndex(key)));
    }
    // The row whose first cell is `caption`, trimmed.
    static ui::GridRow row(const LiasseTable& t, const std::string& caption) {
        for (int r = 0; r < t.dataRows; ++r)
            if (store::trim(t.rows[std::size_t(r)].cell(0)) == caption) return t.rows[std::size_t(r)];
        ADD_FAILURE() << "no row " << caption;
        return {};
    }
    static std::int64_t amount(const LiasseTable& t, const std::string& caption, int column = 1) {
        return cents(row(t, caption).cell(std::size_t(column)));
    }
    // The grid of a table with one typed cell: the row whose first cell is `caption`.
    static ui::GridRows typing(const LiasseTable& t, const std::string& caption, int column,
                               const std::string& text) {
        ui::GridRows rows = t.rows;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (store::trim(rows[r].cell(0)) == caption) {
                ui::GridRow changed = rows[r];
                changed.cells[std::size_t(column)] = text;
                rows.set(r, changed);
                return rows;
            }
        ADD_FAILURE() << "no row " << caption;
        return rows;
    }
    std::vector<std::string> liasseProblems() {
        std::vector<std::string> out;
        for (const std::string& p : store::checkIntegrity(db).problems)
            if (!p.starts_with("Exercice non enregistré")) out.push_back(p);
        return out;
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    store::Session session;
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> errors;
};

const std::string kRF = "RÉSULTAT FISCAL (I + II - III - IV)";

} // namespace

// Each folio that takes an asset out: its gross value, the depreciation written off, the net book
// value, the price (what the folio brings beyond the net value) and the gain or the loss; the date of
// acquisition typed and kept, a date that does not read refused.
TEST_F(LiasseTest, Table7ListsEachDisposalFolio) {
    const Liasse l = compute();
    const LiasseTable& t = table(l, LiasseKey::Disposals);
    ASSERT_EQ(t.dataRows, 3);
    const std::vector<std::string> sixth = {
        "6",        "Matériel de transport", "", "1 000 000.00", "600 000.00", "400 000.00", "450 000.00",
        "50 000.00"};
    const std::vector<std::string> seventh = {
        "7",         "Matériel de transport", "", "500 000.00", "300 000.00", "200 000.00", "150 000.00",
        "-50 000.00"};
    EXPECT_EQ(t.rows[0].cells, sixth);
    EXPECT_EQ(t.rows[1].cells, seventh);
    EXPECT_EQ(t.rows[2].cells, (std::vector<std::string>{"", " Total", "", "1 500 000.00", "900 000.00",
                                                         "600 000.00", "600 000.00", "0.00"}));
    // The gains and losses are the accounts 752 and 652, the gross values the evolution's decreases.
    EXPECT_EQ(t.differences, std::vector<std::string>{});

    // A day that does not exist, or after the exercise, is refused; years before the books' are not.
    for (const char* wrong : {"31/02/2019", "02/01/2026"}) {
        dialogs.clear();
        EXPECT_FALSE(saveLiasseTable(db, dialogs, l, LiasseKey::Disposals, typing(t, "7", 2, wrong)));
        EXPECT_EQ(dialogs.messages,
                  (Boxes{{"Erreur", std::string("Date incorrecte ! Folio 7, Date d'acquisition : « ") +
                                        wrong + " »"}}));
    }
    const auto saved = saveLiasseTable(db, dialogs, l, LiasseKey::Disposals, typing(t, "7", 2, "12/05/2009"));
    ASSERT_TRUE(saved);
    open("2025");
    const LiasseTable again = table(compute(), LiasseKey::Disposals);
    EXPECT_EQ(again.rows[1].cell(2), "12/05/2009");
    EXPECT_EQ(again.rows[0].cell(2), "");
    EXPECT_EQ(liasseProblems(), std::vector<std::string>{});
}

// The fees go to the supplier credited on their folio (shared in proportion to the credits when there
// are two), with its NIF and address; what no supplier is credited for, and a supplier without a NIF,
// are red lines.
TEST_F(LiasseTest, Table12GivesEachBeneficiaryItsFees) {
    const LiasseTable t = table(compute(), LiasseKey::Fees);
    ASSERT_EQ(t.dataRows, 3);
    EXPECT_EQ(t.rows[0].cells, (std::vector<std::string>{"SARL CABINET EL AMEL", "401001", "000216001234567",
                                                         "12 rue Didouche Mourad, Alger", "110 000.00"}));
    EXPECT_EQ(t.rows[1].cells,
              (std::vector<std::string>{"FOURNISSEUR SANS NIF", "401002", "", "", "70 000.00"}));
    EXPECT_EQ(t.rows[2].cell(4), "180 000.00");
    EXPECT_EQ(t.differences,
              (std::vector<std::string>{
                  "Charges sans fournisseur crédité sur leur folio, non reprises : 5 000.00 (folios 5)",
                  "NIF manquant : FOURNISSEUR SANS NIF (401002)"}));
    // Red lines close the grid, in red.
    ASSERT_EQ(t.rows.size(), 5u);
    EXPECT_EQ(t.rows[3].text, kDifferenceInk);
}

// Tableau 9 from the books: the result, the fines and the gifts beyond their limit put back, the IBS at
// the rate of other activities, the instalment paid; its entry booked on « Oui » leaves the fiscal result
// as it was and proposes nothing more.
TEST_F(LiasseTest, Tableau9FollowsTheBooksAndBooksTheIbs) {
    testing_support::TodayIs afterTheYear({2026, 1, 10});
    Liasse l = compute();
    const LiasseTable* t = &table(l, LiasseKey::FiscalResult);
    EXPECT_EQ(amount(*t, "I. Résultat net de l'exercice (bénéfice ou perte)"), 4'095'000 * DA);
    EXPECT_EQ(amount(*t, "Dons et libéralités au-delà de la limite (6563)"), 500'000 * DA);
    EXPECT_EQ(amount(*t, "Amendes et pénalités (6561)"), 20'000 * DA);
    EXPECT_EQ(amount(*t, "Total des réintégrations (II)"), 520'000 * DA);
    EXPECT_EQ(amount(*t, kRF), 4'615'000 * DA);
    EXPECT_EQ(amount(*t, "IBS dû"), 1'199'900 * DA);
    EXPECT_EQ(amount(*t, "Acomptes versés au titre de l'exercice"), 90'000 * DA);
    EXPECT_EQ(amount(*t, "Solde de liquidation à payer au plus tard le 20/05/2026"), 1'109'900 * DA);
    EXPECT_EQ(amount(*t, "1er acompte, du 20/02/2026 au 20/03/2026"), 359'970 * DA);
    // Proposals are green until typed; the rate by default is said.
    EXPECT_EQ(row(*t, "Amendes et pénalités (6561)").textColour(1), kProposedInk);
    EXPECT_EQ(t->differences,
              std::vector<std::string>{
                  "Chiffre d'affaires par activité non saisi : taux des autres activités (26 %) "
                  "appliqué."});
    ASSERT_TRUE(l.ibsEntry);
    EXPECT_EQ(l.ibsEntry->amount, 1'199'900 * DA);

    dialogs.answerYesNo(true);
    const auto folio = recordIbsEntry(db, dialogs);
    ASSERT_TRUE(folio);
    EXPECT_EQ(*folio, 12);
    EXPECT_EQ(
        dialogs.questions,
        (Boxes{{"Confirmation", "Passer le folio 12 de l'IBS 2025 ?\n31/12/2025 OD « IBS EXERCICE 2025 » : "
                                "695000 débit 1 199 900.00, 444000 crédit 1 199 900.00"}}));
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp where folio=12"), 2);
    l = compute();
    t = &table(l, LiasseKey::FiscalResult);
    EXPECT_EQ(amount(*t, "I. Résultat net de l'exercice (bénéfice ou perte)"), 2'895'100 * DA);
    EXPECT_EQ(amount(*t, "Impôts sur les bénéfices exigibles et différés (695, 692, 693, 698)"),
              1'199'900 * DA);
    EXPECT_EQ(amount(*t, kRF), 4'615'000 * DA);
    EXPECT_EQ(amount(*t, "IBS comptabilisé (695)"), 1'199'900 * DA);
    EXPECT_FALSE(l.ibsEntry);
    EXPECT_EQ(liasseProblems(), std::vector<std::string>{});
}

// What is typed is kept, typed still after the closing, refused once the liasse is filed; the next year
// takes the filed deficit as a proposal and its N - 1 column, and its instalments from the filed IBS.
TEST_F(LiasseTest, TypedFiguresAreKeptUntilFiledAndTheNextYearReadsThem) {
    // A deduction that turns the year into a deficit of 5 385 000.00; the fiscal depreciation of the
    // vehicles typed below the book's.
    Liasse l = compute();
    auto saved =
        saveLiasseTable(db, dialogs, l, LiasseKey::FiscalResult,
                        typing(table(l, LiasseKey::FiscalResult), "Autres déductions", 1, "10 000 000"));
    ASSERT_TRUE(saved);
    l = *saved;
    saved = saveLiasseTable(
        db, dialogs, l, LiasseKey::Depreciation,
        typing(table(l, LiasseKey::Depreciation), "Autres immobilisations corporelles", 5, "150000"));
    ASSERT_TRUE(saved);
    open("2025");
    l = compute();
    EXPECT_EQ(amount(table(l, LiasseKey::FiscalResult), kRF), -5'385'000 * DA);
    EXPECT_EQ(amount(table(l, LiasseKey::FiscalResult), "IBS dû"), 10'000 * DA);
    const ui::GridRow vehicles = row(table(l, LiasseKey::Depreciation), "Autres immobilisations corporelles");
    EXPECT_EQ(vehicles.cell(2), "200 000.00");
    EXPECT_EQ(vehicles.cell(5), "150 000.00");
    EXPECT_EQ(vehicles.cell(6), "50 000.00");

    {
        // Closed: its typed figures still change, with their records after the closing's.
        testing_support::TodayIs after({2026, 1, 10});
        testing_support::validateEveryFolio(db);
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        ASSERT_TRUE(tools::closeExercise(
            db, dialogs, session, [](const std::string&) {}, [](int, int) {}));
        open("2025");
        l = compute();
        ASSERT_TRUE(
            saveLiasseTable(db, dialogs, l, LiasseKey::FiscalResult,
                            typing(table(l, LiasseKey::FiscalResult), "Autres réintégrations", 1, "1 000")));
        EXPECT_EQ(liasseProblems(), std::vector<std::string>{});

        dialogs.clear();
        dialogs.answerYesNo(true);
        const auto filed = markLiasseFiled(db, dialogs);
        ASSERT_TRUE(filed);
        EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
        EXPECT_EQ(filed->filedOn, "10/01/2026");
        EXPECT_TRUE(filed->tables[std::size_t(tabIndex(LiasseKey::FiscalResult))].typed.empty());
        dialogs.clear();
        EXPECT_FALSE(
            saveLiasseTable(db, dialogs, l, LiasseKey::FiscalResult,
                            typing(table(l, LiasseKey::FiscalResult), "Autres réintégrations", 1, "2 000")));
        EXPECT_EQ(
            dialogs.messages,
            (Boxes{{"Erreur", "La liasse fiscale 2025 est déposée : elle ne peut plus être modifiée."}}));
        EXPECT_EQ(liasseProblems(), std::vector<std::string>{});
    }

    // 2026, made by the closing: the deficit of 2025 proposed, 2025's column as filed, the instalments at
    // 30 % of the minimum, due from the filed liasse.
    open("2026");
    l = compute();
    const LiasseTable& t = table(l, LiasseKey::FiscalResult);
    EXPECT_EQ(amount(t, "Déficit de l'exercice 2025"), 5'384'000 * DA);
    EXPECT_EQ(row(t, "Déficit de l'exercice 2025").textColour(1), kProposedInk);
    EXPECT_EQ(amount(t, kRF, 2), -5'384'000 * DA);
    EXPECT_EQ(amount(t, "Autres réintégrations", 2), 1'000 * DA);
    const std::vector<IbsInstalment> instalments = ibsInstalments(db, 2026);
    ASSERT_EQ(instalments.size(), 3u);
    EXPECT_EQ(instalments[1].from, "20/05/2026");
    EXPECT_EQ(instalments[1].to, "20/06/2026");
    EXPECT_EQ(instalments[1].amount, 3'000 * DA);
    EXPECT_EQ(instalments[1].baseYear, 2025);
    EXPECT_FALSE(instalments[1].provisional);
    // The G50 of June carries the second; April none; 2025's, whose year before has no books, is not known.
    EXPECT_EQ(ibsInstalmentsDue(db, 2026, 6), 3'000 * DA);
    EXPECT_EQ(ibsInstalmentsDue(db, 2026, 4), 0);
    EXPECT_EQ(ibsInstalmentsDue(db, 2025, 6), std::nullopt);
    // The G50's own line reads it.
    auto ibsLine = [&](int year, int month) {
        for (const ui::GridRow& r : g50Rows(computeG50(db, defaultSettings(), year, month), std::nullopt))
            if (r.cells[1].find("Acomptes IBS") == 0) return r.cells[0] + "|" + r.cells[1] + "|" + r.cells[5];
        return std::string();
    };
    EXPECT_EQ(ibsLine(2026, 6), "IBS|Acomptes IBS dus dans le mois|3 000.00");
    EXPECT_EQ(ibsLine(2025, 6), "|Acomptes IBS : échéancier de la déclaration annuelle, non tenu|");

    // A filed figure changed outside the program is named.
    open("2025");
    ASSERT_TRUE(db.update(store::kSheet, "update fliasse set valeur='0.00' where tableau='depose-9' and "
                                         "colonne=1 and valeur='-5 384 000.00'"));
    const std::vector<std::string> problems = liasseProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].starts_with("Liasse fiscale : Exercice 2025, tableau depose-9, ligne "))
        << problems[0];
    // A typed cell recorded after the filing, well chained, is one the program could not have written.
    ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
    ASSERT_TRUE(
        store::appendTrail(db, store::trail_op::kLiasse, "", store::liasseItem(2025, {"9", 21, 1, "100"})));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    bool named = false;
    for (const std::string& p : liasseProblems())
        named = named || p.ends_with(" (LIASSE) : la liasse fiscale 2025 était déposée.");
    EXPECT_TRUE(named);
}
