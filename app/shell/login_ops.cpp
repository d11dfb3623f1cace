/*
 * Holds the sign-in rules: the access code kept in FparamUser, the checks of the code,
 * company-file number and year, the choice between offering and refusing a year with no folder,
 * and the opening of the chosen year. The field checks share onlyDigits and touch nothing, while
 * signIn takes the year's lock first, and whether it got the lock decides every later write.
 */
#include "shell/login_ops.h"

#include "files/staged_folder.h"
#include "files/system.h"
#include "store/company.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/leftovers.h"
#include "store/year_state.h"

namespace shell {

std::string storedAccessCode(store::Db& db) {
    std::string code;
    // Reads column 9 of the first row whose username is not 'x'; when the query fails or finds no
    // row, code stays empty and the default is returned.
    if (db.query(store::kParams, "SELECT * FROM FparamUser where username<>'x'") && db.next(store::kParams))
        code = db.text(store::kParams, 9);
    // Runs a query that yields no rows on kParams, so that handle is left on an empty result
    // rather than on the FparamUser row.
    db.query(store::kParams, "select 1 where 0");
    return code.empty() ? kDefaultAccessCode : code;
}

std::string ensureParamRow(store::Db& db) {
    // Three cases: a row with a code returns it unchanged; a row with an empty code gets the
    // default written into Mp of every row not named 'x'; no row at all gets one inserted with
    // fixed identity values and the default code.
    std::string code = kDefaultAccessCode;
    db.query(store::kParams, "SELECT * FROM FparamUser where username<>'x'");
    if (db.next(store::kParams)) {
        code = db.text(store::kParams, 9);
        if (!code.empty()) return code;
        code = kDefaultAccessCode;
        db.update(store::kParams, "Update FparamUser set Mp=? where username<>'x'", {code});
        return code;
    }
    db.update(store::kParams,
              "insert into FparamUser (username,ad,tel,rc,mf,art,nis,bank,numcpte,mp) "
              "values(?,?,?,?,?,?,?,?,?,?)",
              {"SARL ABC SERVICES", "ALGER", "07 07 77 77 77 ", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
               "XXXXXXXXXX", "BNA AGENCE 177", "168 168168168 .09", code});
    return code;
}

namespace {

// Empty text is refused, and only ASCII 0 to 9 count, so a sign, a space or a decimal point fails.
bool onlyDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

} // namespace

bool isValidDossier(std::string_view text) {
    // Digits alone would let '0' or '000' through, so the value must also exceed zero; the text
    // keeps its leading zeros, so '007' and '7' name different folders.
    return onlyDigits(text) && store::leadingInteger(text) > 0;
}

bool isValidExercise(std::string_view text) {
    if (!onlyDigits(text)) return false;
    long long year = store::leadingInteger(text);
    return year >= 2016 && year <= store::currentYear();
}

bool isLoginFieldValid(LoginField field, const std::string& text, const std::string& accessCode) {
    switch (field) {
    case LoginField::AccessCode:
        return text == accessCode;
    case LoginField::Dossier:
        return isValidDossier(text);
    case LoginField::Exercise:
        return isValidExercise(text);
    }
    return false;
}

std::string loginFailureText(LoginField field) {
    switch (field) {
    case LoginField::AccessCode:
        return "Code d'accès incorrect ! ";
    case LoginField::Dossier:
        return "N° de dossier incorrect ! ";
    case LoginField::Exercise:
        return "Exercice incorrect ! ";
    }
    return {};
}

std::string exerciseFailureText(const std::string& exercise) {
    // Only a four-digit year gets a reason: one above store::currentYear() is named with the
    // current year, one below 2016 gets the first possible year; any other text falls back to the
    // generic year message.
    if (exercise.size() == 4 && onlyDigits(exercise)) {
        const long long year = store::leadingInteger(exercise);
        if (year > store::currentYear())
            return "Exercice incorrect : " + exercise +
                   " n'a pas commencé (année en cours : " + std::to_string(store::currentYear()) + ") ! ";
        if (year < 2016) return "Exercice incorrect : le premier exercice possible est 2016 ! ";
    }
    return loginFailureText(LoginField::Exercise);
}

std::optional<LoginField> firstLoginFailure(const std::string& code, const std::string& dossier,
                                            const std::string& exercise, const std::string& accessCode) {
    // The pairs refer to the arguments, and their order decides which field is reported when
    // several are wrong.
    const std::pair<LoginField, const std::string&> fields[] = {
        {LoginField::AccessCode, code}, {LoginField::Dossier, dossier}, {LoginField::Exercise, exercise}};
    for (const auto& [field, text] : fields)
        if (!isLoginFieldValid(field, text, accessCode)) return field;
    return std::nullopt;
}

bool dossierExists(const std::filesystem::path& programDir, const std::string& dossier) {
    // The error_code overload turns a missing or unreadable folder into false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::is_directory(programDir / ("Dossier " + dossier), error);
}

std::string newDossierQuestion(const std::string& dossier) {
    return "Le dossier " + dossier + " n'existe pas. Voulez-vous le créer ?";
}

std::optional<MissingYear> missingYear(const std::filesystem::path& programDir, const std::string& dossier,
                                       const std::string& exercise) {
    namespace fs = std::filesystem;
    const fs::path company = programDir / ("Dossier " + dossier);
    std::error_code ec;
    // A year that a restore cut short left beside its place comes back at the sign-in: it is there.
    if (fs::is_directory(company / exercise, ec) ||
        fs::is_directory(files::StagedFolder::replacedPath(company / exercise), ec))
        return std::nullopt;
    // The first year is the smallest four-digit valid year folder holding a regular file imp.db.
    // Example: with 2019 and 2021 present, 2018 is refused quoting 2019, while 2020 is offered.
    std::optional<int> first;
    for (fs::directory_iterator it(company, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 4 && isValidExercise(name) && fs::is_regular_file(it->path() / "imp.db", ec))
            first = std::min(first.value_or(9999), std::stoi(name));
    }
    // With no such folder, first stays empty and the year is offered.
    if (first && std::stoi(exercise) < *first)
        return MissingYear{true, "L'exercice " + exercise + " précède le premier exercice du dossier (" +
                                     std::to_string(*first) + ")."};
    return MissingYear{false, "L'exercice " + exercise + " n'existe pas. Voulez-vous le créer ?"};
}

std::optional<std::string> changeAccessCode(store::Db& db, ui::Dialogs& dialogs, const std::string& typed,
                                            std::string& accessCode) {
    // The current code must be in the code field first; a mismatch only explains how to proceed.
    if (typed != accessCode) {
        dialogs.message(kLoginErrorTitle, "Saisissez l'ancien mot de passe dans la case puis cliquez sur le "
                                          "bouton MODIFIER ! ");
        return std::nullopt;
    }
    auto code = dialogs.askText("Nouveau mot de passe", "Saisissez le nouveau mot de passe!", "");
    // A cancelled or empty entry, or a No at the confirmation, leaves the stored and in-memory
    // code as they were.
    if (!code || code->empty()) return std::nullopt;
    if (!dialogs.askYesNo("Confirmation",
                          "Êtes-vous sûr de vouloir remplacer l'ancien mot de passe par le nouveau ?"))
        return std::nullopt;
    accessCode = *code;
    db.update(store::kParams, "UPDATE FparamUser SET Mp=? where mp<>'x'", {accessCode});
    dialogs.message("Confirmation...", "Le mot de passe a été remplacé !. Cliquez sur le bouton VALIDER pour "
                                       "accéder au logiciel ! ");
    return accessCode;
}

bool signIn(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
            files::ProcessLock* yearLock) {
    files::ProcessLock ownLock;
    files::ProcessLock& lock = yearLock ? *yearLock : ownLock;
    std::error_code ec;
    // The year's parent folder is created first, errors ignored, so a new company has its folder
    // before the lock is taken.
    std::filesystem::create_directories(session.exercisePath().parent_path(), ec);
    // Another window holds the year: this one reads it only, and touches nothing of it.
    const bool readOnly = !lock.take(store::yearLockFile(session.exercisePath()));
    // What killed operations left beside the company's years is settled, each year's only while no other
    // window works on it.
    store::settleCompanyLeftovers(session, !readOnly);
    // Only the window holding the lock creates or fills the year folder; a failure is reported,
    // yet the databases are still opened below.
    if (!readOnly) {
        std::string error, information;
        if (!store::prepareExerciseFolder(session, error, &information)) dialogs.message("Erreur", error);
        if (!information.empty()) dialogs.message("Information", information);
    }
    std::string failure;
    if (!store::openExerciseDatabases(db, session, failure, readOnly)) {
        dialogs.message("Info", failure);
        return false;
    }
    // The identity migration and the carry-over from the previous year write, so they run only
    // with the lock and only when closedYearRefusal(db) is false.
    if (!readOnly && !store::closedYearRefusal(db)) {
        store::ensureCompanyIdentity(db); // a year made before the company's identity table gets it
        if (const std::string followed = store::followPreviousYear(db, session); !followed.empty())
            dialogs.message("Information", followed);
    }
    return true;
}

} // namespace shell
