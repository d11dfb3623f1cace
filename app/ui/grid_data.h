#pragma once
// Rows of a list grid as operations produce them: cell texts and colours, no widgets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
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
    bool operator==(const CellColour&) const = default;
};

// How a row is coloured: the whole row, and exceptions by cell.
struct RowColours {
    std::optional<Rgb> text;
    std::optional<Rgb> background;
    std::vector<CellColour> cellColours;
    bool operator==(const RowColours&) const = default;
    std::optional<Rgb> textColour(int column) const;
    std::optional<Rgb> backgroundColour(int column) const;
};

struct GridRow {
    std::vector<std::string> cells;
    std::optional<Rgb> text;             // whole row
    std::optional<Rgb> background;       // whole row
    std::vector<CellColour> cellColours; // exceptions to the row colours, usually none

    GridRow() = default;
    GridRow(std::vector<std::string> c) : cells(std::move(c)) {}
    bool operator==(const GridRow&) const = default;

    const std::string& cell(std::size_t column) const {
        static const std::string empty;
        return column < cells.size() ? cells[column] : empty;
    }
    std::optional<Rgb> textColour(int column) const;
    std::optional<Rgb> backgroundColour(int column) const;
};

inline std::optional<Rgb> findTextColour(const std::vector<CellColour>& cells, const std::optional<Rgb>& row,
                                         int column) {
    for (const auto& c : cells)
        if (c.column == column && c.text) return c.text;
    return row;
}

inline std::optional<Rgb> findBackgroundColour(const std::vector<CellColour>& cells,
                                               const std::optional<Rgb>& row, int column) {
    for (const auto& c : cells)
        if (c.column == column && c.background) return c.background;
    return row;
}

inline std::optional<Rgb> GridRow::textColour(int column) const {
    return findTextColour(cellColours, text, column);
}
inline std::optional<Rgb> GridRow::backgroundColour(int column) const {
    return findBackgroundColour(cellColours, background, column);
}
inline std::optional<Rgb> RowColours::textColour(int column) const {
    return findTextColour(cellColours, text, column);
}
inline std::optional<Rgb> RowColours::backgroundColour(int column) const {
    return findBackgroundColour(cellColours, background, column);
}

// Where an operation that lists a whole year puts each row as soon as it is made: a grid's rows, or a
// file being written.
using RowSink = std::function<void(const GridRow&)>;

// Positions of rows or texts, in chunks of fixed size: a year's grid grows without the moment when a
// doubling vector holds its old and new buffers at once, nor the unused half after it.
class ChunkedPositions {
  public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint32_t operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    std::uint32_t& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    std::uint32_t back() const { return (*this)[size_ - 1]; }
    void push_back(std::uint32_t value) {
        if (size_ % kChunk == 0) {
            chunks_.emplace_back();
            chunks_.back().reserve(kChunk);
        }
        chunks_.back().push_back(value);
        ++size_;
    }
    void pop_back() {
        chunks_.back().pop_back();
        if (chunks_.back().empty()) chunks_.pop_back();
        --size_;
    }

  private:
    static constexpr std::size_t kChunk = 65536;
    std::vector<std::vector<std::uint32_t>> chunks_;
    std::size_t size_ = 0;
};

// The rows of a grid, kept compact: a year's ledger or journal is millions of cells, and a string per
// cell costs several times its text. A row is a few bytes in large blocks: amounts and whole numbers as
// integers, any other text once in a pool the rows share, its colours as an index into the grid's few
// distinct colourings. Rows go in and come out as GridRow values, unchanged.
class GridRows {
  public:
    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = GridRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = GridRow;

