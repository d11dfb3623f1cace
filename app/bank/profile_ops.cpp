/*
 * Converts a stored CSV import profile to the editor's text fields and back, validating every
 * field on the way back. profileOf is the single gate: the preview, the save and the error text
 * all come from it. The preview turns the form into a profile, runs previewCsvStatement over a
 * sample, and colours the cells that line reports wrong. Saving and deleting go through store and
 * report refusals in dialogs.
 */
#include "bank/profile_ops.h"

#include "bank/statement_reading.h"
#include "store/amounts.h"
#include "store/dates.h"

#include <algorithm>

namespace bank {

namespace {

// The text is trimmed first, and an empty field gives emptyValue. Otherwise only 1 to 4 digits are
// accepted, so 0 to 9999. A sign, inner spaces or "12345" give nullopt.
std::optional<int> number(const std::string& text, int emptyValue) {
    const std::string t = store::trim(text);
    if (t.empty()) return emptyValue;
    if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) || t.size() > 4)
        return std::nullopt;
    return int(store::leadingInteger(t));
}

// A column of 0 means none and is shown as an empty field. number() turns an empty field back into
// the field's empty value, 0 for every column, so a profile survives the round trip.
std::string columnText(int column) {
    return column > 0 ? std::to_string(column) : std::string();
}

} // namespace

// profileOf accepts only these exact texts as a separator.
std::vector<std::string> separatorChoices() {
    return {";", ",", "Tabulation", "|"};
}
std::vector<std::string> charsetChoices() {
    return {"UTF-8", "Windows-1252"};
}
std::vector<std::string> decimalChoices() {
    return {",", "."};
}
std::vector<std::string> thousandsChoices() {
    return {"aucun", "espace", "espace insécable", "point"};
}
std::vector<std::string> dateFormatChoices() {
    return {"jj/mm/aaaa", "jj/mm/aa", "jj-mm-aaaa", "jj-mm-aa", "jj.mm.aaaa", "aaaa-mm-jj", "aaaammjj"};
}

ProfileForm formOf(const store::ImportProfile& p) {
    ProfileForm f;
    f.name = p.name;
    f.separator = store::separatorName(p.separator);
    f.charset = store::charsetName(p.charset);
    f.skipLines = std::to_string(p.skipLines);
    f.dateColumn = columnText(p.dateColumn);
    f.dateFormat = p.dateFormat;
    f.labelColumns = store::columnsText(p.labelColumns);
    f.amountColumn = columnText(p.amountColumn);
    f.debitColumn = columnText(p.debitColumn);
    f.creditColumn = columnText(p.creditColumn);
    // The decimal character becomes a one-character field.
    f.decimalSeparator = std::string(1, p.decimalSeparator);
    f.thousands = store::thousandsName(p.thousands);
    f.referenceColumn = columnText(p.referenceColumn);
    f.dayWindow = std::to_string(p.dayWindow);
    f.balanceLines = p.balanceLines;
    return f;
}

