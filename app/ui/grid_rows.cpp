/*
 * Packs grid rows into byte blocks and unpacks them back into the same GridRow values. Each row is
 * a varint colouring index, a varint cell count, then a tag byte and a payload per cell. Amounts
 * and whole numbers that print back exactly become zigzag varints; other short texts become an id
 * into a length-prefixed pool, found through an open-addressing table; long or mostly new texts go
 * inline or as a pooled prefix plus a number. place hands out the 32-bit block-and-offset
 * positions held in rowAt_ and textAt_, and push_back, readCell and skipCell must agree on each
 * tag's layout.
 */
#include "ui/grid_data.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace ui {

namespace {

// The byte before each cell's payload; kEmpty has none, and readCell and skipCell handle any byte
// not listed the same way.
enum Tag : unsigned char { kEmpty, kAmount, kInteger, kShared, kInline, kNumbered };

// A new block reserves what the blocks already hold, clamped to these bounds, so the first gets
// 4096 bytes and later ones grow with the grid up to 1 MiB.
constexpr std::size_t kSmallestBlock = 4096;
constexpr std::size_t kLargestBlock = std::size_t(1) << 20;
constexpr std::size_t kLongestShared = 200;    // longer texts are kept inline
constexpr int kMostDigits = 18;                // fits an int64 whatever the digits
constexpr std::uint32_t kSharingSample = 4096; // texts of a column seen before it is judged

// Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300
// becomes 0xAC 0x02, and values under 128 take one byte.
void putVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += char(value | 0x80);
        value >>= 7;
    }
    out += char(value);
}

// Reads bytes until one without the high bit, with no end bound, so `at` must point at bytes that
// putVarint wrote; `at` ends just past them.
std::uint64_t getVarint(const unsigned char*& at) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
}

// Maps signed to unsigned so that small magnitudes stay small: 0→0, -1→1, 1→2, -2→3, so -50
// centimes is 99 and takes one varint byte.
std::uint64_t zigzag(std::int64_t v) {
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}

std::int64_t unzigzag(std::uint64_t v) {
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Centimes as the grids write them (formatCentimes): thousands grouped by spaces, the minus against the
// first digit ("-123.45", "-654 321.00"), a point and two decimals.
std::string amountText(std::int64_t centimes) {
    if (centimes == 0) return "0.00";
    const bool negative = centimes < 0;
    const std::string digits =
        std::to_string(negative ? std::uint64_t(0) - std::uint64_t(centimes) : std::uint64_t(centimes));
    std::string whole = digits.size() > 2 ? digits.substr(0, digits.size() - 2) : "0";
    std::string decimals =
        digits.size() > 2 ? digits.substr(digits.size() - 2) : std::string(2 - digits.size(), '0') + digits;
    std::string out = negative ? "-" : "";
    // head is the length of the first group: -123456789 centimes gives whole "1234567", head 1 and
    // "-1 234 567.89"; 5 centimes gives "0.05".
    const std::size_t head = whole.size() % 3 == 0 ? 3 : whole.size() % 3;
    out += whole.substr(0, head);
    for (std::size_t i = head; i < whole.size(); i += 3)
        out.append(" ").append(whole, i, 3);
    return out + "." + decimals;
}

// The centimes of a text that amountText writes exactly so; nothing for any other text.
std::optional<std::int64_t> amountOf(const std::string& text) {
    const std::size_t n = text.size();
    // Needs a point and two digits at the end, with at least one character before the point.
    if (n < 4 || text[n - 3] != '.' || !isDigit(text[n - 2]) || !isDigit(text[n - 1])) return std::nullopt;
    std::uint64_t value = 0;
    int digits = 0;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) ++i;
    for (; i < n; ++i) {
        const char c = text[i];
        // Spaces and points are skipped here; the round trip below checks where they stand.
        if (c == ' ' || c == '.') continue;
        if (!isDigit(c) || ++digits > kMostDigits) return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    const std::int64_t centimes = negative ? -std::int64_t(value) : std::int64_t(value);
    // Only a text that amountText writes back byte for byte is taken, so readCell returns it
    // unchanged: « 1234.50 » (no grouping space) and « -0.00 » stay texts.
    if (amountText(centimes) != text) return std::nullopt;
    return centimes;
}

// A whole number written the one way to_string writes it.
std::optional<std::int64_t> integerOf(const std::string& text) {
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t digits = text.size() - start;
    if (digits == 0 || digits > std::size_t(kMostDigits)) return std::nullopt;
    // Leading zeros and "-0" are refused, because to_string would not write « 007 » or « -0 »
    // back.
    if (text[start] == '0' && (digits > 1 || start == 1)) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return start ? -value : value;
}

// A text that ends in a whole number written the to_string way after a non-digit ("SOUS-TOTAL FOLIO 12"):
// where its prefix ends; nothing for any other text.
std::optional<std::size_t> numberedPrefix(const std::string& text) {
    std::size_t start = text.size();
    while (start > 0 && isDigit(text[start - 1]))
        --start;
    const std::size_t digits = text.size() - start;
    // The prefix must be non-empty and short enough to pool, and the number must have no leading
    // zero: « SOUS-TOTAL FOLIO 12 » gives 17, while « FOLIO 012 » and « 123 » give nothing.
    if (start == 0 || digits == 0 || digits > std::size_t(kMostDigits) || start > kLongestShared ||
        (text[start] == '0' && digits > 1))
        return std::nullopt;
    return start;
}

// Where bytes are in the blocks, in 32 bits: the block (12 bits) and the offset in it (20 bits; a
// block holds at most 1 MiB, or one longer row alone at offset 0). Up to 4 GiB of rows.
constexpr int kOffsetBits = 20;
constexpr std::size_t kMostBlocks = std::size_t(1) << (32 - kOffsetBits);

// Appends `bytes` to the last block when it has room, else to a new block sized on what is held already
// (small grids stay small); returns where they went.
std::uint32_t place(std::vector<std::string>& blocks, std::string_view bytes) {
    // A new block starts when there is none, when the last cannot take the bytes within its
    // reserved capacity, or when they would carry it past 1 MiB, which keeps every offset within
    // 20 bits.
    if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < bytes.size() ||
        blocks.back().size() + bytes.size() > kLargestBlock) {
        if (blocks.size() == kMostBlocks) throw std::length_error("GridRows: more than 4 GiB of rows");
        std::size_t held = 0;
        for (const std::string& b : blocks)
            held += b.size();
        std::string block;
        // An oversized row gets a block of its own size; otherwise the reserve follows the bytes
        // held: 0 held gives 4096, 40 000 held gives 40 000, anything past 1 MiB gives 1 MiB.
        block.reserve(std::max(bytes.size(), std::clamp(held, kSmallestBlock, kLargestBlock)));
        blocks.push_back(std::move(block));
    }
    std::string& block = blocks.back();
    // The block index goes in the high 12 bits and the offset in the low 20: the third block at
    // offset 100 is 2 << 20 | 100.
    const auto at = std::uint32_t((blocks.size() - 1) << kOffsetBits | block.size());
    block.append(bytes);
    return at;
}

