#pragma once
// Tab 1 of the entries window: every line of a period, grouped by folio, with a subtotal and a balance
// after each folio and the period's totals.
#include "entries/totals.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <optional>
#include <string>

namespace entries {

struct Consultation {
    ui::GridRows rows;            // empty when the period was refused or a read failed
    std::optional<Totals> totals; // none when the period was refused: the labels keep their texts;
                                  // empty texts when a read failed
};

inline constexpr ui::Rgb kSubtotalKeyColour{150, 108, 146};
inline constexpr ui::Rgb kSubtotalLabelColour{222, 239, 131};
inline constexpr ui::Rgb kSubtotalAmountColour{169, 201, 253};

// The period's lines (?1 first datenum, ?2 last), folio by folio, in the order of the index
// fimp_consultation with the period checked in it: the unary + keeps SQLite from reading the period by
// date and sorting a whole year in a temporary tree (and takes the column's affinity with it, hence the
// casts of the bound texts).
inline constexpr const char* kConsultationQuery =
    "select folio,datefolio,jl,piece,numcpte,libop,debit,credit from fimp "
    "where +datenum>=cast(? as integer) and +datenum<=cast(? as integer) order by folio,jl,piece,credit";

Consultation showConsultation(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                              const std::string& to);

} // namespace entries
