#pragma once
// The auxiliary journal: every entry line of a period in journal order, for one journal or for all
// (then each journal is closed by a sub-total row), with the totals and the balance of the period.
#include "reports/journal_ops.h"
#include "ui/dialogs.h"

#include "print/letterhead.h"

#include <optional>

namespace printing {
class PrintJob;
}

namespace reports {

inline constexpr const char* kSubTotalLabel = "SOUS-TOTAL JOURNAL...";
inline constexpr ui::Rgb kSubTotalCodeColour{120, 120, 120};   // cells 0 to 5 of a sub-total row
inline constexpr ui::Rgb kSubTotalAmountColour{201, 243, 250}; // cells 6 to 8

// "Afficher": lines of the period whose journal is `filter` (all journals when it is empty).
// A date that is not a day of the exercise shows its box and gives nothing.
JournalDisplay showAuxiliaryJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& filter,
                                    const Period& period);
// The same rows given to `sink` one by one as they are read; the totals, or nothing after a refusal.
std::optional<JournalTotals> listAuxiliaryJournal(store::Db& db, ui::Dialogs& dialogs,
                                                  const std::string& filter, const Period& period,
                                                  const ui::RowSink& sink);

// "Imprimer": the grid as displayed on A4 pages, a sub-total row on a grey band, then the totals box.
void printAuxiliaryJournal(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                           const JournalPrint& print);

// The same pages drawn from rows as they come, none of them kept, on a job printPages runs (twice: the
// rows are read again for the second run). Every row goes through add(); finish() draws the totals.
class AuxiliaryJournalPages {
  public:
    AuxiliaryJournalPages(printing::PrintJob& job, std::string journalTitle, std::string start,
                          std::string end);
    void add(const ui::GridRow& row);
    void finish(const JournalTotals& totals);

  private:
    void header();
    printing::PrintJob& job_;
    const ui::GridRows noRows_; // the rows are drawn as they come
    JournalPrint print_;
    bool pageBreakDue_ = false;
};

} // namespace reports
