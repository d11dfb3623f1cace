// The generated years must be sound accounting data: every folio and the opening balances balance,
// the databases match the year, and a seed always gives the same bytes.
#include "year_generator.h"

#include "store/amounts.h"
#include "store/db.h"
#include "store/exercise.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Starts from the large profile for 2020 with the given seed and cuts it to 60 sub-accounts and
// 400 folios, so generation stays quick. The tests below rely on exactly these counts: 60
// accounts, 400 folios and 60 rows in fpcd.
yeargen::Profile tinyLargeYear(std::uint64_t seed) {
    yeargen::Profile p = yeargen::largeProfile(seed, 2020);
    p.subAccounts = 60;
    p.folios = 400;
    return p;
}

// Reads the whole file in binary mode, so the same-seed comparison is byte for byte and line
// endings are not translated.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// VX_TEMPLATE_ROOT comes from the build; its Data folder is the template that writeExercise copies
// the year into.
fs::path templateData() {
    return fs::path(VX_TEMPLATE_ROOT) / "Data";
}

// Checks every invariant of a generated year that does not depend on its size.
void expectSoundYear(const yeargen::Year& year, const store::Date& lastDay) {
    // Opening sides are summed in centimes over all accounts. They must be equal and the debit
    // side above zero, so an empty opening cannot pass as balanced.
    std::int64_t openingDebit = 0, openingCredit = 0;
    std::set<std::string> numbers;
    for (const auto& a : year.accounts) {
        // Account numbers are six characters and start with a digit from 1 to 7.
        EXPECT_EQ(a.number.size(), 6u) << a.number;
        EXPECT_GE(a.number[0], '1') << a.number;
        EXPECT_LE(a.number[0], '7') << a.number;
        // std::set::insert returns false for a number already seen, which flags a duplicate
        // account.
        EXPECT_TRUE(numbers.insert(a.number).second) << "twice: " << a.number;
        // An account carries its opening balance on one side at most.
        EXPECT_TRUE(a.openingDebit == 0 || a.openingCredit == 0) << a.number;
        openingDebit += a.openingDebit;
        openingCredit += a.openingCredit;
    }
    EXPECT_GT(openingDebit, 0);
    EXPECT_EQ(openingDebit, openingCredit);

    std::set<std::string> journals;
    for (const auto& j : year.journals)
        journals.insert(j.code);
    // Starting from 1 January means the first folio may fall on that day. Each later date must be
    // no earlier than the previous one and no later than lastDay.
    store::Date previous{year.year, 1, 1};
    int number = 0;
    for (const auto& f : year.folios) {
        // Folios must be numbered 1, 2, 3 and so on with no gap, in the order they are stored.
        EXPECT_EQ(f.number, ++number);
        EXPECT_GE(f.lines.size(), 2u) << "folio " << f.number;
        EXPECT_LE(f.lines.size(), 4u) << "folio " << f.number;
        EXPECT_TRUE(journals.count(f.journal)) << f.journal;
        EXPECT_LE(previous, f.date) << "folio " << f.number;
        EXPECT_LE(f.date, lastDay) << "folio " << f.number;
        previous = f.date;
        std::int64_t balance = 0;
        for (const auto& l : f.lines) {
            // Each line has exactly one positive side; a line with both sides zero fails.
            EXPECT_TRUE((l.debit > 0 && l.credit == 0) || (l.credit > 0 && l.debit == 0))
                << "folio " << f.number;
            balance += l.debit - l.credit;
        }
        EXPECT_EQ(balance, 0) << "folio " << f.number;
    }
}

TEST(YearGenerator, LargeProfileIsSoundAtAnySize) {
    const auto profile = tinyLargeYear(7);
    const auto year = yeargen::generateYear(profile);
    EXPECT_EQ(year.accounts.size(), 60u);
    EXPECT_EQ(year.folios.size(), 400u);
    // Eight journals, the same eight codes checked in fjl in the next test.
    EXPECT_EQ(year.journals.size(), 8u);
    expectSoundYear(year, {2020, 12, 31});
    // Centimes are used, not only whole amounts.
    bool centimes = false;
    // Any line whose amount is not a whole unit sets the flag. For example, 123450 centimes gives
    // 123450 % 100 = 50, while 120000 gives 0.
    for (const auto& f : year.folios)
        for (const auto& l : f.lines)
            centimes = centimes || (l.debit + l.credit) % 100 != 0;
    EXPECT_TRUE(centimes);
    // The full profile always gives 2000 accounts; its folios are cut to 10 so the check stays
    // fast.
    auto full = yeargen::largeProfile(1, 2020);
    full.folios = 10;
    EXPECT_EQ(yeargen::generateYear(full).accounts.size(), 2000u);
}

