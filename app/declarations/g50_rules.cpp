/*
 * Keeps the G50 settings: the form's turnover boxes with their rates, the kinds of VAT account
 * with their stored codes and shown titles, the default rules, and the lookups that find which
 * rule governs an account. loadSettings reads the stored rows and turns them back into settings
 * through settingsOfRows, falling back to the defaults when the table is empty. saveSettings first
 * checks that the year may change, then checks every rule, then flattens the settings into rows
 * with settingRows and stores them. Rates are held in hundredths of a percent, so 1900 is shown as
 * 19 %.
 */
#include "declarations/g50_rules.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "store/year_state.h"
#include "ui/year_guard.h"

#include <algorithm>
#include <map>

namespace declarations {

namespace {

// The natures of fdeclaration's rows.
constexpr const char* kRevenue = "CA";
constexpr const char* kVat = "TVA";
constexpr const char* kWithholding = "IRG";
constexpr const char* kStamp = "TIMBRE";
constexpr const char* kCollection = "ENCAISSEMENT";
// Saved settings always hold it: rules emptied on purpose are not the defaults.
constexpr const char* kSaved = "ENREGISTRE";

// An empty text fails, so a blank prefix is refused as an account.
bool digitsOnly(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns the most specific rule whose prefix starts the account: with rules "44" and "445",
// account "44571" gets "445". Rules with an empty prefix never match, a tie keeps the earlier rule
// because the size test is strict, and no match gives nullptr.
template <class Rule> const Rule* longestPrefix(const std::vector<Rule>& rules, const std::string& account) {
    const Rule* best = nullptr;
    for (const Rule& r : rules)
        if (!r.prefix.empty() && account.starts_with(r.prefix) &&
            (!best || r.prefix.size() > best->prefix.size()))
            best = &r;
    return best;
}

// Returns false so that a check can show its message and fail in one statement.
bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

} // namespace

// Kept in the form's order; the third field is the box's rate, 900 for 9 % and 1900 for 19 %.
const std::vector<TurnoverBox>& turnoverBoxes() {
    static const std::vector<TurnoverBox> boxes = {
        {"E3B11", "Biens (art. 23 CTCA)", 900},
        {"E3B12", "Services", 900},
        {"E3B13", "Immobilier", 900},
        {"E3B14", "Actes médicaux", 900},
        {"E3B15", "Commissionnaires", 900},
        {"E3B16", "Énergie", 900},
        {"E3B21", "Production", 1900},
        {"E3B22", "Revente en l'état", 1900},
        {"E3B23", "Travaux immobiliers", 1900},
        {"E3B24", "Professions libérales", 1900},
        {"E3B25", "Banques et assurances", 1900},
        {"E3B26", "Téléphone", 1900},
        {"E3B28", "Autres services", 1900},
        {"E3B31", "Débits de boissons", 1900},
        {"E3B34", "Tabacs", 1900},
        {"E3B35", "Spectacles", 1900},
        {"E3B36", "Autres services (art. 21)", 1900},
        {"E3B37", "Consommation sur place", 1900},
    };
    return boxes;
}

// Unknown codes give nullptr, which saveSettings relies on to refuse a box that is not on the
// form.
const TurnoverBox* findBox(const std::string& code) {
    for (const TurnoverBox& b : turnoverBoxes())
        if (b.code == code) return &b;
    return nullptr;
}

// 1900 gives "19 %"; 950 gives "9" then "150" cut to "50" and its trailing zero dropped, hence
// "9,5 %"; 1905 gives "19,05 %". Adding 100 keeps the leading zero of a single-digit remainder.
std::string rateText(long long rate) {
    std::string text = std::to_string(rate / 100);
    if (rate % 100) {
        std::string decimals = std::to_string(100 + rate % 100).substr(1);
        if (decimals.back() == '0') decimals.pop_back();
        text += "," + decimals;
    }
    return text + " %";
}

// Accepts a trailing percent sign and a comma as the decimal mark, so "19,5 %" is read as "19.5",
// giving 1950. More than two decimals, or anything outside 0 to 100 %, gives nullopt.
std::optional<long long> parseRate(const std::string& typed) {
    std::string text = store::trim(typed);
    if (text.ends_with("%")) text = store::trim(text.substr(0, text.size() - 1));
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty() || !store::isValidAmount(text) || store::hasMoreThanTwoDecimals(text))
        return std::nullopt;
    const long long rate = store::parseCentimes(store::amountToCentimes(text));
    if (rate < 0 || rate > 10000) return std::nullopt;
    return rate;
}

// The fixed list the two reverse lookups walk; a kind left out here could never be read back from
// a stored row.
const std::vector<VatKind>& vatKinds() {
    static const std::vector<VatKind> kinds = {
        VatKind::Collected, VatKind::FixedAssets, VatKind::GoodsServices, VatKind::ToPay,
        VatKind::Credit,    VatKind::Pending,     VatKind::Adjustment};
    return kinds;
}

std::string vatKindCode(VatKind kind) {
    switch (kind) {
    case VatKind::Collected:
        return "collectee";
    case VatKind::FixedAssets:
        return "immobilisations";
    case VatKind::GoodsServices:
        return "biens-services";
    case VatKind::ToPay:
        return "a-payer";
    case VatKind::Credit:
        return "credit";
    case VatKind::Pending:
        return "attente";
    case VatKind::Adjustment:
        return "regularisation";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string vatKindTitle(VatKind kind) {
    switch (kind) {
    case VatKind::Collected:
        return "TVA collectée";
    case VatKind::FixedAssets:
        return "TVA déductible sur immobilisations";
    case VatKind::GoodsServices:
        return "TVA déductible sur biens et services";
    case VatKind::ToPay:
        return "TVA à décaisser";
    case VatKind::Credit:
        return "Crédit de TVA à reporter";
    case VatKind::Pending:
        return "TVA en attente (factures à encaisser)";
    case VatKind::Adjustment:
        return "TVA à régulariser";
    }
    return {};
}

// Unknown codes give nullopt, so settingsOfRows silently drops a VAT row whose kind it cannot
// read.
std::optional<VatKind> vatKindOfCode(const std::string& code) {
    for (VatKind k : vatKinds())
        if (vatKindCode(k) == code) return k;
    return std::nullopt;
}

// The title is trimmed before comparing, so surrounding spaces still match.
std::optional<VatKind> vatKindOfTitle(const std::string& title) {
    for (VatKind k : vatKinds())
        if (vatKindTitle(k) == store::trim(title)) return k;
    return std::nullopt;
}

// Each revenue prefix feeds one 19 % box and one 9 % box, and none is flagged exempt. Only the
// collected and pending VAT accounts carry a rate, since saveSettings requires one for those kinds
// alone.
G50Settings defaultSettings() {
    G50Settings s;
    s.revenue = {
        {"700", "E3B22", "E3B11", false},
        {"701", "E3B21", "E3B11", false},
        {"702", "E3B21", "E3B11", false},
        {"703", "E3B21", "E3B11", false},
        {"704", "E3B23", "E3B13", false},
        {"705", "E3B28", "E3B12", false},
        {"706", "E3B28", "E3B12", false},
        {"708", "E3B28", "E3B12", false},
        // Discounts granted lessen the box of the sales they are granted on.
        {"7090", "E3B22", "E3B11", false},
        {"7091", "E3B21", "E3B11", false},
        {"7092", "E3B21", "E3B11", false},
        {"7094", "E3B23", "E3B13", false},
        {"7095", "E3B28", "E3B12", false},
        {"7096", "E3B28", "E3B12", false},
        {"7098", "E3B28", "E3B12", false},
    };
    s.vat = {
        {"44511", VatKind::ToPay, 0},         {"44562", VatKind::FixedAssets, 0},
        {"44566", VatKind::GoodsServices, 0}, {"44567", VatKind::Credit, 0},
        {"44571", VatKind::Collected, 1900},  {"44587", VatKind::Pending, 1900},
    };
    s.withholding = {"442"};
    s.stamp = {"447"};
    // Services and works are due on collection unless the company opted for the invoice.
    s.onCollection = {"E3B12", "E3B13", "E3B23", "E3B24", "E3B28", "E3B36"};
    return s;
}

// Each rule becomes one row: a revenue rule's exempt flag and an on-collection box's presence are
// kept in the choice column, and a VAT kind is kept as its code.
std::vector<store::DeclarationSetting> settingRows(const G50Settings& settings) {
    std::vector<store::DeclarationSetting> rows;
    for (const RevenueRule& r : settings.revenue)
        rows.push_back({kRevenue, r.prefix, r.box19, r.box9, 0, r.exempt ? 1 : 0});
    for (const VatAccount& v : settings.vat)
        rows.push_back({kVat, v.prefix, vatKindCode(v.kind), "", v.rate, 0});
    for (const std::string& p : settings.withholding)
        rows.push_back({kWithholding, p, "", "", 0, 0});
    for (const std::string& p : settings.stamp)
        rows.push_back({kStamp, p, "", "", 0, 0});
    for (const std::string& box : settings.onCollection)
        rows.push_back({kCollection, box, "", "", 0, 1});
    // Makes a saved set non-empty even with every list emptied, so loadSettings does not fall back
    // to the defaults.
    rows.push_back({kSaved, "", "", "", 0, 0});
    // As the table gives them back: by nature, then key.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::tie(a.nature, a.key) < std::tie(b.nature, b.key);
    });
    return rows;
}

// Inverse of settingRows. Rows of other natures, such as the saved marker, are skipped, and
// on-collection rows count only when their choice is set.
G50Settings settingsOfRows(const std::vector<store::DeclarationSetting>& rows) {
    G50Settings s;
    for (const store::DeclarationSetting& r : rows) {
        if (r.nature == kRevenue)
            s.revenue.push_back({r.key, r.value, r.value2, r.choice != 0});
        else if (r.nature == kVat) {
            if (const auto kind = vatKindOfCode(r.value)) s.vat.push_back({r.key, *kind, r.rate});
        } else if (r.nature == kWithholding)
            s.withholding.push_back(r.key);
        else if (r.nature == kStamp)
            s.stamp.push_back(r.key);
        else if (r.nature == kCollection && r.choice)
            s.onCollection.insert(r.key);
    }
    return s;
}

G50Settings loadSettings(store::Db& db) {
    const std::vector<store::DeclarationSetting> rows = store::declarationSettings(db);
    // An empty table means the settings were never saved.
    if (rows.empty()) return defaultSettings();
    return settingsOfRows(rows);
}

bool saveSettings(store::Db& db, ui::Dialogs& dialogs, const G50Settings& settings) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    // Keys combine the section name and the prefix, so the same prefix may appear once in each
    // section but not twice in one.
    std::set<std::string> seen;
    auto account = [&](const std::string& prefix, const std::string& where) -> bool {
        if (!digitsOnly(prefix) || prefix.size() > 6)
            return refuse(dialogs, where + " : le compte « " + prefix + " » doit compter de 1 à 6 chiffres.");
        if (!seen.insert(where + prefix).second)
            return refuse(dialogs, where + " : le compte " + prefix + " est donné deux fois.");
        return true;
    };
    // The first failing check shows its message and returns, so nothing is stored unless every
    // rule passes.
    for (const RevenueRule& r : settings.revenue) {
        if (!account(r.prefix, "Chiffre d'affaires")) return false;
        for (const std::string& box : {r.box19, r.box9})
            if (!box.empty() && !findBox(box))
                return refuse(dialogs,
                              "Chiffre d'affaires : la rubrique « " + box + " » n'existe pas sur le G50.");
        // Dereferencing is sound only because the loop above has already refused any non-empty box
        // that findBox does not know.
        if ((!r.box19.empty() && findBox(r.box19)->rate != 1900) ||
            (!r.box9.empty() && findBox(r.box9)->rate != 900))
            return refuse(dialogs, "Chiffre d'affaires : le compte " + r.prefix +
                                       " doit alimenter une rubrique à 19 % et une rubrique à 9 %.");
        // One of the two boxes may be left empty, but not both.
        if (r.box19.empty() && r.box9.empty())
            return refuse(dialogs,
                          "Chiffre d'affaires : le compte " + r.prefix + " n'alimente aucune rubrique.");
    }
    for (const VatAccount& v : settings.vat) {
        if (!account(v.prefix, "TVA")) return false;
        // Other kinds may keep a zero rate.
        if ((v.kind == VatKind::Collected || v.kind == VatKind::Pending) && v.rate <= 0)
            return refuse(dialogs, "TVA : le compte " + v.prefix + " doit avoir un taux.");
    }
    for (const std::string& p : settings.withholding)
        if (!account(p, "IRG")) return false;
    for (const std::string& p : settings.stamp)
        if (!account(p, "Droits de timbre")) return false;
    // On-collection boxes are only checked to exist on the form, whatever their rate.
    for (const std::string& box : settings.onCollection)
        if (!findBox(box)) return refuse(dialogs, "La rubrique « " + box + " » n'existe pas sur le G50.");
    if (!store::saveDeclarationSettings(db, settingRows(settings))) {
        dialogs.message("Erreur", "Les paramètres n'ont pas été enregistrés.");
        return false;
    }
    return true;
}

const RevenueRule* revenueRuleOf(const G50Settings& settings, const std::string& account) {
    return longestPrefix(settings.revenue, account);
}

const VatAccount* vatAccountOf(const G50Settings& settings, const std::string& account) {
    return longestPrefix(settings.vat, account);
}

// Unlike the longest-prefix lookups, any matching prefix is enough; empty prefixes never match.
bool startsWithAny(const std::vector<std::string>& prefixes, const std::string& account) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& p) { return !p.empty() && account.starts_with(p); });
}

} // namespace declarations
