#pragma once
// Looks at a page of a window as a person would: reports the controls that overlap one another, and
// the frame lines that run through a control (a label counts by the text it shows, not its box).
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// One line per fault, naming the controls ("dateFrom5 overlaps dateToCaption5"); empty when none.
std::vector<std::string> layoutFaults(const QWidget* page);

} // namespace testing_support