TEST(YearGenerator, WrittenExerciseHoldsTheYearAndSameSeedGivesSameBytes) {
    testing_support::ProgramFolder folder;
    const auto year = yeargen::generateYear(tinyLargeYear(3));
    std::string error;
    // Dossiers 1 and 2 get the same seed, 3, and dossier 3 gets seed 4; all three are written for
    // 2020.
    const fs::path first = folder.path() / "Dossier 1" / "2020";
    const fs::path again = folder.path() / "Dossier 2" / "2020";
    const fs::path other = folder.path() / "Dossier 3" / "2020";
    ASSERT_TRUE(yeargen::writeExercise(year, templateData(), first, error)) << error;
    ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(tinyLargeYear(3)), templateData(), again, error))
        << error;
    ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(tinyLargeYear(4)), templateData(), other, error))
        << error;
    // Writing into an exercise folder that already exists must fail rather than overwrite it.
    EXPECT_FALSE(yeargen::writeExercise(year, templateData(), first, error)) << "an existing folder is kept";

    // Every exercise file must match for the same seed. A different seed must at least change
    // imp.db.
    for (const char* file : store::kExerciseFiles)
        EXPECT_EQ(fileBytes(first / file), fileBytes(again / file)) << file;
    EXPECT_NE(fileBytes(first / "imp.db"), fileBytes(other / "imp.db"));

    store::Db db;
    std::string message;
    // Reopens dossier 1's year through the store, so the checks read what writeExercise wrote for
    // `year`.
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session("1", "2020"), message)) << message;
    std::size_t lines = 0;
    for (const auto& f : year.folios)
        lines += f.lines.size();
    // One fimp row per folio line, so the row count equals the sum of line counts.
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp"), std::int64_t(lines));
    EXPECT_EQ(db.scalar(store::kEntries, "select count(distinct folio) from fimp"), 400);
    // The subquery keeps each folio whose debit and credit sums differ; the count must be zero.
    EXPECT_EQ(
        db.scalar(
            store::kEntries,
            "select count(*) from (select folio from fimp group by folio having sum(debit)<>sum(credit))"),
        0);
    // Stored as the program stores them: integer folio, amounts and datenum, dd/mm/yyyy text dates.
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp where typeof(folio)<>'integer' or "
                                         "typeof(debit)<>'integer' or typeof(datenum)<>'integer'"),
              0);
    // Folio 1's text date, once converted by dateToDatenum, must equal the datenum stored beside
    // it.
    db.query(store::kEntries, "select datefolio, datenum from fimp where folio=1");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(store::dateToDatenum(db.text(store::kEntries, 0)), db.integer(store::kEntries, 1));
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd"), 60);
    // Opening debit minus opening credit over all fpcd rows must cancel.
    EXPECT_EQ(db.scalar(store::kTables, "select sum(SoldeouvD)-sum(SoldeOuvC) from fpcd"), 0);
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fjl where codejl in "
                                        "('ACH','VTE','BQ','BQ2','CAI','OD','PAIE','IMMO')"),
              8);
}

TEST(YearGenerator, PlainTextJournalBalancesAndLedgerReadsIt) {
    testing_support::ProgramFolder folder;
    const auto year = yeargen::generateYear(tinyLargeYear(5));
    const fs::path file = folder.path() / "year.ledger";
    std::string error;
    ASSERT_TRUE(yeargen::writeLedgerJournal(year, file, error)) << error;

    // Every transaction sums to zero; one per folio plus the opening balances.
    std::ifstream in(file);
    std::string line;
    int transactions = 0;
    std::int64_t balance = 0;
    bool open = false;
    // Blank or ';' lines close the open transaction and check its sum. An unindented line starts a
    // new transaction. An indented line is a posting whose amount follows the first double space
    // found from column 4.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') {
            if (open) {
                EXPECT_EQ(balance, 0) << "transaction " << transactions;
            }
            open = false;
            continue;
        }
        if (line[0] != ' ') {
            ++transactions;
            open = true;
            balance = 0;
            continue;
        }
        const auto gap = line.find("  ", 4);
        ASSERT_NE(gap, std::string::npos) << line;
        const std::string amount = line.substr(gap + 2);
        const auto point = amount.find('.');
        // The amount must end in exactly two decimals. For "-0.05", point is 2 = 5 - 3; the digits
        // before the point give 0, the sign is taken apart so it is not lost, centimes are 0 * 100
        // + 5 = 5, and the balance drops by 5.
        ASSERT_EQ(point, amount.size() - 3) << line;
        const bool negative = amount[0] == '-';
        const std::int64_t units = std::stoll(amount.substr(negative ? 1 : 0, point - (negative ? 1 : 0)));
        const std::int64_t centimes = units * 100 + std::stoll(amount.substr(point + 1));
        balance += negative ? -centimes : centimes;
    }
    // One transaction per folio, plus one for the opening balances.
    EXPECT_EQ(transactions, int(year.folios.size()) + 1);

    // The check through ledger runs only when the ledger command is found by the shell.
    if (std::system("command -v ledger >/dev/null 2>&1") != 0) GTEST_SKIP() << "ledger is not installed";
    // The path is single-quoted for the shell; stderr is merged so any ledger error shows in the
    // failure message.
    const std::string command = "ledger -f '" + file.string() + "' bal 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output, last;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::istringstream lines(output);
    // The last non-empty line of ledger's balance report is its total, which must be zero once
    // trimmed.
    while (std::getline(lines, line))
        if (!line.empty()) last = line;
    EXPECT_EQ(store::trim(last), "0") << output;
}

TEST(YearGenerator, PlainAmounts) {
    // Amounts carry two decimals, a leading '-' when negative, and no thousands separator;
    // 123456789012 centimes give "1234567890.12".
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0.00"},     {5, "0.05"},
                                                          {-5, "-0.05"},   {123450, "1234.50"},
                                                          {-100, "-1.00"}, {123456789012, "1234567890.12"}};
    for (const auto& [centimes, text] : cases)
        EXPECT_EQ(yeargen::plainAmount(centimes), text) << centimes;
}

} // namespace
