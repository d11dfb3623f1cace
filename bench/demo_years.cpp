#include "demo_years.h"

#include "year_generator.h"

#include "entries/folio_validation_ops.h"
#include "store/db.h"
#include "store/exercise.h"
#include "store/session.h"
#include "tools/closing_ops.h"
#include "ui/dialogs.h"

#include <vector>

namespace yeargen {

namespace {

// The accountant who says yes: every question answered « Oui », the boxes titled "Erreur" kept.
class YesDialogs : public ui::Dialogs {
  public:
    void message(const std::string& title, const std::string& text) override {
        if (title == "Erreur") errors.push_back(text);
    }
    bool askYesNo(const std::string&, const std::string&, ui::Answer) override { return true; }
    ui::Answer askYesNoCancel(const std::string&, const std::string&, ui::Answer) override {
        return ui::Answer::Yes;
    }
    std::optional<std::string> askText(const std::string&, const std::string&,
                                       const std::string& text) override {
        return text;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::shared_ptr<ui::PrintCanvas> choosePrinter() override { return nullptr; }

    std::vector<std::string> errors;
};

// The days the demo's operations happen on; the clock is put back as it was.
class DemoClock {
  public:
    DemoClock() : day_(store::today()), time_(store::timeOfDay()) {}
    ~DemoClock() {
        store::setToday(day_);
        store::setTimeOfDay(time_);
    }
    void at(const store::Date& day, const store::TimeOfDay& time) {
        store::setToday(day);
        store::setTimeOfDay(time);
    }

  private:
    store::Date day_;
    store::TimeOfDay time_;
};

// Validates every folio of the open year and closes it, as the accountant does at the year's end.
bool validateAndClose(const store::Session& session, DemoClock& clock, std::string& error) {
    store::Db db;
    std::string failed;
    db.setErrorReporter([&](const std::string& text) {
        if (failed.empty()) failed = text;
    });
    if (!store::openExerciseDatabases(db, session, error)) return false;
    YesDialogs dialogs;
    const int year = int(store::leadingInteger(session.exercise));
    clock.at({year, 12, 31}, {18, 0, 0});
    if (!entries::validateFolios(
            db, dialogs, {entries::kAllJournals, "01/01/" + session.exercise, "31/12/" + session.exercise})) {
        error = "validation des folios de " + session.exercise + " : " +
                (dialogs.errors.empty() ? failed : dialogs.errors.front());
        return false;
    }
    clock.at({year + 1, 1, 1}, {8, 0, 0});
    if (!tools::closeExercise(
            db, dialogs, session, [](const std::string&) {}, [](int, int) {})) {
        error = "clôture de " + session.exercise + " : " +
                (dialogs.errors.empty() ? failed : dialogs.errors.front());
        return false;
    }
    return true;
}

} // namespace

bool writeDemoYears(std::uint64_t seed, const store::Date& today, const std::filesystem::path& templateData,
                    const std::filesystem::path& programDir, const std::string& dossier, std::string& error) {
    const store::Session closed{programDir, dossier, std::to_string(today.year - 1)};
    const store::Session current{programDir, dossier, std::to_string(today.year)};
    std::error_code ec;
    for (const store::Session* s : {&closed, &current})
        if (std::filesystem::exists(s->exercisePath(), ec)) {
            error = s->exercisePath().string() + " existe déjà";
            return false;
        }
    DemoClock clock;
    // The previous year is written as it stood on its last day.
    clock.at({today.year - 1, 12, 31}, {18, 0, 0});
    if (!writeExercise(generateYear(demoProfile(seed + 1, {today.year - 1, 12, 31})), templateData,
                       closed.exercisePath(), error) ||
        !validateAndClose(closed, clock, error))
        return false;
    // The first sign-in to the new year makes it from the closed one.
    clock.at({today.year, 1, 1}, {8, 5, 0});
    if (!store::prepareExerciseFolder(current, error)) return false;
    {
        store::Db db;
        if (!store::openExerciseDatabases(db, current, error)) return false;
    }
    return appendEntries(generateYear(demoProfile(seed, today)), current.exercisePath(), error);
}

} // namespace yeargen
