#pragma once
// Reads back what a report printed on a recording canvas, line by line: the texts that share a y,
// each put in the column between two boundaries where it starts. The page's foot is left out.
#include "support/recording_canvas.h"

#include <string>
#include <vector>

namespace testing_support {

// One printed line: its cells (cell i lies between boundaries i-1 and i) joined by "|".
struct PrintedLine {
    int y = 0;
    std::string text;
};
std::vector<PrintedLine> printedLines(const RecordingCanvas& canvas, int page,
                                      const std::vector<int>& boundaries);
std::vector<std::string> printedTexts(const RecordingCanvas& canvas, int page,
                                      const std::vector<int>& boundaries);

// Centimetres to pixels of the default recording canvas (4 800 x 6 800), as the page framework converts.
int canvasX(double cm);
int canvasY(double cm);

} // namespace testing_support
