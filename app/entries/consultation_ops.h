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

Consultation showConsultation(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                              const std::string& to);

} // namespace entries
