// The demo company's January statement: it imports as proposed, matches automatically for the most part,
// leaves two bank charges to the accountant and reconciles to the centime.
#include "bank/reconciliation_ops.h"
#include "bank/reconciliation_report.h"
#include "bank/statement_ops.h"
#include "demo_years.h"
#include "store/exercise.h"
#include "store/import_profiles.h"
#include "store/integrity.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoStatement, ImportsMatchesAndReconciles) {
    testing_support::ProgramFolder folder(testing_support::ProgramFolder::Tables::Shipped);
    std::string error;
    ASSERT_TRUE(
        yeargen::writeDemoYears(999, {2020, 6, 15}, folder.path() / "Data", folder.path(), "999", error))
        << error;
    const std::filesystem::path file = folder.path() / "Dossier 999" / "Releve 512001 janvier 2020.csv";
    ASSERT_TRUE(std::filesystem::exists(file));

    store::Db db;
    std::vector<std::string> failures;
    db.setErrorReporter([&failures](const std::string& e) { failures.push_back(e); });
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session("999", "2020"), error)) << error;
    folder.openParams(db);
    ASSERT_TRUE(store::ensureImportProfiles(db));
    testing_support::ScriptedDialogs dialogs;

    // Holds the account, shipped profile 0 and the file. The other fields stay empty for the
    // preview, and the period is filled in only for the import.
    bank::StatementForm form{
        "512001", store::shippedImportProfiles().at(0).name, file.string(), "", "", "", "", ""};
    const auto preview = bank::readStatementFile(db, dialogs, form);
    // On failure, the last dialog text, if there is one, explains why.
    ASSERT_TRUE(preview) << (dialogs.texts().empty() ? "" : dialogs.texts().back());
    form.start = "01/01/2020";
    form.end = "31/01/2020";
    const auto id = bank::importStatement(db, dialogs, form);
    ASSERT_TRUE(id) << dialogs.texts().back();
    const std::size_t lines = bank::statementLines(db, *id).size();
    ASSERT_GT(lines, 10u);

    // Every line but two finds its book line. The two left open are exactly the two bank charges,
    // in statement order.
    EXPECT_EQ(bank::matchAutomatically(db, dialogs, *id), lines - 2);
    std::vector<std::string> open;
    for (const auto& v : bank::statementLinesWithCodes(db, *id))
        if (v.code == 0) open.push_back(v.line.label);
    EXPECT_EQ(open, (std::vector<std::string>{"FRAIS TENUE DE COMPTE", "COMMISSION SUR VIREMENTS"}));

    // At 31/01/2020 the books and the statement agree with no gap. The reconciliation lists two
    // book lines and two statement lines, with statement debits of 150000 + 23750 = 173750
    // centimes.
    const auto r = bank::computeReconciliation(db, dialogs, "2020", "512001", "31/01/2020");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->gap(), 0);
    EXPECT_EQ(r->bookLines.size(), 2u); // the month's last two, cleared in February
    EXPECT_EQ(r->statementLines.size(), 2u);
    EXPECT_EQ(r->statementDebits, 150000 + 23750);
    // The import and the matches must leave the trail consistent and report no error.
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
    EXPECT_EQ(failures, std::vector<std::string>{});
}

} // namespace
