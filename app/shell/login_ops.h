#pragma once
// The rules of the sign-in: access code, company-file number, year, and the change of access code.
#include "files/system.h"
#include "store/db.h"
#include "store/session.h"
#include "ui/dialogs.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

inline constexpr const char* kDefaultAccessCode = "407193";

// Loads the access code from FparamUser, writing the default row, or the default code, when missing.
std::string ensureParamRow(store::Db& db);
// The same without writing anything: the default code when the row or its code is missing.
std::string storedAccessCode(store::Db& db);

// Only digits, and a value above 0 ("007" is company file 007).
bool isValidDossier(std::string_view text);
// Only digits, and a year from 2016 to the current year.
bool isValidExercise(std::string_view text);

enum class LoginField { AccessCode, Dossier, Exercise };

bool isLoginFieldValid(LoginField field, const std::string& text, const std::string& accessCode);
// The box text when a field is refused ("Code d'accès incorrect ! " ...); every box is titled "Erreur...".
std::string loginFailureText(LoginField field);
// The same, with why a year is refused when that can be said (a year not begun, one before 2016).
std::string exerciseFailureText(const std::string& exercise);
inline constexpr const char* kLoginErrorTitle = "Erreur...";

// "Valider": the first field that fails, checked in the order code, dossier, year.
std::optional<LoginField> firstLoginFailure(const std::string& code, const std::string& dossier,
                                            const std::string& exercise, const std::string& accessCode);

// Whether the company file `dossier` has its folder in the program folder.
bool dossierExists(const std::filesystem::path& programDir, const std::string& dossier);
// Asked before a mistyped number silently starts an empty company.
std::string newDossierQuestion(const std::string& dossier);
inline constexpr const char* kNewDossierTitle = "Nouveau dossier";

// A year of an existing company that is not there yet: made only once the user says so, and never
// before the company's first year, which nothing could follow from.
struct MissingYear {
    bool refused = false; // else asked
    std::string text;
};
std::optional<MissingYear> missingYear(const std::filesystem::path& programDir, const std::string& dossier,
                                       const std::string& exercise);
inline constexpr const char* kNewYearTitle = "Nouvel exercice";

// "Modifier le mot de passe": asks for the new code and a confirmation, then stores it.
// Returns the new code when it was changed; `accessCode` is then the new code.
std::optional<std::string> changeAccessCode(store::Db& db, ui::Dialogs& dialogs, const std::string& typed,
                                            std::string& accessCode);

// After a successful login: takes the year's lock (`yearLock`, held by the caller for the whole run),
// settles what an interrupted restore or backup left, makes the year when it is new, opens its databases
// and, unless the year is closed (a closed year is never written, not even by its sign-in), migrates what
// an older year lacks and brings openings that follow an open previous year up to date. When another
// window holds the year, it is opened for reading only and nothing of it is written. Every box goes
// through `dialogs`. False when the year cannot be opened: the box "Info" said why and the program ends.
bool signIn(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
            files::ProcessLock* yearLock = nullptr);

} // namespace shell
