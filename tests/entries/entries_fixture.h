#pragma once
// An open exercise with two journals and three sub-accounts, boxes recorded, and failed statements
// collected (a test fails if any statement failed).
#include "entries/entry_ops.h"
#include "store/db.h"
#include "store/trail.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace entries_testing {

using Rows = std::vector<std::vector<std::string>>;

struct EntriesTest : ::testing::Test {
    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> dbErrors;

    void SetUp() override {
        db.setErrorReporter([this](const std::string& e) { dbErrors.push_back(e); });
        folder.openExercise(db);
        testing_support::addJournal(db, "VTE", "VENTES");
        testing_support::addJournal(db, "ACH", "ACHATS");
        testing_support::addSubAccount(db, "411001", "CLIENT A");
        testing_support::addSubAccount(db, "707000", "VENTES MARCHANDISES");
        testing_support::addSubAccount(db, "445700", "TVA COLLECTEE");
    }
    void TearDown() override { EXPECT_EQ(dbErrors, std::vector<std::string>{}); }

    // The stored lines: folio, datefolio, datenum, jl, piece, ligne, numcpte, libop, debit, credit.
    Rows stored() {
        Rows rows;
        db.query(store::kEntries, "select * from fimp order by rowid");
        while (db.next(store::kEntries)) {
            std::vector<std::string> row;
            for (int c = 0; c < 10; ++c)
                row.push_back(db.text(store::kEntries, c));
            rows.push_back(row);
        }
        return rows;
    }
};

// The same exercise with its trail started over the fixture's rows (written directly), as the program's
// first opening does: every change a test makes then goes through the trail.
struct TrailedEntriesTest : EntriesTest {
    void SetUp() override {
        EntriesTest::SetUp();
        testing_support::restartTrail(db);
    }
};

inline Rows cellsOf(const ui::GridRows& rows) {
    Rows out;
    for (const auto& r : rows)
        out.push_back(r.cells);
    return out;
}

} // namespace entries_testing
