// The demo company a newcomer explores: a small balanced year with a profit and a positive equity,
// written over the real template, the same bytes for the same seed and day.
#include "demo_years.h"
#include "year_generator.h"

#include "declarations/g50_ops.h"
#include "declarations/liasse_ops.h"

#include "exporter/export_command.h"
#include "reports/trial_balance_ops.h"
#include "statements/statement_ops.h"
#include "store/amounts.h"
#include "store/dates.h"
#include "store/db.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct DemoFigures {
    std::int64_t folios, unbalancedFolios, accounts, unknownAccounts, outsideChart, newDebit, newCredit;
    std::int64_t income, expenses, equity, firstDatenum, lastDatenum;
};

// The demo company of 15/06/2020 written into `folder` as Dossier 999/2020.
void writeDemo(const testing_support::ProgramFolder& folder, const std::string& dossier = "Dossier 999") {
    std::string error;
    ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(yeargen::demoProfile(999, {2020, 6, 15})),
                                       folder.path() / "Data", folder.path() / dossier / "2020", error))
        << error;
}

DemoFigures figuresOf(store::Db& db) {
    DemoFigures f{};
    f.folios = db.scalar(store::kEntries, "select count(distinct folio) from fimp");
    f.unbalancedFolios = db.scalar(
        store::kEntries,
        "select count(*) from (select folio from fimp group by folio having sum(debit)<>sum(credit))");
    f.accounts = db.scalar(store::kTables, "select count(*) from fpcd");
    // Each sub-account falls under an account of the general chart.
    f.outsideChart =
        db.scalar(store::kTables, "select count(*) from fpcd d where not exists (select 1 from fpcg g "
                                  "where length(g.numcpte)>=2 and d.numcpte like g.numcpte || '%')");
    f.firstDatenum = db.scalar(store::kEntries, "select min(datenum) from fimp");
    f.lastDatenum = db.scalar(store::kEntries, "select max(datenum) from fimp");
    // New balance of each sub-account (opening plus the year's lines), split as the trial balance does.
    db.query(store::kTables, "select numcpte, SoldeouvD-SoldeOuvC from fpcd");
    while (db.next(store::kTables)) {
        const std::string number = db.text(store::kTables, 0);
        const std::int64_t net =
            db.integer(store::kTables, 1) +
            db.scalar(store::kEntries, "select sum(debit-credit) from fimp where numcpte=?", {number});
        (net >= 0 ? f.newDebit : f.newCredit) += net >= 0 ? net : -net;
        if (number[0] == '7') f.income -= net;
        if (number[0] == '6') f.expenses += net;
        if (number.rfind("10", 0) == 0) f.equity -= net;
    }
    f.equity += f.income - f.expenses;
    f.unknownAccounts = db.scalar(store::kEntries, "select count(distinct numcpte) from fimp");
    db.query(store::kEntries, "select distinct numcpte from fimp");
    while (db.next(store::kEntries))
        if (db.scalar(store::kTables, "select count(*) from fpcd where numcpte=?",
                      {db.text(store::kEntries, 0)}) == 1)
            --f.unknownAccounts;
    return f;
}

