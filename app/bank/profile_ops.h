#pragma once
// « Banque › Profils d'import »: the editor of the CSV layouts, with the first lines of a sample file as
// the profile will read them (wrong cells in red, with the reason).
#include "store/db.h"
#include "store/import_profiles.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// The editor's fields as typed.
struct ProfileForm {
    std::string name, separator, charset, skipLines, dateColumn, dateFormat, labelColumns, amountColumn,
        debitColumn, creditColumn, decimalSeparator, thousands, referenceColumn, dayWindow;
    bool balanceLines = false;
    bool operator==(const ProfileForm&) const = default;
};

ProfileForm formOf(const store::ImportProfile& profile);
// The profile the fields describe, or the reason they do not describe one.
std::optional<store::ImportProfile> profileOf(const ProfileForm& form, std::string& problem);

// What the editor's lists offer.
std::vector<std::string> separatorChoices();  // ";", ",", "Tabulation", "|"
std::vector<std::string> charsetChoices();    // "UTF-8", "Windows-1252"
std::vector<std::string> decimalChoices();    // ",", "."
std::vector<std::string> thousandsChoices();  // "aucun", "espace", "espace insécable", "point"
std::vector<std::string> dateFormatChoices(); // "jj/mm/aaaa", "aaaa-mm-jj", "jj-mm-aa", …

// « Nom », « Séparateur », « Jeu », « Date », « Montant(s) ».
ui::GridRows profileListRows(const std::vector<store::ImportProfile>& profiles);

// The preview: « Ligne », « Nature », « Date », « Libellé », « Référence », « Débit », « Crédit »,
// « Remarque »; a wrong cell has a red background and the reason in « Remarque ». The first 20 lines.
// When the fields describe no profile, one row says why.
ui::GridRows profilePreviewRows(std::string_view bytes, const ProfileForm& form);
inline constexpr ui::Rgb kWrongCell{255, 170, 170};

// « Enregistrer »: the profile of that name is created or replaced (param.db, every company).
bool saveProfile(store::Db& db, ui::Dialogs& dialogs, const ProfileForm& form);
// « Supprimer » asks first (« Non » by default).
bool deleteProfile(store::Db& db, ui::Dialogs& dialogs, const std::string& name);

} // namespace bank
