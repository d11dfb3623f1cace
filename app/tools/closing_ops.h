#pragma once
// Year-end closing: the year is kept whole and becomes read-only; its figures are saved in bil.db for
// the next year's N - 1 columns, its period is closed up to 31/12, and its closing balances (classes 6
// and 7 closed into 120000 or 129000) become the next year's openings, in that year if it exists, in a
// new year otherwise. A safety copy of the exercise folder goes into oldata/Dossier <n>/<yyyy> first.
#include "store/db.h"
#include "store/progress.h"
#include "store/session.h"
#include "tools/backup_ops.h"
#include "ui/dialogs.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tools {

// The range of the closing's progress bar.
inline constexpr int kClosingSteps = 300;

// Where the closing copies the exercise before it changes anything.
std::filesystem::path closingCopyPath(const store::Session& session);

// The closing's rules, in this order: the year is not closed yet; today is after its last day; the
// previous year, when its folder exists, is closed; every line is on a sub-account and every folio is
// validated. nullopt when the year may be closed; otherwise the refusal's text, empty when a read broke
// off (the error box told it).
std::optional<std::string> closingRefusal(store::Db& db, const store::Session& session);

// « Clôturer l'exercice ». The rules are checked before the question and again once the closing holds
// the write lock, so that nothing done meanwhile slips in; each refusal is one box "Erreur" and changes
// nothing. The year's lines, openings and trail stay; one CLOTURE record ends its trail, sealing its lines
// (their digest) and naming the mark that closes it. Nothing changes unless the user answers Yes, the
// safety copy succeeds and every statement succeeds: the year, its saved figures and an existing next
// year's openings commit together. True when the year was closed.
bool closeExercise(store::Db& db, ui::Dialogs& dialogs, const store::Session& session, const Status& status,
                   const store::Progress& progress);

} // namespace tools
