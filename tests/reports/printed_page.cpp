#include "printed_page.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace testing_support {

std::vector<PrintedLine> printedLines(const RecordingCanvas& canvas, int page,
                                      const std::vector<int>& boundaries) {
    std::map<int, std::vector<const CanvasCall*>> byY;
    const auto texts = canvas.ofKind(CanvasCall::Kind::Text, page);
    for (const CanvasCall& c : texts)
        if (!canvas.inPageFoot(c)) byY[c.y].push_back(&c);
    std::vector<PrintedLine> out;
    for (auto& [y, calls] : byY) {
        std::stable_sort(calls.begin(), calls.end(), [](auto* a, auto* b) { return a->x < b->x; });
        std::vector<std::string> cells(boundaries.size() + 1);
        for (const CanvasCall* c : calls) {
            const auto column =
                std::upper_bound(boundaries.begin(), boundaries.end(), c->x) - boundaries.begin();
            cells[std::size_t(column)] += c->text;
        }
        std::string joined;
        for (std::size_t i = 0; i < cells.size(); ++i)
            joined += (i ? "|" : "") + cells[i];
        out.push_back({y, joined});
    }
    return out;
}

std::vector<std::string> printedTexts(const RecordingCanvas& canvas, int page,
                                      const std::vector<int>& boundaries) {
    std::vector<std::string> out;
    for (const PrintedLine& line : printedLines(canvas, page, boundaries))
        out.push_back(line.text);
    return out;
}

int canvasX(double cm) {
    return int(std::lround(cm * 4800 / 21.0));
}

int canvasY(double cm) {
    return int(std::lround(cm * 6800 / 29.7));
}

} // namespace testing_support