TEST(DemoCompany, BalancedProfitableYearUpToToday) {
    const store::Date days[] = {{2020, 6, 15}, {2025, 12, 31}, {2024, 1, 3}, {2024, 2, 29}, {2026, 12, 12}};
    for (const store::Date& today : days) {
        SCOPED_TRACE(store::formatDate(today));
        testing_support::ProgramFolder folder(testing_support::ProgramFolder::Tables::Shipped);
        const std::string year = std::to_string(today.year);
        std::string error;
        ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(yeargen::demoProfile(999, today)),
                                           folder.path() / "Data", folder.path() / "Dossier 999" / year,
                                           error))
            << error;
        store::Db db;
        ASSERT_TRUE(store::openExerciseDatabases(db, folder.session("999", year), error)) << error;
        const DemoFigures f = figuresOf(db);
        EXPECT_EQ(f.folios, 300);
        EXPECT_EQ(f.unbalancedFolios, 0);
        EXPECT_GE(f.accounts, 60);
        EXPECT_LE(f.accounts, 70);
        EXPECT_EQ(f.unknownAccounts, 0);
        EXPECT_EQ(f.outsideChart, 0);
        EXPECT_EQ(f.newDebit, f.newCredit);
        // The trial balance of the year shows every sub-account, and its debit and credit balances
        // total the same.
        store::setToday(today);
        testing_support::ScriptedDialogs dialogs;
        const auto balance = reports::showTrialBalance(
            db, dialogs, {year, "000000", "999999", "01/01/" + year, store::formatDate(today)});
        store::setToday({2020, 6, 15});
        EXPECT_TRUE(balance.shown);
        EXPECT_EQ(std::int64_t(balance.rows.size()), f.accounts);
        EXPECT_EQ(balance.totals[6], balance.totals[7]);
        EXPECT_NE(balance.totals[6], "0.00 ");
        EXPECT_NE(balance.totals[4], "0.00 ");
        EXPECT_GT(f.income, f.expenses) << "a profit";
        EXPECT_GT(f.expenses, 0);
        EXPECT_GT(f.equity, 0);
        EXPECT_EQ(f.firstDatenum, store::datenum({today.year, 1, 1}));
        EXPECT_EQ(f.lastDatenum, store::datenum(today));
        // The template's chart and journals are kept; the demo posts to the common journals only.
        EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcg"), 812);
        EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fjl"), 6);
        EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp where jl not in "
                                             "('ACH','VTE','BQ','CAI','OD')"),
                  0);
        // Every line went in through the audit trail, after its genesis, the state of its tables and its
        // identity (the year's first sign-in, right after its creation), and each typed schedule.
        EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fpiste"),
                  db.scalar(store::kEntries, "select count(*) from fimp") + 1 + 1 + 1 + 4);
        EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
    }
}

// The demo's books verify; a line changed afterwards with an SQLite shell is caught and named.
TEST(DemoCompany, VerifiesUntilALineIsChangedOutsideTheProgram) {
    testing_support::ProgramFolder folder(testing_support::ProgramFolder::Tables::Shipped);
    writeDemo(folder);
    std::string error;
    auto check = [&](std::string& out) {
        std::istringstream in("407193\n");
        std::ostringstream o, e;
        const int status =
            exporter::runExport({"--dossier", "999", "--exercice", "2020", "--rapport", "controle-integrite"},
                                folder.path(), {in, o, e, false});
        out = o.str();
        return status;
    };
    store::Db db;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session("999", "2020"), error)) << error;
    const std::int64_t records = db.scalar(store::kEntries, "select count(*) from fpiste");
    std::string out;
    EXPECT_EQ(check(out), 0);
    EXPECT_NE(out.find(store::integrityVerifiedText(records)), std::string::npos) << out;

    db.query(store::kEntries, "select ligne,numcpte,debit from fimp where folio=42 and debit>0 limit 1");
    ASSERT_TRUE(db.next(store::kEntries));
    const std::string ligne = db.text(store::kEntries, 0), account = db.text(store::kEntries, 1);
    const std::int64_t debit = db.integer(store::kEntries, 2);
    db.closeAll();
    store::Db shell;
    ASSERT_TRUE(shell.open(store::kEntries, (folder.path() / "Dossier 999" / "2020" / "imp.db").string()));
    ASSERT_TRUE(
        shell.update(store::kEntries, "update fimp set debit=debit+1 where folio=42 and ligne=?", {ligne}));
    shell.closeAll();
    EXPECT_EQ(check(out), exporter::kExitIntegrity);
    EXPECT_NE(out.find("Folio 42, ligne " + ligne + " (compte " + account +
                       ") : modifiée hors du programme (débit " + store::formatCentimes(debit + 1) +
                       " au lieu de " + store::formatCentimes(debit) + ")."),
              std::string::npos)
        << out;
}

