#pragma once
// The printed page of a declaration's list: its grid's rows under its title and period, in the columns'
// printed widths (an A4 page is narrower than the screen: the identifiers keep their room, the names
// and addresses wrap).
#include "declarations/g50_ops.h"
#include "print/grid_page.h"
#include "ui/grid_data.h"

#include <string>
#include <vector>

namespace declarations {

printing::GridPage declarationPage(std::string title, std::string period,
                                   const std::vector<G50Column>& columns, const ui::GridRows& rows);

} // namespace declarations
