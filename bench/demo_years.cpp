/*
 * Builds the demo company's two years by running the program's own store, entries, declarations
 * and tools operations, with every dialog answered yes. writeDemoYears writes the previous year
 * and gives it its identity. validateAndClose then saves the declaration settings, letters the
 * accounts, fills tableau 9, books the IBS, validates every folio and closes the year. The new
 * year is prepared from the closed one, its generated entries are appended and lettered, and a
 * January bank statement is written. One DemoClock moves the program's date and time between these
 * steps, and each step stops the chain by filling the shared error string.
 */
#include "demo_years.h"

#include "year_generator.h"
#include "yes_dialogs.h"

#include "declarations/g50_rules.h"
#include "declarations/liasse_ops.h"
#include "entries/auto_lettering_ops.h"
#include "entries/folio_validation_ops.h"
#include "store/amounts.h"
#include "store/company.h"
#include "store/db.h"
#include "store/exercise.h"
#include "store/lettering.h"
#include "store/opening_items.h"
#include "store/session.h"
#include "tables/tables_ops.h"
#include "tools/closing_ops.h"
#include "ui/dialogs.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace yeargen {

namespace {

// The days the demo's operations happen on; the clock is put back as it was.
class DemoClock {
  public:
    // Captures the program's day and time at construction, so the destructor restores them on
    // every return path of the caller, early failures included.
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

// Letters every lettrable account of the year by the automatic proposals, all accepted.
bool letterAutomatically(store::Db& db, const std::string& exercise, std::string& error) {
    YesDialogs dialogs;
    // A proposal run that was not shown counts as a failure; a shown run with no sets succeeds
    // without accepting anything.
    const entries::Proposals proposals = entries::proposeLettering(db, dialogs, "");
    if (!proposals.shown ||
        (!proposals.sets.empty() && !entries::acceptProposals(db, dialogs, proposals, {}))) {
        // The first dialog error, when there is one, is appended after the year's name.
        error = "lettrage automatique de " + exercise +
                (dialogs.errors.empty() ? "" : " : " + dialogs.errors.front());
        return false;
    }
    return true;
}

// Tableau 9 of the year's liasse as its accountant fills it before the closing: the turnover by activity
// typed (the finished products are its production, the rest other activities), the IBS's sub-accounts
// made, then the IBS booked from the entry the table proposes.
bool prepareLiasse(store::Db& db, const std::string& exercise, std::string& error) {
    YesDialogs dialogs;
    ui::GridRows accounts;
    // Both sub-accounts are saved before the liasse is computed; a failure names the account that
    // could not be made.
    for (const auto& [number, title] : {std::pair{"444000", "Etat, impôts sur les résultats"},
                                        std::pair{"695000", "Impôts exigibles sur résultats ordinaires"}})
        if (!tables::saveSubAccount(db, dialogs, {number, title, "", ""}, false, accounts)) {
            error = "sous-compte " + std::string(number) + " de " + exercise;
            return false;
        }
    const std::optional<declarations::Liasse> liasse = declarations::computeLiasse(db);
    if (!liasse) {
        error = "liasse fiscale de " + exercise;
        return false;
    }
    // Amounts are in centimes, net of credit over debit. For example, 701 crediting 5 000 000 and
    // 706 crediting 2 000 000 gives production 5 000 000, turnover 7 000 000 and other activities
    // 2 000 000.
    const std::int64_t production =
        db.scalar(store::kEntries, "select ifnull(sum(credit-debit),0) from fimp where numcpte like '701%'");
    const std::int64_t turnover =
        db.scalar(store::kEntries, "select ifnull(sum(credit-debit),0) from fimp where numcpte like '70%'");
    const declarations::LiasseKey key = declarations::LiasseKey::FiscalResult;
    // Works on a copy of the table's rows; nothing changes in the liasse until saveLiasseTable
    // takes the edited rows.
    ui::GridRows rows = liasse->tables[std::size_t(declarations::tabIndex(key))].rows;
    int typed = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ui::GridRow row = rows[r];
        const std::string caption = store::trim(row.cell(0));
        // Rows are matched by the trimmed caption's prefix, and only column 1 of each match is
        // overwritten.
        const bool ofProduction = caption.starts_with("dont activités de production");
        if (!ofProduction && !caption.starts_with("dont autres activités")) continue;
        row.cells[1] = store::formatCentimes(ofProduction ? production : turnover - production);
        rows.set(r, row);
        ++typed;
    }
    // Exactly two typed rows are required: a missing or repeated caption aborts before anything is
    // saved or the IBS entry is booked.
    if (typed != 2 || !declarations::saveLiasseTable(db, dialogs, *liasse, key, rows) ||
        !declarations::recordIbsEntry(db, dialogs)) {
        error = "tableau 9 de la liasse fiscale de " + exercise +
                (dialogs.errors.empty() ? "" : " : " + dialogs.errors.front());
        return false;
    }
    return true;
}

// Validates every folio of the open year and closes it, as the accountant does at the year's end.
bool validateAndClose(const store::Session& session, DemoClock& clock, std::string& error) {
    store::Db db;
    std::string failed;
    // Keeps only the first database error, which is reported when the dialogs themselves recorded
    // none.
    db.setErrorReporter([&](const std::string& text) {
        if (failed.empty()) failed = text;
    });
    if (!store::openExerciseDatabases(db, session, error)) return false;
    YesDialogs dialogs;
    // The exercise name's leading number is the year, e.g. "2024" gives 2024, so the clock and
    // date ranges follow the folder's name.
    const int year = int(store::leadingInteger(session.exercise));
    clock.at({year, 12, 31}, {18, 0, 0});
    // The company's declarations: the shipped chart's rules, and its collected VAT at 9 % beside them.
    declarations::G50Settings settings = declarations::defaultSettings();
    // Appended to the default rules rather than replacing them.
    settings.vat.push_back({"445711", declarations::VatKind::Collected, 900});
    if (!declarations::saveSettings(db, dialogs, settings)) {
        error = "paramètres des déclarations de " + session.exercise;
        return false;
    }
    if (!letterAutomatically(db, session.exercise, error) || !prepareLiasse(db, session.exercise, error))
        return false;
    // Covers every journal from 1 January to 31 December of the exercise, after lettering and the
    // IBS entry, so these are validated with the rest.
    if (!entries::validateFolios(
            db, dialogs, {entries::kAllJournals, "01/01/" + session.exercise, "31/12/" + session.exercise})) {
        error = "validation des folios de " + session.exercise + " : " +
                (dialogs.errors.empty() ? failed : dialogs.errors.front());
        return false;
    }
    // The closing runs with the clock on the day after the year's end.
    clock.at({year + 1, 1, 1}, {8, 0, 0});
    // The two callbacks discard progress messages and counts.
    if (!tools::closeExercise(
            db, dialogs, session, [](const std::string&) {}, [](int, int) {})) {
        error = "clôture de " + session.exercise + " : " +
                (dialogs.errors.empty() ? failed : dialogs.errors.front());
        return false;
    }
    return true;
}

} // namespace