const unsigned char* bytesAt(const std::vector<std::string>& blocks, std::uint32_t at) {
    return reinterpret_cast<const unsigned char*>(blocks[at >> kOffsetBits].data()) +
           (at & ((std::uint32_t(1) << kOffsetBits) - 1));
}

} // namespace

GridRows::GridRows(std::initializer_list<GridRow> rows) {
    for (const GridRow& row : rows)
        push_back(row);
}

GridRows::GridRows(std::size_t count, const GridRow& row) {
    for (std::size_t i = 0; i < count; ++i)
        push_back(row);
}

std::uint32_t GridRows::share(const std::string& text) {
    const auto hash = [](std::string_view s) { return std::hash<std::string_view>{}(s); };
    // Keeps the table at most half full, doubling from 64 so that its size stays a power of two
    // and `& mask` works: with 32 texts and 64 slots, adding one gives 66 > 64 and a table of 128
    // slots.
    if ((textAt_.size() + 1) * 2 > slots_.size()) {
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
        const std::size_t mask = slots_.size() - 1;
        // Each pooled text is inserted again by its hash, probing linearly past taken slots.
        for (std::uint32_t id = 0; id < textAt_.size(); ++id) {
            std::size_t slot = hash(shared(id)) & mask;
            while (slots_[slot])
                slot = (slot + 1) & mask;
            slots_[slot] = id + 1;
        }
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash(text) & mask;
    // A zero slot ends the probe; a match returns the existing id, so each distinct text is stored
    // once.
    for (; slots_[slot]; slot = (slot + 1) & mask)
        if (shared(slots_[slot] - 1) == text) return slots_[slot] - 1;
    std::string bytes;
    // The length prefix lets shared() read a text back from its position alone.
    putVarint(bytes, text.size());
    bytes += text;
    const auto id = std::uint32_t(textAt_.size());
    textAt_.push_back(place(textBlocks_, bytes));
    // slot is the free slot where the probe stopped, which is where a later lookup of this text
    // will look.
    slots_[slot] = id + 1;
    return id;
}

std::string_view GridRows::shared(std::uint64_t id) const {
    const unsigned char* at = bytesAt(textBlocks_, textAt_[std::size_t(id)]);
    const std::size_t length = std::size_t(getVarint(at));
    return {reinterpret_cast<const char*>(at), length};
}

void GridRows::push_back(const GridRow& row) {
    const RowColours colours{row.text, row.background, row.cellColours};
    std::size_t colouring = 0;
    // Colourings are compared one by one because a grid has few of them; index 0 is the empty
    // colouring that colourings_ starts with.
    while (colouring < colourings_.size() && !(colourings_[colouring] == colours))
        ++colouring;
    if (colouring == colourings_.size()) colourings_.push_back(colours);

    std::string bytes;
    putVarint(bytes, colouring);
    putVarint(bytes, row.cells.size());
    // One Sharing per column position, grown to the widest row seen.
    if (sharing_.size() < row.cells.size()) sharing_.resize(row.cells.size());
    for (std::size_t column = 0; column < row.cells.size(); ++column) {
        const std::string& text = row.cells[column];
        Sharing& sharing = sharing_[column];
        if (text.empty()) {
            bytes += char(kEmpty);
        } else if (auto amount = amountOf(text)) {
            bytes += char(kAmount);
            putVarint(bytes, zigzag(*amount));
        } else if (auto number = integerOf(text)) {
            bytes += char(kInteger);
            putVarint(bytes, zigzag(*number));
        } else if (text.size() <= kLongestShared && !sharing.inlined) {
            const std::size_t pooled = textAt_.size();
            bytes += char(kShared);
            putVarint(bytes, share(text));
            sharing.added += textAt_.size() != pooled;
            // A column is judged once, at its 4096th pooled text: more than 2048 new ones switch
            // it to inline for the rest of the grid, while cells already pooled keep their tag.
            if (++sharing.seen == kSharingSample && sharing.added * 2 > sharing.seen) sharing.inlined = true;
        } else if (auto prefix = numberedPrefix(text)) {
            // A column of new texts that differ by their number (folio labels): the prefix is shared.
            bytes += char(kNumbered);
            putVarint(bytes, share(text.substr(0, *prefix)));
            // The suffix has no minus sign, so the number is stored as a plain varint, and
            // readCell prints it unsigned.
            putVarint(bytes, std::uint64_t(*integerOf(text.substr(*prefix))));
        } else {
            bytes += char(kInline);
            putVarint(bytes, text.size());
            bytes += text;
        }
    }
    rowAt_.push_back(place(blocks_, bytes));
}

void GridRows::set(std::size_t row, const GridRow& value) {
    // The new bytes go at the end like any row; their position then replaces the old one and the
    // extra position is dropped, leaving the old row's bytes in place but unreferenced.
    push_back(value);
    rowAt_[row] = rowAt_.back();
    rowAt_.pop_back();
}

void GridRows::append(const GridRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        push_back(rows[i]);
}

const unsigned char* GridRows::rowBytes(std::size_t row) const {
    return bytesAt(blocks_, rowAt_[row]);
}

std::string GridRows::readCell(const unsigned char*& at) const {
    // Decodes one cell at `at` in the layout push_back wrote for its tag, and advances past it.
    switch (*at++) {
    case kAmount:
        return amountText(unzigzag(getVarint(at)));
    case kInteger:
        return std::to_string(unzigzag(getVarint(at)));
    case kShared:
        return std::string(shared(getVarint(at)));
    case kNumbered: {
        std::string text(shared(getVarint(at)));
        // The pooled prefix, then the number: « SOUS-TOTAL FOLIO  » plus 12.
        return text + std::to_string(getVarint(at));
    }
    case kInline: {
        const std::size_t length = std::size_t(getVarint(at));
        std::string text(reinterpret_cast<const char*>(at), length);
        at += length;
        return text;
    }
    default:
        return {};
    }
}

namespace {

void skipCell(const unsigned char*& at) {
    // Moves past a cell without building its text; its cases must match readCell's byte for byte.
    switch (*at++) {
    case kAmount:
    case kInteger:
    case kShared:
        getVarint(at);
        break;
    case kNumbered:
        getVarint(at);
        getVarint(at);
        break;
    case kInline:
        at += getVarint(at);
        break;
    default:
        break;
    }
}

} // namespace

const GridRow GridRows::operator[](std::size_t row) const {
    const unsigned char* at = rowBytes(row);
    // The first varint picks the shared colouring, whose colours are copied into the returned row.
    const RowColours& c = colourings_[std::size_t(getVarint(at))];
    GridRow out;
    out.text = c.text;
    out.background = c.background;
    out.cellColours = c.cellColours;
    const std::size_t count = std::size_t(getVarint(at));
    out.cells.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.cells.push_back(readCell(at));
    return out;
}

const GridRow GridRows::at(std::size_t row) const {
    if (row >= size()) throw std::out_of_range("GridRows::at");
    return (*this)[row];
}

std::string GridRows::cell(std::size_t row, std::size_t column) const {
    const unsigned char* at = rowBytes(row);
    // Skips the colouring index; cells before `column` are stepped over without being decoded.
    getVarint(at);
    const std::size_t count = std::size_t(getVarint(at));
    if (column >= count) return {};
    for (std::size_t i = 0; i < column; ++i)
        skipCell(at);
    return readCell(at);
}

const RowColours& GridRows::colours(std::size_t row) const {
    const unsigned char* at = rowBytes(row);
    // The reference points into colourings_, which push_back may grow, so it holds only until the
    // next row is added.
    return colourings_[std::size_t(getVarint(at))];
}

bool GridRows::operator==(const GridRows& other) const {
    // Compares decoded rows, so two grids with the same content are equal however their cells were
    // pooled or inlined, or left unused by set().
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!((*this)[i] == other[i])) return false;
    return true;
}

} // namespace ui
