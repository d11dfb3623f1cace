// A new company starts from the template: the whole SCF chart, the common journals, nothing else.
#include "store/db.h"
#include "support/program_folder.h"
#include "tools/initialisation_ops.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>> chartFile() {
    std::ifstream in(std::string(VX_DATA_TEMPLATE_DIR) + "/scf-chart.tsv");
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return rows;
}

TEST(Template, NewExerciseHasTheChartAndJournalsAndNothingElse) {
    testing_support::ProgramFolder folder(testing_support::ProgramFolder::Tables::Shipped);
    store::Db db;
    folder.openExercise(db, "1", "2020");

    // Every account of the file, in file order, with its exact title and zero opening balances.
    const auto chart = chartFile();
    ASSERT_EQ(chart.size(), 812u);
    db.query(store::kTables, "select * from fpcg order by rowid");
    for (const auto& [number, title] : chart) {
        ASSERT_TRUE(db.next(store::kTables)) << "missing from " << number;
        EXPECT_EQ(db.text(store::kTables, 0), number);
        EXPECT_EQ(db.text(store::kTables, 1), title);
        EXPECT_EQ(db.text(store::kTables, 2), "0") << number;
        EXPECT_EQ(db.text(store::kTables, 3), "0") << number;
    }
    EXPECT_FALSE(db.next(store::kTables));

    // Numbers are text: the chart lists in chart order, not numeric order.
    db.query(store::kTables, "select numcpte from fpcg order by numcpte limit 5");
    std::vector<std::string> first;
    while (db.next(store::kTables))
        first.push_back(db.text(store::kTables, 0));
    EXPECT_EQ(first, (std::vector<std::string>{"1", "10", "101", "1011", "1012"}));
    EXPECT_EQ(
        db.scalar(store::kTables, "select count(*) from fpcg where LibCpte='Capital émis' and numcpte='101'"),
        1);

    db.query(store::kTables, "select codejl, lib from fjl order by rowid");
    std::vector<std::pair<std::string, std::string>> journals;
    while (db.next(store::kTables))
        journals.emplace_back(db.text(store::kTables, 0), db.text(store::kTables, 1));
    EXPECT_EQ(journals, (std::vector<std::pair<std::string, std::string>>{{"ACH", "ACHATS"},
                                                                          {"VTE", "VENTES"},
                                                                          {"BQ", "BANQUE"},
                                                                          {"CAI", "CAISSE"},
                                                                          {"OD", "OPERATIONS DIVERSES"},
                                                                          {"AN", "A NOUVEAUX"}}));

    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd"), 0);
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp"), 0);
    // So the tools window offers nothing to reinitialise.
    EXPECT_EQ(tools::initialisationChoices(db), (tools::InitialisationChoices{false, false}));
}

} // namespace