// What a newcomer reads in the statements of the demo year: the balance sheet balances and shows the
// profit, sales are positive, the cash flow explains the change in cash, nothing is left out.
TEST(DemoCompany, StatementsBalanceAndShowTheProfit) {
    testing_support::ProgramFolder folder(testing_support::ProgramFolder::Tables::Shipped);
    writeDemo(folder);
    std::string error;
    store::Db db;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session("999", "2020"), error)) << error;
    const DemoFigures f = figuresOf(db);
    testing_support::ScriptedDialogs dialogs;
    statements::Workspace w;
    auto show = [&](int tab) {
        auto view = statements::displayStatement(tab, w, db, dialogs, "2020", "01/01/2020", "31/12/2020");
        EXPECT_TRUE(view);
        EXPECT_EQ(view->warning, "") << tab;
        return view->rows;
    };
    auto amount = [](const ui::GridRows& rows, int row, int column) {
        return store::parseCentimes(
            store::amountToCentimes(rows.at(std::size_t(row)).cell(std::size_t(column))));
    };
    const auto assets = show(0), liabilities = show(1), income = show(2), cash = show(3), equity = show(4);
    EXPECT_EQ(amount(assets, 27, 4), amount(liabilities, 23, 2));
    EXPECT_EQ(amount(liabilities, 6, 2), f.income - f.expenses);
    EXPECT_GT(amount(liabilities, 6, 2), 0);
    EXPECT_EQ(amount(liabilities, 10, 2), f.equity);
    EXPECT_EQ(amount(income, 29, 2), f.income - f.expenses);
    EXPECT_GT(amount(income, 0, 2), 0);
    EXPECT_EQ(amount(cash, 24, 2), amount(cash, 27, 2));
    EXPECT_EQ(amount(cash, 39, 2), amount(cash, 7, 2));
    EXPECT_GT(amount(cash, 26, 2), 0);
    EXPECT_EQ(amount(equity, 16, 6), f.equity);
    // What the schedules detail is there: equipment bought and a part of it sold, its depreciation and
    // an impairment, a provision, a customer impaired, and the capital increased through 456.
    const auto evolution = show(5), depreciation = show(6), impairments = show(7), provisions = show(9),
               current = show(11);
    EXPECT_GT(amount(evolution, 20, 2), 0);
    EXPECT_GT(amount(evolution, 20, 3), 0);
    EXPECT_GT(amount(depreciation, 10, 3), 0);
    EXPECT_GT(amount(depreciation, 10, 4), 0);
    EXPECT_GT(amount(impairments, 6, 3), 0);
    EXPECT_GT(amount(provisions, 9, 3), 0);
    EXPECT_GT(amount(current, 4, 4), 0);
    EXPECT_EQ(amount(cash, 17, 2), 200'000'000);
    // The typed schedules: a subsidiary, maturities that add up to the balance sheet's rows (no
    // warning), shares and the result per share, the staff costs split as the accounts 63 total them.
    const auto participations = show(8), maturities = show(10), shares = show(13), staff = show(14);
    EXPECT_EQ(participations.at(0).cell(0), "SARL TASSILI LOGISTIQUE");
    EXPECT_EQ(amount(participations, 0, 4), amount(assets, 11, 2));
    EXPECT_EQ(amount(maturities, 6, 5),
              amount(assets, 19, 2) + amount(assets, 20, 2) + amount(assets, 21, 2));
    EXPECT_GT(amount(maturities, 8, 3), 0); // the loan beyond a year
    EXPECT_NE(shares.at(7).cell(1), "");
    EXPECT_EQ(amount(staff, 1, 1) + amount(staff, 1, 2) + amount(staff, 1, 3), amount(staff, 1, 4));
    EXPECT_LT(amount(cash, 9, 2), 0);  // equipment paid from the bank
    EXPECT_GT(amount(cash, 10, 2), 0); // and sold
    // No asset is depreciated beyond its gross value: each depreciation account against its asset.
    for (const auto& [asset, depreciated] : {std::pair{"213000", "281300"}, std::pair{"215000", "281500"},
                                             std::pair{"218200", "281820"}, std::pair{"218300", "281830"}}) {
        auto balance = [&](const char* number) {
            return db.scalar(store::kTables, "select SoldeouvD-SoldeOuvC from fpcd where numcpte=?",
                             {number}) +
                   db.scalar(store::kEntries, "select ifnull(sum(debit-credit),0) from fimp where numcpte=?",
                             {number});
        };
        EXPECT_LE(-balance(depreciated), balance(asset)) << asset;
        EXPECT_GT(-balance(depreciated), 0) << asset;
    }
    for (int r : {4, 5, 6, 7})
        EXPECT_LE(amount(assets, r, 3), amount(assets, r, 2)) << r;
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(DemoCompany, SameSeedAndDayGiveIdenticalDatabases) {
    testing_support::ProgramFolder folder(testing_support::ProgramFolder::Tables::Shipped);
    for (const char* dossier : {"Dossier 1", "Dossier 2"})
        writeDemo(folder, dossier);
    for (const char* file : store::kExerciseFiles)
        EXPECT_EQ(fileBytes(folder.path() / "Dossier 1" / "2020" / file),
                  fileBytes(folder.path() / "Dossier 2" / "2020" / file))
            << file;
}

} // namespace

