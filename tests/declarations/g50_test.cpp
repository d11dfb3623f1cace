// The G50 computed from one month of books: each box from the lines as the settings say.
#include "declarations/g50_ops.h"

#include "store/amounts.h"
#include "store/bank_books.h"
#include "store/declarations.h"
#include "store/exercise.h"
#include "year_generator.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace declarations;
using testing_support::ProgramFolder;
using testing_support::ScriptedDialogs;

namespace {

// One journal line to write: its account and its debit and credit in hundredths (9500 shows as
// 95.00 in the folio question below), a side left at zero carrying nothing.
struct Posting {
    std::string account;
    long long debit = 0, credit = 0;
};

// A fresh exercise for each case, holding its folder, its database, the settings the G50 is
// computed with and the counter that numbers the folios written into it.
struct Books {
    ProgramFolder folder;
    store::Db db;
    // The defaults, with the constructor's two additions; a case may change them further before
    // calling november().
    G50Settings settings = defaultSettings();
    // entry() raises this before writing, so the first folio of a case is 1 and the second 2, the
    // numbers the cases expect in their folio lists.
    int folio = 0;

    Books() {
        // The exercise's databases must be open before any of the writes below.
        folder.openExercise(db);
        // Fixtures written straight into the files: this test reads the books, not their trail.
        for (int conn : {store::kTables, store::kEntries, store::kSheet})
            db.update(conn, "pragma synchronous=OFF");
        // The journals and sub-accounts go in as one transaction on the tables connection,
        // committed before any line is posted.
        db.update(store::kTables, "begin");
        testing_support::addJournal(db, "VT", "VENTES");
        testing_support::addJournal(db, "OD", "OPERATIONS DIVERSES");
        // Every account the cases post to; a case needing another, such as 445670, adds it itself.
        for (const char* account : {"411001", "411002", "401001", "404001", "512000", "601000", "215000",
                                    "700000", "701000", "706000", "706500", "445620", "445660", "445710",
                                    "445719", "445870", "445110", "442000", "447000"})
            testing_support::addSubAccount(db, account, std::string("COMPTE ") + account);
        db.update(store::kTables, "commit");
        // A 9 % collected account and an exempt (exported) revenue account beside the defaults.
        settings.vat.push_back({"445719", VatKind::Collected, 900});
        // 706500 falls under this prefix, and the exempt-sales case shows its credit declared in
        // E3B28.X rather than as a taxed base.
        settings.revenue.push_back({"7065", "E3B28", "E3B12", true});
    }
    // One folio of the postings on `date`; returns its number.
    int entry(const std::string& date, const std::vector<Posting>& postings) {
        ++folio;
        int line = 0;
        for (const Posting& p : postings)
            testing_support::addLine(db, folio, date, "VT", "F" + std::to_string(folio), ++line, p.account,
                                     "LIBELLE", p.debit, p.credit);
        return folio;
    }
    // Writes one lettering row for a folio's line on an account; two lines given the same code are
    // lettered together, partially and dated at the end of November.
    void letter(int folio, int line, const std::string& account, const std::string& code) {
        ASSERT_TRUE(db.update(store::kEntries,
                              "insert into flettrage (folio, ligne, numcpte, code, partiel, datelettrage)"
                              " values (?,?,?,?,1,'30/11/2020')",
                              {std::to_string(folio), std::to_string(line), account, code}));
    }
    // Every case of this file declares November 2020.
    G50 november() { return computeG50(db, settings, 2020, 11); }
};

// One case: the books it writes, the non-zero figures it expects by code, and the folio lists the
// G50 must name, empty unless given.
struct Case {
    const char* name;
    std::function<void(Books&)> books;
    std::map<std::string, long long> boxes; // every other figure is zero
    std::vector<std::int64_t> gapFolios = {}, untaxedFolios = {}, pendingOnInvoiceBox = {};
};

} // namespace

