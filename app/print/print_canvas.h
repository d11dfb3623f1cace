#pragma once
// The print canvas seam as printed pages use it. The interface sits in ui beside the printer dialog,
// which hands out the canvas of the chosen printer; tests draw on a recording canvas instead.
#include "ui/print_canvas.h"

namespace printing {

using ui::PrintCanvas;
using ui::PrintFont;
using ui::QPainterCanvas;

} // namespace printing
