/*
 * Tells whether a control shows all of a text. A grid cell's text is elided by the font's metrics
 * into the column's width less its margins, and the elided string itself is returned. A label's
 * text counts as cut when its advance is wider than the contents rectangle. A line edit is grabbed
 * twice, with the cursor at each end, and counts as cut when the two pictures differ; every other
 * case returns the whole text through ui::ss.
 */
#include "support/shown_text.h"

#include "ui/grid.h"
#include "ui/widgets.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace testing_support {

std::string shownCell(const ui::GridView* grid, int row, int column) {
    // The focus-frame margin plus one pixel, taken off both sides: a 100-pixel column with a
    // metric of 2 leaves 100 − 2 × 3 = 94 pixels for the text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return ui::ss(QFontMetrics(grid->font())
                      .elidedText(grid->cellText(row, column), grid->textElideMode(),
                                  grid->columnWidth(column) - 2 * margin));
}

std::string shownLabel(const QLabel* label) {
    // Trimmed so that spaces at either end do not count against the room.
    const QString text = label->text().trimmed();
    const int room = label->contentsRect().width();
    return QFontMetrics(label->font()).horizontalAdvance(text) <= room ? ui::ss(text) : "(cut)";
}

std::string shownField(QLineEdit* field) {
    // Read-only while it is looked at: no blinking cursor in the pictures.
    const bool readOnly = field->isReadOnly();
    const int cursor = field->cursorPosition();
    field->setReadOnly(true);
    field->setCursorPosition(0);
    // A text that fits is drawn in the same place wherever the cursor is; a wider one scrolls to
    // keep the cursor in view, so the two grabs differ.
    const QImage start = field->grab().toImage();
    field->setCursorPosition(int(field->text().size()));
    const QImage end = field->grab().toImage();
    // The cursor and the read-only state are put back so that the field is left as the test found
    // it.
    field->setCursorPosition(cursor);
    field->setReadOnly(readOnly);
    return start == end ? ui::ss(field->text()) : "(cut)";
}

} // namespace testing_support