// Only non-zero figures are compared, so a case fails on any box it does not list as well as on a
// wrong amount.
TEST(G50, OneMonthOfBooksGivesTheBoxes) {
    const Case cases[] = {
        {"sale at 19 %",
         [](Books& b) {
             // 19 % of a 100000 base is the 19000 credited to 445710; with nothing to deduct, A, C
             // and E3B00 all equal that VAT.
             b.entry("05/11/2020", {{"411001", 119000}, {"700000", 0, 100000}, {"445710", 0, 19000}});
         },
         {{"E3B22.I", 100000}, {"E3B22.D", 19000}, {"A", 19000}, {"C", 19000}, {"E3B00", 19000}}},
        {"sale at 9 %",
         [](Books& b) {
             // The 9 % account: 9000 on a 100000 base goes to the E3B11 boxes.
             b.entry("05/11/2020", {{"411001", 109000}, {"701000", 0, 100000}, {"445719", 0, 9000}});
         },
         {{"E3B11.I", 100000}, {"E3B11.D", 9000}, {"A", 9000}, {"C", 9000}, {"E3B00", 9000}}},
        {"both rates on one invoice share its base by the VAT of each",
         [](Books& b) {
             // The 200000 base is shared by each VAT's rate: 19000 at 19 % is 100000 and 9000 at 9
             // % is 100000, adding up to the invoice's base.
             b.entry("05/11/2020",
                     {{"411001", 237000}, {"700000", 0, 200000}, {"445710", 0, 19000}, {"445719", 0, 9000}});
         },
         {{"E3B22.I", 100000},
          {"E3B22.D", 19000},
          {"E3B11.I", 100000},
          {"E3B11.D", 9000},
          {"A", 28000},
          {"C", 28000},
          {"E3B00", 28000}}},
        {"an invoice at both rates whose VAT shows each line's rate: each line in its box",
         [](Books& b) {
             // 9000 is 9 % of 100000 and 9500 is 19 % of 50000, so each base line is paired with
             // the VAT line whose rate it matches.
             b.entry("05/11/2020", {{"411001", 168500},
                                    {"701000", 0, 100000},
                                    {"700000", 0, 50000},
                                    {"445719", 0, 9000},
                                    {"445710", 0, 9500}});
         },
         {{"E3B11.I", 100000},
          {"E3B11.D", 9000},
          {"E3B22.I", 50000},
          {"E3B22.D", 9500},
          {"A", 18500},
          {"C", 18500},
          {"E3B00", 18500}}},
        {"exempt sales are declared exempt; a sale without VAT on another account is named, not declared",
         [](Books& b) {
             // Folio 1, an exempt sale: its 50000 goes to E3B28.X with no VAT.
             b.entry("06/11/2020", {{"411001", 50000}, {"706500", 0, 50000}});
             // Folio 2 credits a taxed revenue account with no VAT line: no box takes it, and its
             // number is expected in untaxedFolios.
             b.entry("07/11/2020", {{"411001", 30000}, {"700000", 0, 30000}});
         },
         {{"E3B28.X", 50000}},
         {},
         {2}},
        {"VAT that is not base × rate is in the gap, with its folio",
         [](Books& b) {
             // Folio 1 is exact: 19 % of 100000 is 19000.
             b.entry("05/11/2020", {{"411001", 119000}, {"700000", 0, 100000}, {"445710", 0, 19000}});
             // 19 % of 100000 is 19000 but 20000 is posted: the 1000 over goes to ECART and folio
             // 2 to gapFolios, while E3B22.D keeps 2 × 19000 and A counts the gap, 39000.
             b.entry("08/11/2020", {{"411001", 120000}, {"700000", 0, 100000}, {"445710", 0, 20000}});
         },
         {{"E3B22.I", 200000},
          {"E3B22.D", 38000},
          {"ECART", 1000},
          {"A", 39000},
          {"C", 39000},
          {"E3B00", 39000}},
         {2}},
        {"goods and a fixed asset bought: deductions and a credit to carry",
         [](Books& b) {
             // VAT on goods, 19000, is deducted in E3B92.
             b.entry("10/11/2020", {{"601000", 100000}, {"445660", 19000}, {"401001", 0, 119000}});
             // VAT on a fixed asset, 38000, in E3B93; with nothing collected, B's 57000 is all
             // carried in E3B99.
             b.entry("12/11/2020", {{"215000", 200000}, {"445620", 38000}, {"404001", 0, 238000}});
         },
         {{"E3B92", 19000}, {"E3B93", 38000}, {"B", 57000}, {"E3B99", 57000}}},
        {"last month's credit from the credit account's balance when the month begins",
         [](Books& b) {
             // The credit account's 30000 and October's 5000 debit make 35000 at the start of
             // November, taken as E3B91.
             testing_support::addSubAccount(b.db, "445670", "CREDIT DE TVA", 30000, 0);
             b.entry("20/10/2020", {{"445670", 5000}, {"512000", 0, 5000}});
             // C is 19000 against B's 35000, so 16000 is carried in E3B99 and nothing is due in
             // E3B00.
             b.entry("05/11/2020", {{"411001", 119000}, {"700000", 0, 100000}, {"445710", 0, 19000}});
         },
         {{"E3B22.I", 100000},
          {"E3B22.D", 19000},
          {"A", 19000},
          {"E3B91", 35000},
          {"B", 35000},
          {"C", 19000},
          {"E3B99", 16000}}},
        {"last month's credit as filed, whatever the account says",
         [](Books& b) {
             testing_support::addSubAccount(b.db, "445670", "CREDIT DE TVA", 30000, 0);
             // October's filed E3B99 of 12345 becomes November's E3B91, although the account shows
             // 30000.
             ASSERT_TRUE(store::saveMonthlyBoxes(b.db, 2020, 10, store::kFiledBoxes,
                                                 {{"DATE", "15/11/2020"}, {"E3B99", "12345"}},
                                                 store::trail_op::kG50Filed));
         },
         {{"E3B91", 12345}, {"B", 12345}, {"E3B99", 12345}}},
        {"typed regularisations",
         [](Books& b) {
             b.entry("05/11/2020", {{"411001", 119000}, {"700000", 0, 100000}, {"445710", 0, 19000}});
             // Typed E3B95 adds 5000 to B and typed E3B97 adds 2000 to C: C is 21000 and E3B00 is
             // 21000 − 5000 = 16000.
             ASSERT_TRUE(store::saveMonthlyBoxes(b.db, 2020, 11, store::kTypedBoxes,
                                                 {{"E3B95", "5000"}, {"E3B97", "2000"}},
                                                 store::trail_op::kG50Typed));
         },
         {{"E3B22.I", 100000},
          {"E3B22.D", 19000},
          {"A", 19000},
          {"E3B95", 5000},
          {"B", 5000},
          {"E3B97", 2000},
          {"C", 21000},
          {"E3B00", 16000}}},
        {"services on collection: half an October invoice paid in November",
         [](Books& b) {
             // VAT on collection, posted to 445870 in October, so it is not November's duty by the
             // invoice alone.
             const int invoice =
                 b.entry("20/10/2020", {{"411002", 119000}, {"706000", 0, 100000}, {"445870", 0, 19000}});
             // Half of the 119000 invoice paid in November: 59500, hence E3B28.I 50000 and E3B28.D
             // 9500.
             const int receipt = b.entry("12/11/2020", {{"512000", 59500}, {"411002", 0, 59500}});
             b.letter(invoice, 1, "411002", "aa");
             b.letter(receipt, 2, "411002", "aa");
         },
         {{"E3B28.I", 50000}, {"E3B28.D", 9500}, {"A", 9500}, {"C", 9500}, {"E3B00", 9500}}},
        {"pending VAT on a box due on the invoice is named, and waits for its payment",
         [](Books& b) {
             // VAT on 445870 with no payment declares nothing; folio 1 is named in
             // pendingOnInvoiceBox.
             b.entry("05/11/2020", {{"411001", 119000}, {"700000", 0, 100000}, {"445870", 0, 19000}});
         },
         {},
         {},
         {},
         {1}},
        {"a month without anything to declare",
         [](Books& b) {
             // A receipt alone moves no revenue or VAT account, so the month is nil.
             b.entry("05/11/2020", {{"512000", 10000}, {"411001", 0, 10000}});
         },
         {}},
        {"withholdings and stamp duty by their accounts' credits",
         [](Books& b) {
             // The 1500 credited to 442000 goes to IRG and the 100 on 447000 to TIMBRE; with them
             // the month is not nil.
             b.entry("30/11/2020",
                     {{"601000", 10000}, {"442000", 0, 1500}, {"447000", 0, 100}, {"512000", 0, 8400}});
         },
         {{"IRG", 1500}, {"TIMBRE", 100}}},
        {"another month's lines are not this month's",
         [](Books& b) {
             // 1 December lies outside November, so every figure stays zero.
             b.entry("01/12/2020", {{"411001", 119000}, {"700000", 0, 100000}, {"445710", 0, 19000}});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Books for each case, so no case sees another's lines.
        Books books;
        c.books(books);
        const G50 g = books.november();
        std::map<std::string, long long> nonZero;
        for (const auto& [code, v] : g.figures())
            if (v) nonZero[code] = v;
        EXPECT_EQ(nonZero, c.boxes);
        EXPECT_EQ(g.gapFolios, c.gapFolios);
        EXPECT_EQ(g.untaxedFolios, c.untaxedFolios);
        EXPECT_EQ(g.pendingOnInvoiceBox, c.pendingOnInvoiceBox);
        // nil() holds exactly when no figure is non-zero.
        EXPECT_EQ(g.nil(), c.boxes.empty());
        // One row reads NÉANT on a nil month and none on any other.
        const ui::GridRows rows = g50Rows(g, std::nullopt);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [](const ui::GridRow& r) { return r.cell(1) == "NÉANT"; }),
                  c.boxes.empty() ? 1 : 0);
    }
}

