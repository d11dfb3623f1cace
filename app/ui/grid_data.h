#pragma once
// Rows of a list grid as operations produce them: cell texts and colours, no widgets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct CellColour {
    int column = 0;
    std::optional<Rgb> text;
    std::optional<Rgb> background;
};

struct GridRow {
    std::vector<std::string> cells;
    std::optional<Rgb> text;             // whole row
    std::optional<Rgb> background;       // whole row
    std::vector<CellColour> cellColours; // exceptions to the row colours, usually none

    GridRow() = default;
    GridRow(std::vector<std::string> c) : cells(std::move(c)) {}

    const std::string& cell(std::size_t column) const {
        static const std::string empty;
        return column < cells.size() ? cells[column] : empty;
    }
    std::optional<Rgb> textColour(int column) const;
    std::optional<Rgb> backgroundColour(int column) const;
};

inline std::optional<Rgb> GridRow::textColour(int column) const {
    for (const auto& c : cellColours)
        if (c.column == column && c.text) return c.text;
    return text;
}

inline std::optional<Rgb> GridRow::backgroundColour(int column) const {
    for (const auto& c : cellColours)
        if (c.column == column && c.background) return c.background;
    return background;
}

using GridRows = std::vector<GridRow>;

} // namespace ui
