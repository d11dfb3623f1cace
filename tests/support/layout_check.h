#pragma once
// Looks at a page of a window as a person would: reports the controls that overlap one another, and
// the frame lines that run through a control (a label counts by the text it shows, not its box).
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// One line per fault, naming the controls ("dateFrom5 overlaps dateToCaption5"); empty when none.
std::vector<std::string> layoutFaults(const QWidget* page);

// The column titles of the grids shown in `page`, and the tab titles of its tab bars, that do not
// show whole: a title wider than its section (a word that does not fit, or more lines than the header
// is high). One line per title ("balanceHeader « MVTS DE LA PÉRIODE » 160 px in 130"); empty when none.
std::vector<std::string> cutCaptions(const QWidget* page);

} // namespace testing_support
