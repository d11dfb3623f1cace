#pragma once
// Tab 1 of the entries window: every line of a period, grouped by folio, with a subtotal and a balance
// after each folio and the period's totals. A year is millions of rows: they are counted when the
// consultation is shown and read from the database as the grid (or a CSV, a print) wants them.
#include "entries/totals.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace entries {

inline constexpr ui::Rgb kSubtotalKeyColour{150, 108, 146};
inline constexpr ui::Rgb kSubtotalLabelColour{222, 239, 131};
inline constexpr ui::Rgb kSubtotalAmountColour{169, 201, 253};

// Which lines the consultation lists: one condition on fimp and the values bound to it. The count and
// the reading of the rows both take it, so a further condition is added here and nowhere else.
struct ConsultationFilter {
    std::string where;
    store::Params params;
};

// The lines dated from `first` to `last` (datenums). The unary + keeps SQLite from reading the period by
// date and sorting a whole year: the lines are read in folio order with the period checked in the index
// (and the + takes the column's affinity with it, hence the casts of the bound texts).
ConsultationFilter periodFilter(std::int64_t first, std::int64_t last);

// Lines and sums of each folio of the filter, in folio order: a covering index, no table page.
std::string consultationCountQuery(const ConsultationFilter& filter);
// The lines of the folios from ?1 to ?2 (then the filter's values), in the consultation's order, which
// is the order of the index fimp_consultation.
std::string consultationRowsQuery(const ConsultationFilter& filter);

// The consultation's rows: a line per row, then « SOUS-TOTAL FOLIO n » and « SOLDE FOLIO n » after each
// folio. Only where each run of a few hundred rows starts is kept; a run is read when one of its rows is
// wanted, and the last runs read are kept at hand.
class ConsultationRows final : public ui::RowSource {
  public:
    // Counts the rows of `filter` and sums the period; throws store::TotalTooLarge past 64 bits.
    ConsultationRows(store::Db& db, ConsultationFilter filter, Totals& totals);

    std::size_t size() const override { return rows_; }
    ui::GridRow row(std::size_t i) const override;
    std::string cell(std::size_t i, std::size_t column) const override;
    ui::RowColours colours(std::size_t i) const override;
    bool atHand(std::size_t i) const override;
    void fetch(std::size_t first, std::size_t last) const override;
    bool whole() const override { return failed_.empty() && !booksChanged(); }

    // Whether imp.db was written since the rows were counted (by this program or another): the rows are
    // then no longer the books', and the consultation is to be shown again.
    bool booksChanged() const;
    // Called once, when a read finds the books changed.
    void whenBooksChange(std::function<void()> told) { told_ = std::move(told); }

  private:
    struct Run {
        std::int64_t firstFolio = 0, lastFolio = 0;
        std::size_t firstRow = 0;
    };
    struct Read {
        std::size_t run;
        ui::GridRows rows;
    };
    std::pair<std::int64_t, std::int64_t> changeMark() const;
    std::size_t runOf(std::size_t row) const;
    std::size_t rowsOf(std::size_t run) const;
    // The rows of `run`, read when they are not at hand.
    const Read& rowsAt(std::size_t run) const;
    ui::GridRows readRun(std::size_t run) const;

    store::Db& db_;
    ConsultationFilter filter_;
    std::vector<Run> runs_;
    std::size_t rows_ = 0;
    std::pair<std::int64_t, std::int64_t> mark_;
    mutable std::list<Read> read_; // most recently wanted first
    mutable std::set<std::size_t> failed_;
    mutable bool changed_ = false;
    std::function<void()> told_;
};

struct Consultation {
    std::shared_ptr<ConsultationRows> rows; // none when the period was refused or a read failed
    std::optional<Totals> totals;           // none when the period was refused: the labels keep their
                                            // texts; empty texts when a read failed
};

// Which lines of the period: those of one account (empty: every account), and of the lettrable accounts
// by their lettrage (« non lettrées »: no full code, a partial one stays open; « lettrées »: a code).
enum class LetteringState { Any, Open, Lettered };
inline constexpr const char* kLetteringStateTexts[] = {"toutes", "non lettrées", "lettrées"};
struct ConsultationChoice {
    std::string account; // six digits, a field starting with them (« 411001 SARL … »), or part of a title
    LetteringState state = LetteringState::Any;
};

inline constexpr const char* kNoSuchAccountText = "N° de compte inexistant dans la table des sous-comptes !";
// The period's filter narrowed by `choice` (an account field that is not a number names the one account
// whose number starts with it or whose title holds it); nullopt when the account is refused (told) or a read
// broke off.
std::optional<ConsultationFilter> consultationFilter(store::Db& db, ui::Dialogs& dialogs, std::int64_t first,
                                                     std::int64_t last, const ConsultationChoice& choice);

Consultation showConsultation(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                              const std::string& to, const ConsultationChoice& choice = {});

} // namespace entries