// The month's paid share of the pending VAT waits to be moved; once moved, the G50 keeps its figures and
// its duties are the collected account's credits.
TEST(G50, OnCollectionTheProposedFolioMovesThePaidVat) {
    Books b;
    const int invoice =
        b.entry("20/10/2020", {{"411002", 119000}, {"706000", 0, 100000}, {"445870", 0, 19000}});
    const int receipt = b.entry("12/11/2020", {{"512000", 59500}, {"411002", 0, 59500}});
    b.letter(invoice, 1, "411002", "aa");
    b.letter(receipt, 2, "411002", "aa");
    const G50 before = b.november();
    std::string refusal;
    // The paid 9500 is proposed as a debit of 445870 and a credit of 445710; the refusal text is
    // printed if no lines come back.
    const auto lines = collectionFolio(b.db, b.settings, before, refusal);
    EXPECT_EQ(lines, (std::vector<ProposedLine>{{"445870", 9500, 0}, {"445710", 0, 9500}})) << refusal;
    // Before the move, the 9500 still sits on 445870, so the credits of the collected account
    // differ from the duties.
    EXPECT_NE(before.collectedCredits, before.duties);

    ScriptedDialogs dialogs;
    dialogs.answerYesNo(false);
    // Declining the question records nothing and returns no folio; the count below checks that
    // folio 3, the next one, was not written.
    EXPECT_EQ(recordProposedFolio(b.db, dialogs, "2020", before, "TVA ENCAISSEE 11/2020", lines),
              std::nullopt);
    EXPECT_EQ(b.db.scalar(store::kEntries, "select count(*) from fimp where folio=3"), 0);
    dialogs.answerYesNo(true);
    // Accepted, the lines are written as folio 3, and the question shows the folio, its label, the
    // month's last day, the OD journal and each amount in units.
    EXPECT_EQ(recordProposedFolio(b.db, dialogs, "2020", before, "TVA ENCAISSEE 11/2020", lines), 3);
    EXPECT_EQ(dialogs.questions.back().text,
              "Passer le folio 3 « TVA ENCAISSEE 11/2020 » du 30/11/2020 (journal OD) ?"
              "\n    445870 débit 95.00\n    445710 crédit 95.00");

    const G50 after = b.november();
    // Moving the VAT changes no box, empties transferDue and lines the account's credits up with
    // the duties; a second proposal is then refused with its message.
    EXPECT_EQ(after.figures(), before.figures());
    EXPECT_TRUE(after.transferDue.empty());
    EXPECT_EQ(after.collectedCredits, after.duties);
    EXPECT_EQ(collectionFolio(b.db, b.settings, after, refusal), std::vector<ProposedLine>{});
    EXPECT_EQ(refusal, "Aucune TVA de facture encaissée à virer pour 11/2020.");
}