bool writeDemoIdentity(const std::filesystem::path& exercise, std::string& error) {
    store::Db db;
    // Opens the exercise folder only, which is all saveCompanyIdentity needs here.
    if (!store::openExerciseFolder(db, exercise, error)) return false;
    const store::CompanyIdentity identity{"SARL Démo Équipements",
                                          "Fabrication et négoce de matériel",
                                          "12, rue des Oliviers, Alger",
                                          "023 00 00 00",
                                          "16/00-0123456 B 19",
                                          "001916012345678",
                                          "001916010012345",
                                          "16011234567"};
    if (store::saveCompanyIdentity(db, identity)) return true;
    error = "identité de la société de démonstration";
    return false;
}

bool writeDemoYears(std::uint64_t seed, const store::Date& today, const std::filesystem::path& templateData,
                    const std::filesystem::path& programDir, const std::string& dossier, std::string& error) {
    // Both sessions share the dossier; the closed one is named by the year before today's.
    const store::Session closed{programDir, dossier, std::to_string(today.year - 1)};
    const store::Session current{programDir, dossier, std::to_string(today.year)};
    std::error_code ec;
    // Either folder already existing refuses the whole run before anything is written. With an
    // error code, exists does not throw, and a failed check counts as absent.
    for (const store::Session* s : {&closed, &current})
        if (std::filesystem::exists(s->exercisePath(), ec)) {
            error = s->exercisePath().string() + " existe déjà";
            return false;
        }
    DemoClock clock;
    // The previous year is written as it stood on its last day.
    clock.at({today.year - 1, 12, 31}, {18, 0, 0});
    // The previous year uses seed + 1, so its folios differ from the current year's, and its
    // profile ends on 31 December.
    if (!writeExercise(generateYear(demoProfile(seed + 1, {today.year - 1, 12, 31})), templateData,
                       closed.exercisePath(), error) ||
        !writeDemoIdentity(closed.exercisePath(), error) || !validateAndClose(closed, clock, error))
        return false;
    // The first sign-in to the new year makes it from the closed one; its clients and suppliers then pay
    // the invoices the closed year carried.
    clock.at({today.year, 1, 1}, {8, 5, 0});
    if (!store::prepareExerciseFolder(current, error)) return false;
    Profile profile = demoProfile(seed, today);
    {
        store::Db db;
        if (!store::openExerciseDatabases(db, current, error)) return false;
        // Each opening item's net amount is listed under its account, so the generated year can
        // settle what the closed year carried.
        const auto items = store::openingItemsOf(db, store::TrailPlace{});
        if (!items) {
            error = "lecture des à-nouveaux de " + current.exercise;
            return false;
        }
        for (const store::OpeningItem& item : *items)
            profile.openItems[item.account].push_back(item.net());
    }
    // The block above ends its Db before entries are appended to the same folder.
    if (!appendEntries(generateYear(profile), current.exercisePath(), error)) return false;
    // Lettering of the new year runs on the day given as today.
    clock.at(today, {18, 0, 0});
    {
        store::Db db;
        if (!store::openExerciseDatabases(db, current, error) ||
            !letterAutomatically(db, current.exercise, error))
            return false;
    }
    // Success hinges on the statement path, which is empty after any error.
    return !writeDemoStatement(current, error).empty();
}