        const_iterator() = default;
        const_iterator(const GridRows* rows, std::size_t at) : rows_(rows), at_(at) {}
        const GridRow operator*() const { return (*rows_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

      private:
        const GridRows* rows_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;
    using value_type = GridRow;
    using size_type = std::size_t;

    GridRows() = default;
    GridRows(std::initializer_list<GridRow> rows);
    GridRows(std::size_t count, const GridRow& row);

    std::size_t size() const { return rowAt_.size(); }
    bool empty() const { return rowAt_.empty(); }
    const GridRow operator[](std::size_t row) const; // const: a copy, not a row to change in place
    const GridRow at(std::size_t row) const;         // throws std::out_of_range past the last row
    const GridRow front() const { return (*this)[0]; }
    const GridRow back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(const GridRow& row);
    template <class... Args> void emplace_back(Args&&... args) {
        push_back(GridRow(std::forward<Args>(args)...));
    }
    void append(const GridRows& rows);
    void clear() { *this = GridRows(); }
    // Replaces one row (its old bytes stay unused: for the small grids that are edited in place).
    void set(std::size_t row, const GridRow& value);
    // Keeps the rows for which `keep` is true, in their order.
    template <class Keep> void keepIf(Keep keep) {
        GridRows kept;
        for (std::size_t i = 0; i < size(); ++i)
            if (GridRow row = (*this)[i]; keep(row)) kept.push_back(row);
        *this = std::move(kept);
    }

    // One cell's text without decoding the rest of its row; empty past the row's cells.
    std::string cell(std::size_t row, std::size_t column) const;
    const RowColours& colours(std::size_t row) const;

    bool operator==(const GridRows& other) const;

  private:
    std::string readCell(const unsigned char*& at) const;
    std::uint32_t share(const std::string& text);
    std::string_view shared(std::uint64_t id) const;
    const unsigned char* rowBytes(std::size_t row) const;

    std::vector<std::string> blocks_;     // the rows' bytes, in blocks that never move once full
    ChunkedPositions rowAt_;              // where each row is: block and offset
    std::vector<std::string> textBlocks_; // the shared texts, each a length and its bytes
    ChunkedPositions textAt_;             // where each shared text is: block and offset
    std::vector<std::uint32_t> slots_;    // open-addressing index of the shared texts (id + 1, 0 free)
    std::vector<RowColours> colourings_{RowColours{}};
    // Per column, how often its texts were already in the pool: a column whose texts are mostly new
    // (folio labels, say) keeps them inline, where a pool entry would cost more than it saves.
    struct Sharing {
        std::uint32_t seen = 0, added = 0;
        bool inlined = false;
    };
    std::vector<Sharing> sharing_;
};

// Rows read when they are wanted instead of held (a year's lines stay in the database): a grid asks
// for the rows it shows, a CSV or a print reads them one after another.
class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual std::size_t size() const = 0;
    // The row at `i`, read first when it is not at hand.
    virtual GridRow row(std::size_t i) const = 0;
    virtual std::string cell(std::size_t i, std::size_t column) const { return row(i).cell(column); }
    virtual RowColours colours(std::size_t i) const {
        const GridRow r = row(i);
        return {r.text, r.background, r.cellColours};
    }
    // Whether row `i` is given without a read. A grid paints only such rows and reads the others just
    // after: a read that fails tells it in a box, which must not open in the middle of a paint.
    virtual bool atHand(std::size_t) const { return true; }
    // Reads rows first to last (both included) so that they are at hand.
    virtual void fetch(std::size_t, std::size_t) const {}
    // Whether every row given so far is what the books held when the rows were counted: a file made of
    // rows read after a change or a failed read would mix two states, or hold empty rows.
    virtual bool whole() const { return true; }
};

// Held rows seen as a source, for code that takes either (a print).
class HeldRows final : public RowSource {
  public:
    explicit HeldRows(const GridRows& rows) : rows_(rows) {}
    std::size_t size() const override { return rows_.size(); }
    GridRow row(std::size_t i) const override { return rows_[i]; }
    std::string cell(std::size_t i, std::size_t column) const override { return rows_.cell(i, column); }
    RowColours colours(std::size_t i) const override { return rows_.colours(i); }

  private:
    const GridRows& rows_;
};

} // namespace ui
