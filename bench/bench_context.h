#pragma once
// What a measured operation gets: the exercise's connections, boxes that answer by themselves, and the
// whole-year period. An operation returns the number of rows it produced.
#include "store/db.h"
#include "store/session.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Answers every question with Yes or the default text and keeps what the operation told.
class SilentDialogs : public ui::Dialogs {
  public:
    explicit SilentDialogs(std::string folder) : folder_(std::move(folder)) {}
    void message(const std::string& title, const std::string& text) override {
        told.push_back(title + ": " + text);
    }
    bool askYesNo(const std::string&, const std::string&, ui::Answer = ui::Answer::No) override {
        return true;
    }
    ui::Answer askYesNoCancel(const std::string&, const std::string&, ui::Answer = ui::Answer::No) override {
        return ui::Answer::Yes;
    }
    std::optional<std::string> askText(const std::string&, const std::string&,
                                       const std::string& text) override {
        return text;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return folder_;
    }
    // Printing is not measured: the print dialog is cancelled.
    std::shared_ptr<ui::PrintCanvas> choosePrinter() override { return nullptr; }

    std::vector<std::string> told;

  private:
    std::string folder_;
};

struct Context {
    store::Db& db; // connections 0 to 5 open on the exercise
    SilentDialogs& dialogs;
    store::Session session;   // program folder, dossier and year of the exercise
    std::string firstDay;     // "01/01/yyyy"
    std::string lastDay;      // "31/12/yyyy"
    std::string firstAccount; // "000000"
    std::string lastAccount;  // "999999"
    std::string note;         // what the operation says of its result, shown under the table

    // Shows rows in a real list grid (offscreen), as a window would after the operation.
    void showInGrid(ui::GridRows rows);
    // Shows rows read on demand: the grid reads those in view.
    void showInGrid(std::shared_ptr<const ui::RowSource> rows);
};

struct Operation {
    std::string name;
    std::function<std::int64_t(Context&)> run; // rows produced
    bool changesData = false;                  // runs on a fresh copy of the exercise folder
    // Also timed on a copy without any index: only where the indexes make the difference (the others
    // read the year in one pass either way, and their naive figure says nothing).
    bool naive = false;
    std::function<void(Context&)> prepare = {}; // before the timing: what the user did beforehand
};

// Every measured operation, in the order of the table.
std::vector<Operation> operations();

} // namespace bench
