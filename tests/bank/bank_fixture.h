#pragma once
// An open exercise 1/2020 with a bank sub-account 512100 (opening 1 000.00), its journal BQ and a few
// counterparts; book lines recorded with their trail records, statement files written beside it.
#include "store/db.h"
#include "store/import_profiles.h"
#include "store/trail.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bank_testing {

struct BankTest : ::testing::Test {
    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    store::Session session;
    std::vector<std::string> errors;
    int nextFolio = 1;

    void SetUp() override {
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        session = folder.openExercise(db);
        folder.openParams(db);
        ASSERT_TRUE(store::ensureImportProfiles(db));
        testing_support::addJournal(db, "BQ", "BANQUE");
        testing_support::addSubAccount(db, "512100", "BANQUE BNA", 100000, 0);
        testing_support::addSubAccount(db, "411000", "CLIENTS", 0, 100000);
        testing_support::addSubAccount(db, "401000", "FOURNISSEURS");
        testing_support::addSubAccount(db, "627100", "FRAIS BANCAIRES");
        // As the tables window records them, so that the integrity check finds every change in the trail.
        EXPECT_TRUE(store::appendTrail(db, store::trail_op::kJournal, "", "J|BQ|BANQUE"));
        EXPECT_TRUE(store::appendTrail(db, store::trail_op::kOpening, "", "O|512100|100000|0"));
        EXPECT_TRUE(store::appendTrail(db, store::trail_op::kOpening, "", "O|411000|0|100000"));
    }
    void TearDown() override { EXPECT_EQ(errors, std::vector<std::string>{}); }

    // A folio of two lines: the bank side (debit when positive) and its counterpart, recorded with its
    // trail record as the entries window does. Returns the folio.
    int book(const std::string& date, std::int64_t amount, const std::string& label,
             const std::string& piece = "", const std::string& counterpart = "411000") {
        const int folio = nextFolio++;
        EXPECT_TRUE(db.update(store::kEntries, "begin"));
        const std::int64_t debit = amount > 0 ? amount : 0, credit = amount < 0 ? -amount : 0;
        testing_support::addLine(db, folio, date, "BQ", piece, 1, "512100", label, debit, credit);
        testing_support::addLine(db, folio, date, "BQ", piece, 2, counterpart, label, credit, debit);
        EXPECT_TRUE(store::appendTrail(
            db, store::trail_op::kLineAdded, "",
            store::joinItems(store::queryLineItems(db, store::kEntries,
                                                   std::string("select ") + store::kLineColumns +
                                                       " from fimp where folio=" + std::to_string(folio)))));
        EXPECT_TRUE(db.update(store::kEntries, "commit"));
        return folio;
    }

    std::string file(const std::string& name, const std::string& bytes) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static const std::string& signedProfile() { return store::shippedImportProfiles().at(0).name; }

    std::int64_t count(const std::string& sql) {
        const std::int64_t n = db.scalar(store::kEntries, sql);
        db.query(store::kEntries, "select 1 where 0");
        return n;
    }
};

} // namespace bank_testing