std::optional<store::ImportProfile> profileOf(const ProfileForm& f, std::string& problem) {
    store::ImportProfile p;
    p.name = store::trim(f.name);
    const auto separators = separatorChoices();
    // "Tabulation" becomes '\t'; each other choice is its own single character.
    if (std::find(separators.begin(), separators.end(), f.separator) == separators.end()) {
        problem = "Choisissez le séparateur des colonnes !";
        return std::nullopt;
    }
    p.separator = f.separator == "Tabulation" ? '\t' : f.separator[0];
    // Any charset text other than "Windows-1252" is read as UTF-8, with no error.
    p.charset = f.charset == "Windows-1252" ? store::Charset::Windows1252 : store::Charset::Utf8;
    // Field ties a form text to the profile integer it fills and gives the value an empty text
    // takes: 5 for the date window, 0 for everything else. The first bad field stops the
    // conversion and names itself in the problem.
    struct Field {
        const std::string& text;
        int& into;
        int empty;
        const char* name;
    };
    for (const Field& field : {Field{f.skipLines, p.skipLines, 0, "lignes à ignorer"},
                               Field{f.dateColumn, p.dateColumn, 0, "colonne de la date"},
                               Field{f.amountColumn, p.amountColumn, 0, "colonne du montant"},
                               Field{f.debitColumn, p.debitColumn, 0, "colonne du débit"},
                               Field{f.creditColumn, p.creditColumn, 0, "colonne du crédit"},
                               Field{f.referenceColumn, p.referenceColumn, 0, "colonne de la référence"},
                               Field{f.dayWindow, p.dayWindow, 5, "écart de dates"}}) {
        const auto value = number(field.text, field.empty);
        if (!value) {
            problem = std::string("Nombre incorrect : ") + field.name + " !";
            return std::nullopt;
        }
        field.into = *value;
    }
    p.labelColumns.clear();
    std::string column;
    // '+', ',' and ' ' all separate column numbers, and the appended "+" flushes the last one.
    // "3+4" gives {3, 4}, "2, 5" gives {2, 5}, and an empty field gives an empty list. A 0 or a
    // non-number is refused.
    for (char c : f.labelColumns + "+") {
        if (c == '+' || c == ',' || c == ' ') {
            if (!column.empty()) {
                const auto value = number(column, 0);
                if (!value || *value == 0) {
                    problem = "Colonnes du libellé incorrectes (par exemple 2 ou 3+4) !";
                    return std::nullopt;
                }
                p.labelColumns.push_back(*value);
            }
            column.clear();
        } else {
            column += c;
        }
    }
    p.dateFormat = store::trim(f.dateFormat);
    // Any decimal text other than "." gives ','.
    p.decimalSeparator = f.decimalSeparator == "." ? '.' : ',';
    // An unrecognised thousands text means no thousands separator.
    p.thousands = f.thousands == "espace"             ? store::Thousands::Space
                  : f.thousands == "espace insécable" ? store::Thousands::NoBreakSpace
                  : f.thousands == "point"            ? store::Thousands::Point
                                                      : store::Thousands::None;
    p.balanceLines = f.balanceLines;
    // profileProblem judges the profile as a whole; its text becomes the problem.
    if (auto why = profileProblem(p)) {
        problem = *why;
        return std::nullopt;
    }
    return p;
}

ui::GridRows profileListRows(const std::vector<store::ImportProfile>& profiles) {
    ui::GridRows rows;
    for (const store::ImportProfile& p : profiles) {
        // A signed amount column takes precedence; otherwise the debit and credit column numbers
        // are shown.
        const std::string amounts = p.amountColumn > 0 ? "signé (col. " + std::to_string(p.amountColumn) + ")"
                                                       : "débit " + std::to_string(p.debitColumn) +
                                                             ", crédit " + std::to_string(p.creditColumn);
        rows.push_back(ui::GridRow({p.name, store::separatorName(p.separator), store::charsetName(p.charset),
                                    p.dateFormat, amounts}));
    }
    return rows;
}

ui::GridRows profilePreviewRows(std::string_view bytes, const ProfileForm& form) {
    ui::GridRows rows;
    std::string problem;
    auto profile = profileOf(form, problem);
    // The retry runs only when the name is blank. If the fields are still wrong, the problem shown
    // is the one from the second attempt.
    if (!profile && store::trim(form.name).empty()) {
        // The preview needs no name: the layout is what it shows.
        ProfileForm named = form;
        named.name = "?";
        profile = profileOf(named, problem);
    }
    if (!profile) {
        // The reason sits in the eighth column, « Remarque », and the whole row is red.
        ui::GridRow row({"", "", "", "", "", "", "", problem});
        row.background = kWrongCell;
        rows.push_back(row);
        return rows;
    }
    for (const PreviewLine& l : previewCsvStatement(bytes, *profile, 20)) {
        ui::GridRow row(
            {std::to_string(l.fileLine), l.kind, l.date, l.label, l.reference, l.debit, l.credit, l.reason});
        // A field index f colours grid column f + 2, past « Ligne » and « Nature »; for example, 0
        // colours « Date ».
        for (int field : l.wrong)
            row.cellColours.push_back({field + 2, std::nullopt, kWrongCell});
        // Ignored lines are shown in grey text.
        if (l.kind == "Ignorée") row.text = ui::Rgb{120, 120, 120};
        rows.push_back(row);
    }
    return rows;
}

bool saveProfile(store::Db& db, ui::Dialogs& dialogs, const ProfileForm& form) {
    std::string problem;
    const auto profile = profileOf(form, problem);
    if (!profile) {
        dialogs.message("Erreur", problem);
        return false;
    }
    return store::saveImportProfile(db, *profile);
}

bool deleteProfile(store::Db& db, ui::Dialogs& dialogs, const std::string& name) {
    // A profile that is not stored is refused before any question is asked.
    if (!store::importProfile(db, name)) {
        dialogs.message("Erreur", "Choisissez le profil à supprimer !");
        return false;
    }
    if (!dialogs.askYesNo("Confirmation", "Supprimer le profil d'import « " + name + " » ?")) return false;
    return store::deleteImportProfile(db, name);
}

} // namespace bank
