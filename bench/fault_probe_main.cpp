// The program's own operations for the fault probes (bench/fault-probes): what a person does in the
// windows, without the windows.
//   vx_fault_probe signin  PROGRAM_DIR DOSSIER YEAR           the window's sign-in, then nothing
//   vx_fault_probe prepare PROGRAM_DIR DOSSIER YEAR DD/MM/YYYY validates the folios up to the day and
//                                                              closes the period there
//   vx_fault_probe write   PROGRAM_DIR DOSSIER YEAR N          records N balanced folios of two lines,
//                                                              each line its own transaction
//   vx_fault_probe restore PROGRAM_DIR DOSSIER YEAR FOLDER     restores the backup folder over the year
// Exit status: 0 done; 3 the restore was refused as a damaged backup; 1 any other refusal or failure
// (the boxes go to standard error); 2 usage.
#include "entries/entry_ops.h"
#include "entries/folio_validation_ops.h"
#include "shell/login_ops.h"
#include "store/db.h"
#include "store/session.h"
#include "tools/backup_ops.h"
#include "tools/period_ops.h"
#include "yes_dialogs.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: vx_fault_probe signin|prepare|write|restore PROGRAM_DIR DOSSIER YEAR [ARG]\n";
    return 2;
}

// Two lines of a new folio: a sale on 411001 against 700000, dated in the year.
bool recordFolio(store::Db& db, ui::Dialogs& dialogs, const std::string& year, long long n) {
    entries::EntryForm f;
    f.exercise = year;
    f.folio = std::to_string(entries::nextFolioNumber(db));
    f.date = "15/06/" + year;
    f.journalCode = "VTE";
    f.piece = "P" + std::to_string(n);
    f.account = "411001";
    f.label = "SONDE " + std::to_string(n);
    f.debit = std::to_string(100 + n % 900) + ".25";
    const std::string amount = f.debit;
    if (!entries::recordLine(db, dialogs, f)) return false;
    f.account = "700000";
    f.debit.clear();
    f.credit = amount;
    f.line.clear();
    return entries::recordLine(db, dialogs, f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string command = argv[1];
    const store::Session session{argv[2], argv[3], argv[4]};
    const std::string arg = argc > 5 ? argv[5] : "";
    if (command != "signin" && arg.empty()) return usage();

    store::Db db;
    db.setErrorReporter([](const std::string& text) { std::cerr << "Erreur : " << text << "\n"; });
    yeargen::YesDialogs dialogs(&std::cerr);
    if (!shell::signIn(db, dialogs, session)) return 1;

    if (command == "signin") return 0;
    if (command == "prepare") {
        if (!entries::validateFolios(db, dialogs, {entries::kAllJournals, "01/01/" + session.exercise, arg}))
            return 1;
        return tools::closePeriod(db, dialogs, session.exercise, arg) ? 0 : 1;
    }
    if (command == "write") {
        const long long count = std::atoll(arg.c_str());
        for (long long n = 0; n < count; ++n)
            if (!recordFolio(db, dialogs, session.exercise, n)) return 1;
        return 0;
    }
    if (command == "restore") {
        const bool restored = tools::restoreBackup(db, dialogs, session, arg, [](const std::string&) {});
        if (restored) return 0;
        for (const std::string& text : dialogs.errors)
            if (text.starts_with("Sauvegarde endommagée")) return 3;
        return 1;
    }
    return usage();
}
