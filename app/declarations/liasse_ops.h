#pragma once
// « Déclarations › Liasse fiscale »: the annual declaration's tables computed from the year's books in
// one reading, what only the accountant knows typed beside them, each table's totals checked against the
// statements, tableau 9 and the IBS with the entry it proposes, the liasse marked filed, and the next
// year's instalments of the IBS, which the monthly declaration reads.
//
// A table's grid holds its rows, then its red lines: the differences with the statements (and, once the
// liasse is filed, with the figures as filed). What is typed is shown in the grid's ink, what the books
// propose in green until something is typed there; an emptied cell gives the proposal back.
#include "declarations/fiscal_result.h"
#include "declarations/liasse_tables.h"
#include "store/db.h"
#include "store/progress.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace declarations {

inline constexpr ui::Rgb kDifferenceInk{200, 0, 0};
// Tableau 9's last rows name the accounts its proposals read: a setting of the window, not of the form.
inline constexpr const char* kFiscalSettingsCaption =
    " Comptes des propositions (numéros ou débuts de numéros)";
inline constexpr ui::Rgb kProposedInk{0, 110, 0};

enum class CellKind { Amount, Date, Text };

// A cell the accountant types in: its place in the grid, the row it is kept under (a folio's number in
// table 7, a line's own number in tableau 9, the grid's row elsewhere) and what it holds.
struct TypedCell {
    int row = 0, column = 0;
    int stored = 0;
    CellKind kind = CellKind::Amount;
};

struct LiasseTable {
    ui::GridRows rows;
    int dataRows = 0;                     // the rows before the red lines
    std::vector<TypedCell> typed;         // none once the liasse is filed
    std::vector<std::string> differences; // the red lines' texts
};

// The entry tableau 9 proposes: the IBS due less what the year's accounts 695 already hold.
struct IbsEntry {
    std::string date, journal, piece, label;
    std::string chargeAccount, taxAccount; // the year's first sub-accounts of 695 and 444
    std::int64_t amount = 0;               // below 0: the entry reverses (444 debit, 695 credit)
};

struct Liasse {
    int year = 0;
    std::vector<LiasseTable> tables; // in liasseTabs() order
    std::optional<std::string> filedOn;
    // Tableau 9 as the books and the typed lines give it now (not the figures as filed).
    std::optional<FiscalOutcome> fiscal;
    std::int64_t ibsBooked = 0;  // the year's movement of the accounts 695
    std::string ibsEntryRefusal; // why no entry is proposed (empty when one is, or none is needed)
    std::optional<IbsEntry> ibsEntry;
};

// The whole liasse of `year` (the exercise open on `db`) from one reading of its figures. nullopt when a
// read broke off or a total was too large (told through the db's reporter).
std::optional<Liasse> computeLiasse(store::Db& db, const store::Progress& progress = {});

// Whether the liasse of the open exercise takes typed figures; otherwise the refusal's text (filed, or
// a year another window holds). An empty refusal: a read broke off (told).
std::optional<std::string> liasseLocked(store::Db& db);

// « Enregistrer » of a tab: the typed cells of `now` that differ from the grid `shown` holds replace the
// stored ones (an emptied cell removes its own; the others stay as they are), refused with the usual boxes
// for an amount or a date that does not read, a filed liasse or a year another window holds; then the
// liasse again (nullopt when nothing was saved).
std::optional<Liasse> saveLiasseTable(store::Db& db, ui::Dialogs& dialogs, const Liasse& shown, LiasseKey key,
                                      const ui::GridRows& now);

// Whether a typed cell of `now` differs from the table as computed (blanks around a text do not count).
bool typedCellsChanged(const LiasseTable& table, const ui::GridRows& now);

// « Liasse déposée »: after « Oui » to its question, the liasse as computed now is kept as filed and
// takes no more typed figure; nullopt when refused or answered « Non ».
std::optional<Liasse> markLiasseFiled(store::Db& db, ui::Dialogs& dialogs);

// « Passer l'écriture de l'IBS »: the entry shown in a question (« Non » by default), recorded on « Oui »
// line by line as the entries window records them (each with its SAISIE record). Returns its folio.
std::optional<std::int64_t> recordIbsEntry(store::Db& db, ui::Dialogs& dialogs);

// An instalment of the IBS, paid between two days of `year`: a part of the IBS due for year - 1 (its
// minimum after a deficit), taken from its filed liasse, or, before it is filed, from its books as they
// stand (`provisional`).
struct IbsInstalment {
    int number = 0;           // 1 to 3
    std::string from, to;     // dd/mm/yyyy
    std::int64_t amount = 0;  // centimes
    int baseYear = 0;         // the year whose IBS it is a part of
    bool provisional = false; // that year's liasse is not filed yet
};
// The instalments of `year` (any year of the company whose books are open on `db`, or the year after
// them): none when year - 1 has no folder, no books or no scale.
std::vector<IbsInstalment> ibsInstalments(store::Db& db, int year);
// What the G50 filed in `month` (1 to 12) of `year` carries: the instalments whose last day falls in
// that month, in centimes (0 in a month without one); nullopt when the schedule is not known (no
// previous year, or its books could not be read).
std::optional<long long> ibsInstalmentsDue(store::Db& db, int year, int month);

// « La liasse fiscale 2025 est déposée : elle ne peut plus être modifiée. »
std::string liasseFiledText(int year);

} // namespace declarations
