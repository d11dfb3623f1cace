#pragma once
// An open exercise 1/2020 in a temporary program folder, with recorded boxes, statuses and progress.
#include "store/db.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tools_testing {

namespace fs = std::filesystem;
using testing_support::addLine;
using testing_support::addSubAccount;
using testing_support::Box;

struct ToolsTest : ::testing::Test {
    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    store::Session session;
    std::vector<std::string> errors;   // error boxes of failed statements
    std::vector<std::string> statuses; // every text written to a status label
    std::vector<int> progress;         // every value given to a progress bar

    void SetUp() override {
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        session = folder.openExercise(db);
    }
    auto status() {
        return [this](const std::string& s) { statuses.push_back(s); };
    }
    auto bar() {
        return [this](int done, int) { progress.push_back(done); };
    }
    fs::path exerciseFile(const char* name) const { return session.exercisePath() / name; }

    // Every row of a table, in storage order, as one text per row.
    std::vector<std::string> rows(int conn, const std::string& table) {
        std::vector<std::string> out;
        db.query(conn, "select * from " + table + " order by rowid");
        while (db.next(conn)) {
            std::string row;
            for (int c = 0; c < 10; ++c)
                row += db.text(conn, c) + "|";
            out.push_back(row);
        }
        return out;
    }
    std::int64_t count(int conn, const std::string& table) {
        return db.scalar(conn, "select count(*) from " + table);
    }
};

inline std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The files of a folder (not recursive) with their bytes.
inline std::map<std::string, std::string> folderBytes(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) out[entry.path().filename().string()] = fileBytes(entry.path());
    return out;
}

// The names of everything in a folder, hidden ones included, in name order.
inline std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace tools_testing
