#pragma once
// « Paramètres › Déclarations » as the window shows it: three grids (revenue accounts, VAT accounts, the
// boxes' due date) and two fields (IRG and stamp duty accounts), made from the settings and read back.
#include "declarations/g50_rules.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <optional>
#include <string>

namespace declarations {

struct SettingsForm {
    ui::GridRows revenue; // « Compte », « Rubrique 19 % », « Rubrique 9 % », « Exonéré / exporté »
    ui::GridRows vat;     // « Compte », « Nature », « Taux »
    ui::GridRows boxes;   // « Rubrique », « Désignation », « TVA due »
    std::string withholding, stamp; // prefixes separated by spaces
};

inline constexpr const char* kOnCollectionText = "à l'encaissement";
inline constexpr const char* kOnInvoiceText = "sur facture";

// The rows end with an empty row to type a new rule in (revenue and VAT).
SettingsForm settingsForm(const G50Settings& settings);
// The form read back: an empty account drops its row. Refused with a box (a nature, a rate, a yes/no or a
// due date not understood): nullopt.
std::optional<G50Settings> readSettingsForm(const SettingsForm& form, ui::Dialogs& dialogs);

// « Enregistrer »: read, checked and saved (saveSettings).
bool saveSettingsForm(store::Db& db, ui::Dialogs& dialogs, const SettingsForm& form);

} // namespace declarations
