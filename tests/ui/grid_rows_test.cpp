// The compact rows give back exactly the rows they were given, whatever the cell texts look like.
#include "store/amounts.h"
#include "ui/grid_data.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Texts that look like amounts or numbers but are not written the grids' way must come back as they went
// in, as must every amount formatCentimes writes.
TEST(GridRows, EveryCellComesBackAsItWentIn) {
    // Edge texts: leading zeros, signs, digit counts around int64's, misgrouped and padded
    // amounts, a 2 MiB text longer than a block, and an embedded NUL. The NUL text is built with
    // an explicit length of 3 because a plain literal would stop at the NUL.
    std::vector<std::string> texts = {"",
                                      " ",
                                      "0",
                                      "-0",
                                      "00",
                                      "007",
                                      "-007",
                                      "401000",
                                      "000000",
                                      "123456789012345678",
                                      "1234567890123456789",
                                      "99999999999999999999",
                                      "-42",
                                      "+42",
                                      "1e5",
                                      "0.00",
                                      "-0.05",
                                      "0.05",
                                      "-123.45",
                                      "-123.45",
                                      "123.45",
                                      "1 234.50",
                                      "1234.50",
                                      "12 34.50",
                                      "1 234.5",
                                      "1 234.500",
                                      ".50",
                                      "-.50",
                                      " 1.00",
                                      "1.00 ",
                                      "1,00",
                                      "SOUS-TOTAL FOLIO 12",
                                      "Libellé « é »",
                                      "=SOMME(A1)",
                                      std::string(201, 'x'),
                                      std::string(5000, 'y'),
                                      std::string(std::size_t(1) << 21, 'z'), // a row longer than a block
                                      std::string("a\0b", 3),
                                      "\t;\"\r\n"};
    // A fixed seed, so the random amounts are the same on every run.
    std::mt19937_64 random(7);
    // Centime values on either side of one unit (99 and 100) and of larger magnitudes, up to about
    // a tenth of the int64 range, in both signs.
    for (std::int64_t c : {0LL, 1LL, -1LL, 5LL, -5LL, 99LL, -99LL, 100LL, -100LL, 12345LL, -12345LL, 123456LL,
                           -123456LL, 99999999LL, -100000000LL, 922337203685477580LL, -922337203685477580LL})
        texts.push_back(store::formatCentimes(c));
    // random() % 2000000000000 gives 0 to 1999999999999, so subtracting 10^12 spreads the amounts
    // over -10^12 to 999999999999 centimes.
    for (int i = 0; i < 2000; ++i)
        texts.push_back(store::formatCentimes(std::int64_t(random() % 2000000000000ULL) - 1000000000000LL));

    // Rows are pushed into GridRows, while the plain vector keeps the same rows as the reference
    // to compare against.
    ui::GridRows rows;
    std::vector<ui::GridRow> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Four cells per row: the text, a different text taken from index (i * 7) modulo the
        // count, the same text again and an empty cell.
        ui::GridRow row({texts[i], texts[(i * 7) % texts.size()], texts[i], ""});
        // Every third row gets a background, and every fifth a colour entry for column 2, so
        // colours are mixed in with rows that have none.
        if (i % 3 == 1) row.background = ui::Rgb{245, 232, 109};
        if (i % 5 == 2) row.cellColours = {{2, ui::Rgb{1, 2, 3}, std::nullopt}};
        rows.push_back(row);
        expected.push_back(row);
    }
    ASSERT_EQ(rows.size(), expected.size());
    // Beyond the compared row, a cell past the row's four cells reads as empty, and the colour
    // lookups must match the row's own accessors.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i], expected[i]) << i << " " << texts[i];
        EXPECT_EQ(rows.cell(i, 1), expected[i].cells[1]);
        EXPECT_EQ(rows.cell(i, 9), "");
        EXPECT_EQ(rows.colours(i).backgroundColour(0), expected[i].backgroundColour(0));
        EXPECT_EQ(rows.colours(i).textColour(2), expected[i].textColour(2));
    }
    // Iterating over the rows must give the same rows in the same order and no extra ones.
    std::size_t i = 0;
    for (const ui::GridRow& row : rows)
        EXPECT_EQ(row, expected[i++]);
    EXPECT_EQ(i, expected.size());
}

// Checks that a copy stays independent of later changes, that set replaces a single row, and that
// keepIf, append, at and clear work on the stored rows.
TEST(GridRows, CopiesReplacementsAndFiltersKeepTheOtherRows) {
    ui::GridRows rows{ui::GridRow({"1", "A"}), ui::GridRow({"2", "B"}), ui::GridRow({"3", "A"})};
    ui::GridRows copy = rows;
    rows.set(1, ui::GridRow({"2", "C", "1 000.00"}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"2", "C", "1 000.00"}));
    EXPECT_EQ(copy[1].cells, (std::vector<std::string>{"2", "B"}));
    // Rows 0 and 2 have "A" in their second cell, so only the replaced row 1 ("C") remains.
    rows.keepIf([](const ui::GridRow& row) { return row.cell(1) != "A"; });
    EXPECT_EQ(rows, (ui::GridRows{ui::GridRow({"2", "C", "1 000.00"})}));
    // The copy still holds its three original rows, so appending the one kept row makes four.
    copy.append(rows);
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy.back().cells, (std::vector<std::string>{"2", "C", "1 000.00"}));
    // Index 4 equals the size, so at throws.
    EXPECT_THROW(copy.at(4), std::out_of_range);
    copy.clear();
    EXPECT_TRUE(copy.empty());
}

} // namespace

namespace {

// Past the sample a column of new texts is kept inline and a column of repeated ones stays shared:
// either way every row comes back whole.
TEST(GridRows, ColumnsOfNewAndRepeatedTextsBothComeBack) {
    ui::GridRows rows;
    // 10000 rows whose first cell is always new and whose second cell alternates between two
    // texts.
    for (int i = 0; i < 10000; ++i)
        rows.push_back(ui::GridRow({"SOUS-TOTAL FOLIO " + std::to_string(i), i % 2 ? "VTE" : "ACH", "x"}));
    // Texts of a column of new texts, ending in a number or not, each back as it went in.
    const std::vector<std::string> numbered = {"SOLDE FOLIO 0",
                                               "SOLDE FOLIO 00",
                                               "SOLDE FOLIO 007",
                                               "F0",
                                               "A-5",
                                               "x 1234567890123456789",
                                               "x 123456789012345678",
                                               "12ab",
                                               "é9",
                                               std::string(201, 'p') + "1"};
    // New texts, some ending in digits, some with leading zeros or very long, are added to the
    // column of new texts after it is already large.
    for (const std::string& text : numbered)
        rows.push_back(ui::GridRow({text, "VTE", "x"}));
    for (std::size_t i = 0; i < numbered.size(); ++i)
        EXPECT_EQ(rows[10000 + i].cells, (std::vector<std::string>{numbered[i], "VTE", "x"}));
    EXPECT_EQ(rows.cell(10001, 1), "VTE");
    // Probes the first row, rows on either side of 4096 and the last row.
    for (int i : {0, 4095, 4096, 4097, 9999})
        EXPECT_EQ(
            rows[std::size_t(i)].cells,
            (std::vector<std::string>{"SOUS-TOTAL FOLIO " + std::to_string(i), i % 2 ? "VTE" : "ACH", "x"}));
}

} // namespace