std::filesystem::path writeDemoStatement(const store::Session& year, std::string& error) {
    store::Db db;
    if (!store::openExerciseDatabases(db, year, error)) return {};
    std::string failure;
    // Unlike validateAndClose, the last database error wins here.
    db.setErrorReporter([&failure](const std::string& e) { failure = e; });
    const std::string account = "512001";
    struct Line {
        std::int64_t datenum, amount;
        std::string label, reference;
    };
    std::vector<Line> lines;
    // Only January lines of account 512001 are read, in date, folio and line order.
    const std::string first = "01/01/" + year.exercise, last = "31/01/" + year.exercise;
    db.query(
        store::kEntries,
        "select datenum,debit-credit,libop,piece from fimp where numcpte=? and datenum between ? and ?"
        " order by datenum, folio, ligne",
        {account, std::to_string(store::dateToDatenum(first)), std::to_string(store::dateToDatenum(last))});
    while (db.next(store::kEntries))
        lines.push_back({db.integer(store::kEntries, 0), db.integer(store::kEntries, 1),
                         db.text(store::kEntries, 2), db.text(store::kEntries, 3)});
    db.query(store::kEntries, "select 1 where 0");
    if (!failure.empty()) {
        error = failure;
        return {};
    }
    // Adding kDay to a datenum moves it to the next day.
    constexpr std::int64_t kDay = 86400;
    const std::int64_t lastDay = store::dateToDatenum(last);
    // The bank books a line a day after the books, within January; the month's last two wait for February.
    std::vector<Line> bank;
    // Written as i + 2 < size so fewer than two lines give no bank lines instead of wrapping the
    // unsigned size; ten book lines give eight bank lines. min keeps a 31 January line on 31
    // January.
    for (std::size_t i = 0; i + 2 < lines.size(); ++i)
        bank.push_back({std::min(lines[i].datenum + kDay, lastDay), lines[i].amount,
                        lines[i].amount > 0 ? "REMISE " + lines[i].label : "PAIEMENT " + lines[i].label,
                        lines[i].reference});
    // -150000 centimes is a charge of 1 500,00; neither charge has a reference.
    bank.push_back({store::dateToDatenum("15/01/" + year.exercise), -150000, "FRAIS TENUE DE COMPTE", ""});
    bank.push_back({store::dateToDatenum("31/01/" + year.exercise), -23750, "COMMISSION SUR VIREMENTS", ""});
    // A stable sort keeps the books' order within a day and puts each charge after the book lines
    // of its day.
    std::stable_sort(bank.begin(), bank.end(),
                     [](const Line& a, const Line& b) { return a.datenum < b.datenum; });

    auto amount = [](std::int64_t centimes) {
        std::string text = store::formatCentimes(centimes);
        // The CSV writes decimals with a comma, since the semicolon separates the fields.
        std::replace(text.begin(), text.end(), '.', ',');
        return text;
    };
    std::string csv = "Date;Libellé;Montant;Référence\r\n";
    for (const Line& l : bank)
        csv += store::formatDate(store::dateOfDatenum(l.datenum)) + ";" + l.label + ";" + amount(l.amount) +
               ";" + l.reference + "\r\n";
    // The statement lies in the dossier folder, beside the exercise folder.
    const std::filesystem::path file =
        year.exercisePath().parent_path() / ("Releve " + account + " janvier " + year.exercise + ".csv");
    // Binary mode keeps the \r\n line ends as written on every platform.
    std::ofstream out(file, std::ios::binary);
    out << csv;
    out.close();
    // Checked after close, so a failure to open, write or flush the file is all reported here.
    if (!out) {
        error = "Écriture de " + file.string() + " impossible";
        return {};
    }
    return file;
}

} // namespace yeargen
