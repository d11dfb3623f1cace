#pragma once
// The rules of the G50 as data: its turnover boxes by rate, and the company's settings (which revenue
// account feeds which box, its VAT accounts with their rate and kind, the accounts of withholdings and
// stamp duty, the boxes due on collection), with the defaults of the shipped SCF chart.
#include "store/db.h"
#include "store/declarations.h"
#include "ui/dialogs.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace declarations {

// A turnover box of the form: its code, its caption and its rate (hundredths of a percent).
struct TurnoverBox {
    std::string code, title;
    long long rate = 0;
};
// E3B11 to E3B16 at 9 %, E3B21 to E3B37 at 19 %, in the form's order.
const std::vector<TurnoverBox>& turnoverBoxes();
const TurnoverBox* findBox(const std::string& code);
// « 19 % », « 9 % », « 7,5 % »
std::string rateText(long long rate);
// "19" or "9,5" read back; nullopt when it is not a rate between 0 and 100 with two decimals at most.
std::optional<long long> parseRate(const std::string& text);

// Adjustment: the counterpart of the typed boxes in the liquidation (no default account).
enum class VatKind { Collected, FixedAssets, GoodsServices, ToPay, Credit, Pending, Adjustment };
// As stored ("collectee" …) and as shown (« TVA collectée » …).
std::string vatKindCode(VatKind kind);
std::string vatKindTitle(VatKind kind);
std::optional<VatKind> vatKindOfCode(const std::string& code);
std::optional<VatKind> vatKindOfTitle(const std::string& title);
const std::vector<VatKind>& vatKinds();

// A revenue account (prefix) and the box it feeds at each rate; `exempt`: its sales without VAT are
// exempt or exported (declared as such), never guessed from a folio without VAT.
struct RevenueRule {
    std::string prefix, box19, box9;
    bool exempt = false;
    bool operator==(const RevenueRule&) const = default;
};
struct VatAccount {
    std::string prefix;
    VatKind kind = VatKind::Collected;
    long long rate = 0; // collected and pending VAT: the rate its amounts are taxed at
    bool operator==(const VatAccount&) const = default;
};

struct G50Settings {
    std::vector<RevenueRule> revenue;
    std::vector<VatAccount> vat;
    std::vector<std::string> withholding; // IRG withheld (credits of the month)
    std::vector<std::string> stamp;       // droits de timbre
    std::set<std::string> onCollection;   // boxes whose VAT is due when the customer pays
    bool operator==(const G50Settings&) const = default;
};

// The defaults for the shipped SCF chart.
G50Settings defaultSettings();
std::vector<store::DeclarationSetting> settingRows(const G50Settings& settings);
G50Settings settingsOfRows(const std::vector<store::DeclarationSetting>& rows);
// The company's settings as kept in the year's tables; the defaults when none were saved.
G50Settings loadSettings(store::Db& db);
// Checks and saves (with its trail record): refused with a box in a closed year, for an account prefix
// that is not digits, a box that is not on the form, a collected or pending account without a rate, an
// account given twice. True when saved (or nothing changed).
bool saveSettings(store::Db& db, ui::Dialogs& dialogs, const G50Settings& settings);

// The longest prefix that starts the account; nullptr when none.
const RevenueRule* revenueRuleOf(const G50Settings& settings, const std::string& account);
const VatAccount* vatAccountOf(const G50Settings& settings, const std::string& account);
bool startsWithAny(const std::vector<std::string>& prefixes, const std::string& account);

} // namespace declarations
