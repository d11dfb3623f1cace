/*
 * Converts the declaration settings to the rows and fields the settings window shows, and reads
 * that form back into settings. settingsForm() lays out the revenue rules and the VAT accounts,
 * each followed by a blank row for a new entry, and one row per turnover box with its due date.
 * readSettingsForm() drops rows with no account, normalises case and spacing, and at the first
 * cell it cannot read shows an error box and yields nothing. saveSettingsForm() chains that
 * reading with saveSettings, so nothing is saved unless the whole form was read.
 */
#include "declarations/settings_form.h"

#include "store/amounts.h"

#include <sstream>

namespace declarations {

namespace {

// Shows the error box; the false return lets it end a check in a single statement.
bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

// {"4421", "4422"} becomes "4421 4422"; no prefix gives an empty string.
std::string joined(const std::vector<std::string>& prefixes) {
    std::string text;
    for (const std::string& p : prefixes)
        text += (text.empty() ? "" : " ") + p;
    return text;
}

// Commas and semicolons count as spaces, so "4421, 4422;4423" gives {"4421", "4422", "4423"}; a
// blank text gives no prefix.
std::vector<std::string> split(const std::string& text) {
    std::string spaced = text;
    for (char& c : spaced)
        if (c == ',' || c == ';') c = ' ';
    std::istringstream in(spaced);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Changes only the ASCII letters a to z; accented letters stay as typed.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

} // namespace

SettingsForm settingsForm(const G50Settings& s) {
    SettingsForm form;
    for (const RevenueRule& r : s.revenue)
        form.revenue.push_back(ui::GridRow({r.prefix, r.box19, r.box9, r.exempt ? "O" : "N"}));
    form.revenue.push_back(ui::GridRow({"", "", "", ""}));
    // A zero rate is shown blank and reads back as zero.
    for (const VatAccount& v : s.vat)
        form.vat.push_back(ui::GridRow({v.prefix, vatKindTitle(v.kind), v.rate ? rateText(v.rate) : ""}));
    form.vat.push_back(ui::GridRow({"", "", ""}));
    // Every turnover box gets a row; it is due on collection only when its code is in
    // onCollection.
    for (const TurnoverBox& b : turnoverBoxes())
        form.boxes.push_back(
            ui::GridRow({b.code, b.title + " (" + rateText(b.rate) + ")",
                         s.onCollection.count(b.code) ? kOnCollectionText : kOnInvoiceText}));
    form.withholding = joined(s.withholding);
    form.stamp = joined(s.stamp);
    return form;
}

std::optional<G50Settings> readSettingsForm(const SettingsForm& form, ui::Dialogs& dialogs) {
    G50Settings s;
    for (const ui::GridRow& row : form.revenue) {
        const std::string account = store::trim(row.cell(0));
        // This also drops the blank row settingsForm appends.
        if (account.empty()) continue;
        const std::string flag = upper(store::trim(row.cell(3)));
        // The yes/no flag is case-insensitive after trimming; a blank flag is accepted and means
        // not exempt.
        if (flag != "O" && flag != "N" && !flag.empty()) {
            refuse(dialogs, "Chiffre d'affaires, compte " + account + " : exonéré ou exporté se dit O ou N.");
            return std::nullopt;
        }
        s.revenue.push_back(
            {account, upper(store::trim(row.cell(1))), upper(store::trim(row.cell(2))), flag == "O"});
    }
    for (const ui::GridRow& row : form.vat) {
        const std::string account = store::trim(row.cell(0));
        if (account.empty()) continue;
        const auto kind = vatKindOfTitle(row.cell(1));
        if (!kind) {
            std::string known;
            // The refusal lists every known nature's title, one per line.
            for (VatKind k : vatKinds())
                known += "\n    " + vatKindTitle(k);
            refuse(dialogs, "TVA, compte " + account + " : nature inconnue « " + store::trim(row.cell(1)) +
                                " ». Les natures sont :" + known);
            return std::nullopt;
        }
        long long rate = 0;
        // A blank rate stands for zero; any other text must be understood by parseRate.
        if (!store::trim(row.cell(2)).empty()) {
            const auto parsed = parseRate(row.cell(2));
            if (!parsed) {
                refuse(dialogs,
                       "TVA, compte " + account + " : taux incorrect « " + store::trim(row.cell(2)) + " ».");
                return std::nullopt;
            }
            rate = *parsed;
        }
        s.vat.push_back({account, *kind, rate});
    }
    for (const ui::GridRow& row : form.boxes) {
        // The due date must match one of the two texts exactly once trimmed; the box code is
        // stored as it stands in the row.
        const std::string due = store::trim(row.cell(2));
        if (due == kOnCollectionText)
            s.onCollection.insert(row.cell(0));
        else if (due != kOnInvoiceText) {
            refuse(dialogs, "Rubrique " + row.cell(0) + " : la TVA est due « " + std::string(kOnInvoiceText) +
                                " » ou « " + kOnCollectionText + " ».");
            return std::nullopt;
        }
    }
    s.withholding = split(form.withholding);
    s.stamp = split(form.stamp);
    return s;
}

bool saveSettingsForm(store::Db& db, ui::Dialogs& dialogs, const SettingsForm& form) {
    const auto settings = readSettingsForm(form, dialogs);
    // saveSettings is reached only when the whole form was read.
    return settings && saveSettings(db, dialogs, *settings);
}

} // namespace declarations
