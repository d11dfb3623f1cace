#pragma once
// The monthly G50 computed from the books: each box from the month's lines as the settings say, the
// boxes the accountant types, the month filed (its figures kept as filed, the gap shown when the books
// change afterwards), and the folios the declaration proposes: the VAT of the invoices paid in the month
// moved from pending to collected, and the filed month's liquidation. A proposed folio is recorded
// through the entries' own path, and only on « Oui ».
#include "declarations/g50_rules.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace declarations {

// The boxes the accountant types for a month, in the form's order.
inline constexpr const char* kTypedCodes[] = {"E3B94", "E3B95", "E3B96", "E3B97", "E3B98"};
bool isTypedCode(const std::string& code);

struct TurnoverFigures {
    std::string code;
    long long exempt = 0, taxable = 0, duties = 0;
};

// One line of a proposed folio.
struct ProposedLine {
    std::string account;
    long long debit = 0, credit = 0;
    bool operator==(const ProposedLine&) const = default;
};

struct G50 {
    int year = 0, month = 0;
    std::vector<TurnoverFigures> turnover; // every box of the form, in its order
    // Collected VAT that no box accounts for at its rate (VAT ≠ base × rate, or without a base), and
    // the folios it comes from: counted in the duties, so that they are the collected VAT.
    long long dutyGap = 0;
    std::vector<std::int64_t> gapFolios;
    long long duties = 0; // A: the boxes' duties and the gap
    long long e3b91 = 0, e3b92 = 0, e3b93 = 0;
    std::map<std::string, long long> typed; // E3B94 … E3B98
    long long deductions = 0;               // B
    long long totalDuties = 0;              // C = A + E3B97 + E3B98
    long long e3b00 = 0, e3b99 = 0;
    long long withholding = 0, stamp = 0;
    // Whether E3B91 is last month's filed E3B99 (else the credit account's balance before the month).
    bool creditFromFiling = false;
    // What the books show besides: sales without VAT on accounts not flagged exempt (not declared),
    // folios whose VAT is kept otherwise than their boxes say.
    std::vector<std::int64_t> untaxedFolios, collectedOnInvoice, pendingOnInvoiceBox;
    // The month's credits of the collected VAT accounts.
    long long collectedCredits = 0;
    // Credit notes: collected VAT debited with the sales (to type in E3B95), not declared by the boxes.
    std::vector<std::int64_t> creditNotes;
    // On collection: the VAT of the invoices paid in the month still to move from pending to collected,
    // by pending account and rate.
    std::map<std::pair<std::string, long long>, long long> transferDue;
    // The IBS instalments due by the month's end, from the liasse's schedule; nullopt when it is not known.
    std::optional<long long> ibsInstalments;

    long long value(const std::string& code) const;
    // Nothing to declare: every box is zero (« néant »).
    bool nil() const;
    // Every figure of the form by code (a turnover box's three columns as CODE.X, CODE.I, CODE.D).
    std::map<std::string, long long> figures() const;
};

// "mm/aaaa" of the exercise: the month, or nullopt (« Mois incorrect ! »).
std::optional<int> monthOf(const std::string& text, int year);
std::string monthName(int month); // « novembre »

// The G50 of `month` of `year` from the books, with the boxes typed for it.
G50 computeG50(store::Db& db, const G50Settings& settings, int year, int month);

// A month filed: its figures and its day; nullopt when the month is not filed.
struct FiledG50 {
    std::string date;
    std::map<std::string, long long> figures;
};
std::optional<FiledG50> filedG50(store::Db& db, int year, int month);

// A box whose figure differs from the filed one: its code, the filed figure and today's.
struct FiledGap {
    std::string code;
    long long filed = 0, now = 0;
};
std::vector<FiledGap> filedGaps(const G50& g50, const FiledG50& filed);

// The grid: « Code », « Désignation », « CA exonéré », « CA imposable », « Taux », « Droits ».
struct G50Column {
    std::string title;
    int width = 0;
    bool amount = false;
    int printWidth = 0; // its share of the printed page, when it is not the screen's
};
const std::vector<G50Column>& g50Columns();
inline constexpr int kG50AmountColumn = 5;
// The form's sections and codes as rows; a filed month's gaps after them.
ui::GridRows g50Rows(const G50& g50, const std::optional<FiledG50>& filed);
// The title and the line under it of the print and the exports.
std::string g50Title();
std::string g50PeriodLine(const G50& g50, const std::optional<FiledG50>& filed);

// « Afficher »: the month checked (« Mois incorrect ! ») and computed.
struct G50View {
    G50 g50;
    std::optional<FiledG50> filed;
    ui::GridRows rows;
};
std::optional<G50View> showG50(store::Db& db, ui::Dialogs& dialogs, const std::string& exercise,
                               const std::string& month);

// « Enregistrer »: the typed boxes of the grid's rows kept for the month, with their trail record.
// Refused in a closed year, for a filed month and for an amount that is not one.
bool saveTypedBoxes(store::Db& db, ui::Dialogs& dialogs, int year, int month, const ui::GridRows& rows);

// « Valider la déclaration »: after « Oui », the month's figures kept as filed (with the trail record).
// Refused in a closed year and for a month already filed.
bool fileG50(store::Db& db, ui::Dialogs& dialogs, const G50& g50);

// The folio that moves the VAT of the month's paid invoices from pending to collected.
std::vector<ProposedLine> collectionFolio(store::Db& db, const G50Settings& settings, const G50& g50,
                                          std::string& refusal);
// The filed month's liquidation: the collected VAT debited, the deductible VAT and last month's credit
// credited, the typed boxes on the adjustment account, and the balance to pay (credit) or the credit to
// carry (debit). Empty with `refusal` set when it cannot be made.
std::vector<ProposedLine> liquidationFolio(store::Db& db, const G50Settings& settings, const G50& g50,
                                           const FiledG50& filed, std::string& refusal);
// Records a proposed folio after « Oui » (its lines in the question), through the entries' recording,
// on the month's last day in journal OD. Returns its number.
std::optional<std::int64_t> recordProposedFolio(store::Db& db, ui::Dialogs& dialogs,
                                                const std::string& exercise, const G50& g50,
                                                const std::string& label,
                                                const std::vector<ProposedLine>& lines);

} // namespace declarations