namespace {

// The value cells of a statement's rows `from` to `to`, columns `first` to `last`.
std::vector<std::vector<std::string>> block(const ui::GridRows& rows, std::size_t from, std::size_t to,
                                            std::size_t first, std::size_t last) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t r = from; r <= to; ++r) {
        out.emplace_back();
        for (std::size_t c = first; c <= last; ++c)
            out.back().push_back(rows.at(r).cell(c));
    }
    return out;
}

} // namespace

// The demo with a closed year: 2019 validated and closed by the program's own operations, 2020 made from
// it by the sign-in. 2020 opens on balanced openings, its N - 1 columns are 2019's N, and both years
// verify, the new year's trail chained to the closed one's.
TEST(DemoCompany, TwoYearsTheFirstClosedAndCarriedIntoTheSecond) {
    testing_support::ProgramFolder folder(testing_support::ProgramFolder::Tables::Shipped);
    std::string error;
    ASSERT_TRUE(
        yeargen::writeDemoYears(999, {2020, 6, 15}, folder.path() / "Data", folder.path(), "999", error))
        << error;
    EXPECT_EQ(store::today(), (store::Date{2020, 6, 15})); // the clock is back
    EXPECT_FALSE(
        yeargen::writeDemoYears(999, {2020, 6, 15}, folder.path() / "Data", folder.path(), "999", error));

    testing_support::ScriptedDialogs dialogs;
    struct Year {
        store::Db db;
        std::vector<ui::GridRows> statements; // tabs 0 to 4 over the whole year
    };
    Year closed, current;
    for (auto [year, text] : {std::pair{&closed, "2019"}, std::pair{&current, "2020"}}) {
        ASSERT_TRUE(store::openExerciseDatabases(year->db, folder.session("999", text), error)) << error;
        EXPECT_EQ(store::checkIntegrity(year->db).problems, std::vector<std::string>{}) << text;
        for (int tab = 0; tab <= 4; ++tab) {
            statements::Workspace w;
            const std::string y = text;
            const auto view =
                statements::displayStatement(tab, w, year->db, dialogs, y, "01/01/" + y, "31/12/" + y);
            ASSERT_TRUE(view);
            EXPECT_EQ(view->warning, "") << text << " " << tab;
            year->statements.push_back(view->rows);
        }
    }
    // Clients and suppliers letter automatically: each payment settles whole invoices, oldest first, and
    // was lettered with them; every invoice has its due date. 2020 pays what 2019 carried line by line.
    for (auto [year, text] : {std::pair{&closed, "2019"}, std::pair{&current, "2020"}}) {
        store::Db& db = year->db;
        const char* payments =
            "from fimp where ((numcpte like '411%' and credit>0) or (numcpte like '401%' and debit>0))";
        const char* invoices =
            "from fimp where ((numcpte like '411%' and debit>0) or (numcpte like '401%' and credit>0))";
        EXPECT_GT(db.scalar(store::kEntries, std::string("select count(*) ") + payments), 20) << text;
        EXPECT_EQ(db.scalar(store::kEntries,
                            std::string("select count(*) ") + payments +
                                " and not exists (select 1 from flettrage l where l.folio=fimp.folio"
                                " and l.ligne=fimp.ligne and l.partiel=0)"),
                  0)
            << text;
        EXPECT_EQ(db.scalar(store::kEntries,
                            std::string("select count(*) ") + invoices +
                                " and not exists (select 1 from fecheance e where e.folio=fimp.folio"
                                " and e.ligne=fimp.ligne)"),
                  0)
            << text;
        EXPECT_GT(db.scalar(store::kEntries, "select count(*) from flettrage where folio=0"), 0) << text;
    }
    EXPECT_TRUE(store::hasClosedYear(closed.db, 2019));
    EXPECT_EQ(store::lockDate(closed.db)->date, "31/12/2019");
    // The closed year's 300 folios and its IBS, every one validated.
    EXPECT_EQ(closed.db.scalar(store::kEntries, "select count(distinct folio) from fimp"), 301);
    EXPECT_EQ(closed.db.scalar(store::kEntries, "select count(*) from fvalidation"), 301);
    EXPECT_EQ(current.db.scalar(store::kEntries, "select count(distinct folio) from fimp"), 300);
    EXPECT_EQ(current.db.scalar(store::kTables, "select sum(SoldeouvD)-sum(SoldeOuvC) from fpcd"), 0);
    EXPECT_GT(current.db.scalar(store::kTables, "select sum(SoldeouvD) from fpcd"), 0);
    // The new year's genesis names the closed year's last record.
    const store::TrailHead head = store::trailHead(closed.db);
    EXPECT_EQ(
        current.db.scalar(store::kEntries, "select count(*) from fpiste where seq=1 and avant=?",
                          {store::encodeItem(store::ItemKind::Head, {std::to_string(head.seq), head.hash})}),
        1);

    // N - 1 of 2020 is 2019's N: the net assets, the liabilities, the income statement, the cash flow, and
    // the equity block of the year before.
    const auto& n = closed.statements;
    const auto& next = current.statements;
    EXPECT_EQ(block(next[0], 0, 27, 5, 5), block(n[0], 0, 27, 4, 4));
    EXPECT_EQ(block(next[1], 0, 23, 3, 3), block(n[1], 0, 23, 2, 2));
    EXPECT_EQ(block(next[2], 0, next[2].size() - 1, 3, 3), block(n[2], 0, n[2].size() - 1, 2, 2));
    EXPECT_EQ(block(next[3], 0, next[3].size() - 1, 3, 3), block(n[3], 0, n[3].size() - 1, 2, 2));
    EXPECT_EQ(block(next[4], 0, 7, 1, 6), block(n[4], 8, 15, 1, 6));
    // Both years balance, and 2020's openings carry 2019's result in 120000 (a profit) or 129000 (a loss).
    for (const auto* year : {&n, &next})
        EXPECT_EQ((*year)[0].at(27).cell(4), (*year)[1].at(23).cell(2));
    EXPECT_NE(n[1].at(6).cell(2), "0.00");
    EXPECT_EQ(current.db.scalar(store::kTables, "select ifnull(sum(SoldeOuvC-SoldeouvD),0) from fpcd "
                                                "where numcpte in ('120000','129000')"),
              store::parseCentimes(store::amountToCentimes(n[1].at(6).cell(2))));

    // The declarations: the company's rules carried into 2020, and 2019's November G50 from its books, its
    // sales at 19 % and 9 %, its purchases, its duties the collected accounts' credits of the month.
    const declarations::G50Settings settings = declarations::loadSettings(closed.db);
    EXPECT_EQ(declarations::loadSettings(current.db), settings);
    const declarations::G50 november = declarations::computeG50(closed.db, settings, 2019, 11);
    for (const char* box : {"E3B11.I", "E3B11.D", "E3B22.I", "E3B22.D", "E3B92"})
        EXPECT_GT(november.value(box), 0) << box;
    EXPECT_EQ(november.duties,
              closed.db.scalar(store::kEntries, "select sum(credit) from fimp where numcpte like '4457%'"
                                                " and datefolio like '%/11/2019'"));
    EXPECT_EQ(november.untaxedFolios, std::vector<std::int64_t>{});
    // The closed year's liasse agrees with its statements table by table, its IBS booked as its tableau 9
    // computes it from the books and the typed turnover by activity; the new year's G50 of March carries
    // the first instalment.
    const auto liasse = declarations::computeLiasse(closed.db);
    ASSERT_TRUE(liasse);
    for (const declarations::LiasseTab& tab : declarations::liasseTabs())
        EXPECT_EQ(liasse->tables[std::size_t(declarations::tabIndex(tab.key))].differences,
                  std::vector<std::string>{})
            << tab.caption;
    ASSERT_TRUE(liasse->fiscal);
    EXPECT_FALSE(liasse->fiscal->defaultRate);
    EXPECT_GT(liasse->fiscal->taxDue, 0);
    EXPECT_EQ(liasse->ibsBooked, liasse->fiscal->taxDue);
    const auto instalments = declarations::ibsInstalments(current.db, 2020);
    ASSERT_EQ(instalments.size(), 3u);
    EXPECT_EQ(declarations::computeG50(current.db, settings, 2020, 3).ibsInstalments, instalments[0].amount);
    // Every client and supplier has its tax number and trade register but one supplier.
    EXPECT_EQ(current.db.scalar(store::kTables, "select count(*) from ftiers where nif=''"), 1);
    EXPECT_EQ(
        current.db.scalar(store::kTables, "select count(*) from ftiers where nif='' and numcpte like '401%'"),
        1);
    EXPECT_EQ(current.db.scalar(store::kTables, "select count(*) from ftiers where rc is null or rc=''"), 0);
}