// Over a generated year, month by month: the duties are the collected account's credits and the
// deductions the deductible account's debits, whatever the shares and roundings of each folio.
TEST(G50, DutiesAndDeductionsAreTheVatAccountsMovements) {
    for (std::uint64_t seed : {3, 8}) {
        // Two seeds of a generated year, kept to 80 sub-accounts and 600 folios.
        yeargen::Profile profile = yeargen::largeProfile(seed, 2020);
        profile.subAccounts = 80;
        profile.folios = 600;
        ProgramFolder folder;
        const auto session = folder.session();
        std::string error;
        ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(profile), folder.path() / "Data",
                                           session.exercisePath(), error))
            << error;
        store::Db db;
        ASSERT_TRUE(store::openExerciseDatabases(db, session, error)) << error;
        G50Settings settings = defaultSettings();
        // Only two VAT accounts: collected under 4457 at 19 % and deductible under 4456.
        settings.vat = {{"4457", VatKind::Collected, 1900}, {"4456", VatKind::GoodsServices, 0}};
        for (int month = 1; month <= 12; ++month) {
            SCOPED_TRACE(month);
            const G50 g = computeG50(db, settings, 2020, month);
            // Bounds of the month as datenum values, the last day from daysInMonth so that
            // February 2020 ends on the 29th.
            const std::string start = std::to_string(store::datenum({2020, month, 1}));
            const std::string end =
                std::to_string(store::datenum({2020, month, store::daysInMonth(2020, month)}));
            // between is inclusive, so lines dated on either bound count.
            EXPECT_EQ(g.duties,
                      db.scalar(store::kEntries,
                                "select coalesce(sum(credit),0) from fimp where numcpte like '4457%'"
                                " and datenum between ? and ?",
                                {start, end}));
            EXPECT_EQ(g.e3b92, db.scalar(store::kEntries,
                                         "select coalesce(sum(debit),0) from fimp where numcpte like '4456%'"
                                         " and datenum between ? and ?",
                                         {start, end}));
            // Each month must have duties, or the equalities above would hold on empty months.
            EXPECT_GT(g.duties, 0);
            long long boxes = 0;
            for (const TurnoverFigures& f : g.turnover)
                boxes += f.duties;
            // The duties shared out to the turnover boxes, plus the gap, are all the duties.
            EXPECT_EQ(boxes + g.dutyGap, g.duties);
        }
    }
}

