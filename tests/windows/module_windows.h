/*
 * A gtest fixture that opens the year "2020" in a scratch program folder, loads fonts and
 * pictures, and records one sales journal with a balanced two-line entry. Each test then gets the
 * same context with that data already in place. windows() pairs a name with a factory for every
 * module window, so a single test can loop over them and build each one over that context.
 */
#pragma once
// Every module window, made on a small year, for the tests that look at all of them alike.
#include "bank/bank_window.h"
#include "declarations/declarations_window.h"
#include "declarations/liasse_window.h"
#include "entries/entries_window.h"
#include "reports/reports_window.h"
#include "statements/statements_window.h"
#include "tables/tables_window.h"
#include "tools/tools_window.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace testing_support {

class ModuleWindowsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The year is opened first; the journal, sub-accounts and lines below are written through
        // the same db after it.
        context.session = folder.openExercise(db, "3", "2020");
        context.fonts.load();
        context.pictures.load();
        addJournal(db, "VTE", "Ventes");
        addSubAccount(db, "411001", "Client A");
        addSubAccount(db, "701000", "Ventes de marchandises");
        // The two lines of piece F1 balance: 10000 debit on 411001 against 10000 credit on 701000.
        addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "Vente", 10000, 0);
        addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "701000", "Vente", 0, 10000);
    }

    using Make = std::function<std::unique_ptr<ui::ModuleWindow>(ui::AppContext&)>;
    // Each factory returns the window through its ModuleWindow base so callers can treat them
    // alike; only the tables window takes an extra argument, 0.
    static std::vector<std::pair<const char*, Make>> windows() {
        return {
            {"tables", [](ui::AppContext& c) { return std::make_unique<tables::TablesWindow>(c, 0); }},
            {"entries", [](ui::AppContext& c) { return std::make_unique<entries::EntriesWindow>(c); }},
            {"reports", [](ui::AppContext& c) { return std::make_unique<reports::ReportsWindow>(c); }},
            {"statements",
             [](ui::AppContext& c) { return std::make_unique<statements::StatementsWindow>(c); }},
            {"tools", [](ui::AppContext& c) { return std::make_unique<tools::ToolsWindow>(c); }},
            {"bank", [](ui::AppContext& c) { return std::make_unique<bank::BankWindow>(c); }},
            {"liasse", [](ui::AppContext& c) { return std::make_unique<declarations::LiasseWindow>(c); }},
            {"declarations",
             [](ui::AppContext& c) { return std::make_unique<declarations::DeclarationsWindow>(c); }},
        };
    }

    ProgramFolder folder;
    store::Db db;
    ScriptedDialogs dialogs;
    // Declared after db and dialogs, so both are constructed before context is built from them.
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

} // namespace testing_support