// A receipt matched with a bank statement line pays the client's invoices whose VAT is due on collection,
// oldest first, when it is not lettered; lettered, it pays what it is lettered with, and only once.
TEST(G50, BankMatchedReceiptsPayTheVatDueOnCollectionOnce) {
    // matched and lettered say how the November receipt is tied to the October invoice;
    // earlierInvoice adds a September invoice; due and taxable are the expected E3B28.D and
    // E3B28.I.
    struct Case {
        const char* name;
        bool matched, lettered, earlierInvoice;
        long long due, taxable;
        bool letteredWithEarlier = false;
    };
    const Case cases[] = {
        {"neither lettered nor matched: nothing is paid", false, false, false, 0, 0},
        {"matched with the bank", true, false, false, 9500, 50000},
        {"lettered", false, true, false, 9500, 50000},
        {"lettered and matched: counted once", true, true, false, 9500, 50000},
        {"lettered with a September invoice and matched: pays that one only", true, false, true, 9500, 50000,
         true},
        {"an October receipt paid the September invoice: November's pays half of October's", true, false,
         true, 9500, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books b;
        // The bank tables must exist before match() writes into frappro.
        ASSERT_TRUE(store::ensureBankTables(b.db));
        int rligne = 0;
        auto match = [&](int folio) {
            ASSERT_TRUE(
                b.db.update(store::kEntries,
                            "insert into frappro (code, folio, ligne, releve, rligne, daterappro)"
                            " values (?,?,1,1,?,'30/11/2020')",
                            {std::to_string(folio), std::to_string(folio), std::to_string(++rligne)}));
        };
        int earlier = 0;
        if (c.letteredWithEarlier) {
            // A September invoice of exactly 59500 (50000 + 9500), lettered with the receipt below
            // under ab, so the receipt pays it and not October's.
            earlier = b.entry("10/09/2020", {{"411002", 59500}, {"706000", 0, 50000}, {"445870", 0, 9500}});
        } else if (c.earlierInvoice) {
            // September's invoice, paid in full by a matched October receipt, so oldest first
            // leaves October's invoice for November's 59500: half of it, 50000 and 9500.
            b.entry("10/09/2020", {{"411002", 23800}, {"706000", 0, 20000}, {"445870", 0, 3800}});
            match(b.entry("15/10/2020", {{"512000", 23800}, {"411002", 0, 23800}}));
        }
        const int invoice =
            b.entry("20/10/2020", {{"411002", 119000}, {"706000", 0, 100000}, {"445870", 0, 19000}});
        const int receipt = b.entry("12/11/2020", {{"512000", 59500}, {"411002", 0, 59500}});
        if (c.letteredWithEarlier) {
            b.letter(earlier, 1, "411002", "ab");
            b.letter(receipt, 2, "411002", "ab");
        }
        if (c.lettered) {
            b.letter(invoice, 1, "411002", "aa");
            b.letter(receipt, 2, "411002", "aa");
        }
        if (c.matched) match(receipt);
        const G50 g = b.november();
        long long due = 0;
        // The amounts waiting to be moved, summed over their keys.
        for (const auto& [key, v] : g.transferDue)
            due += v;
        EXPECT_EQ(due, c.due);
        EXPECT_EQ(g.value("E3B28.I"), c.taxable);
        EXPECT_EQ(g.value("E3B28.D"), c.due);
    }
}
