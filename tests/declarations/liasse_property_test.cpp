// The liasse of generated years (two seeds of a large chart, and the demo company, with its disposal,
// provision and impairments): every figure of the tables computed from the accounts is the sum of their
// lines, recomputed here from fpcd and fimp by the tables' own rows, and every table's totals agree with
// the statements (no red line).
#include "declarations/liasse_ops.h"

#include "store/amounts.h"
#include "support/program_folder.h"
#include "year_generator.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;
using namespace declarations;
using namespace statements;

namespace {

struct Raw {
    std::int64_t opening = 0, debit = 0, credit = 0;
};

// Each sub-account's opening and the sums of its lines, straight from the tables.
std::map<std::string, Raw> rawFigures(store::Db& db) {
    std::map<std::string, Raw> out;
    EXPECT_TRUE(db.query(store::kTables, "select numcpte, SoldeouvD, SoldeOuvC from fpcd"));
    while (db.next(store::kTables))
        out[db.text(store::kTables, 0)].opening = store::parseCentimes(db.text(store::kTables, 1)) -
                                                  store::parseCentimes(db.text(store::kTables, 2));
    EXPECT_TRUE(
        db.query(store::kEntries, "select numcpte, sum(debit), sum(credit) from fimp group by numcpte"));
    while (db.next(store::kEntries)) {
        Raw& r = out[db.text(store::kEntries, 0)];
        r.debit = db.integer(store::kEntries, 1);
        r.credit = db.integer(store::kEntries, 2);
    }
    db.query(store::kEntries, "select 1 where 0");
    return out;
}

std::int64_t valueOf(const Raw& r, const Source& s) {
    std::int64_t v = 0;
    switch (s.figure) {
    case Movement:
        v = r.debit - r.credit;
        break;
    case TotalDebit:
        v = r.debit;
        break;
    case TotalCredit:
        v = r.credit;
        break;
    case OpeningNet:
        v = r.opening;
        break;
    case ClosingBalance:
        v = r.opening + r.debit - r.credit;
        break;
    default:
        ADD_FAILURE() << "figure " << int(s.figure);
    }
    return s.negated ? -v : v;
}

std::int64_t cents(const std::string& shown) {
    const std::string t = store::trim(shown);
    return t.empty() ? 0 : store::parseCentimes(store::amountToCentimes(t));
}

std::int64_t scalar(store::Db& db, const std::string& sql) {
    const std::int64_t v = db.scalar(store::kEntries, sql);
    db.query(store::kEntries, "select 1 where 0");
    return v;
}

// A table the engine computes, against its rows applied to the raw figures: each account to the first
// row that takes it, then the subtotals, in every column of year N.
void expectEngineTable(LiasseKey key, const LiasseTable& table, const std::map<std::string, Raw>& raw) {
    SCOPED_TRACE(liasseTab(key).caption);
    const Statement& st = *liasseStatement(key);
    LineTotals expected{};
    for (const auto& [account, r] : raw)
        for (const Rule& rule : st.rules)
            if (rule.when.matches(account)) {
                for (const Target& t : rule.adds)
                    expected[std::size_t(t.table)][std::size_t(t.row)] += valueOf(r, t.source);
                break;
            }
    for (const Subtotal& s : st.subtotals)
        for (int t : st.subtotalTables) {
            std::int64_t sum = 0;
            for (int row : s.plus)
                sum += expected[std::size_t(t)][std::size_t(row)];
            expected[std::size_t(t)][std::size_t(s.row)] = sum;
        }
    for (const ValueColumn& column : st.columns) {
        if (column.previousYear) continue;
        for (std::size_t r = 0; r < st.captions.size(); ++r) {
            const bool blank =
                std::find(st.blankRows.begin(), st.blankRows.end(), int(r)) != st.blankRows.end() ||
                std::find(st.blankCells.begin(), st.blankCells.end(), std::pair{int(r), column.gridColumn}) !=
                    st.blankCells.end();
            std::int64_t amount = 0;
            for (int t : column.plus)
                amount += expected[std::size_t(t)][r];
            const std::string shown = table.rows[r].cell(std::size_t(column.gridColumn));
            if (blank)
                EXPECT_EQ(shown, "") << st.captions[r];
            else
                EXPECT_EQ(cents(shown), amount) << st.captions[r] << ", column " << column.gridColumn;
        }
    }
}

} // namespace

TEST(LiasseProperty, TablesAreSumsOfTheirLinesAndAgreeWithTheStatements) {
    testing_support::ProgramFolder folder;
    const yeargen::Profile profiles[] = {
        {1, 2020, {2020, 12, 31}, 1500, 120},
        {7, 2020, {2020, 12, 31}, 1500, 120},
        yeargen::demoProfile(999, {2020, 12, 31}),
    };
    for (const yeargen::Profile& profile : profiles) {
        SCOPED_TRACE(std::to_string(profile.seed) + (profile.subAccounts ? " large" : " demo"));
        fs::remove_all(folder.path() / "Dossier 1");
        std::string error;
        ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(profile), folder.path() / "Data",
                                           folder.path() / "Dossier 1" / "2020", error))
            << error;
        store::Db db;
        folder.openExercise(db, "1", "2020");
        const std::map<std::string, Raw> raw = rawFigures(db);
        const auto liasse = computeLiasse(db);
        ASSERT_TRUE(liasse);
        auto table = [&](LiasseKey key) -> const LiasseTable& {
            return liasse->tables[std::size_t(tabIndex(key))];
        };

        for (LiasseKey key : {LiasseKey::Stocks, LiasseKey::StoredOutput, LiasseKey::Charges,
                              LiasseKey::OtherOperating, LiasseKey::Depreciation, LiasseKey::Provisions})
            expectEngineTable(key, table(key), raw);

        // Table 6: each family's debits; the VAT of the folios that buy an asset.
        std::vector<std::int64_t> net(acquisitionFamilies().size());
        for (const auto& [account, r] : raw)
            for (std::size_t f = 0; f < net.size(); ++f)
                if (acquisitionFamilies()[f].accounts.matches(account)) {
                    net[f] += r.debit;
                    break;
                }
        const LiasseTable& acquired = table(LiasseKey::Acquisitions);
        for (std::size_t f = 0; f < net.size(); ++f)
            EXPECT_EQ(cents(acquired.rows[f].cell(3)), net[f]) << acquisitionFamilies()[f].caption;
        const std::int64_t vat =
            scalar(db, "select coalesce(sum(debit-credit),0) from fimp where numcpte like '4456%' "
                       "and folio in (select folio from fimp where numcpte>='20' and numcpte<'24' "
                       "and debit<>0)");
        EXPECT_EQ(cents(acquired.rows[net.size()].cell(2)), vat);

        // Table 7: one row a disposal folio; its gains and losses those of 752 and 652.
        const std::int64_t disposals = scalar(
            db,
            "select count(distinct folio) from fimp where numcpte>='20' and numcpte<'23' and credit<>0 "
            "and folio in (select folio from fimp where (numcpte like '28%' and debit<>0) or numcpte like "
            "'752%' or numcpte like '652%')");
        const LiasseTable& sold = table(LiasseKey::Disposals);
        EXPECT_EQ(sold.dataRows - 1, disposals);
        if (!profile.subAccounts) {
            EXPECT_GT(disposals, 0);
        }
        EXPECT_EQ(
            cents(sold.rows[std::size_t(sold.dataRows - 1)].cell(7)),
            scalar(db, "select coalesce(sum(credit-debit),0) from fimp where numcpte like '752%' or numcpte "
                       "like '652%'"));

        // Tables 8/1 and 8/2: one row an impairment sub-account that moved or has a balance.
        for (auto [key, prefixes] :
             {std::pair{LiasseKey::ReceivableLosses, std::vector<std::string>{"49"}},
              std::pair{LiasseKey::ShareLosses, std::vector<std::string>{"296", "297", "298"}}}) {
            std::int64_t rows = 0, closing = 0;
            for (const auto& [account, r] : raw)
                if (std::any_of(prefixes.begin(), prefixes.end(),
                                [&](const std::string& p) { return account.starts_with(p); }) &&
                    (r.opening || r.debit || r.credit)) {
                    ++rows;
                    closing -= r.opening + r.debit - r.credit;
                }
            const LiasseTable& t = table(key);
            EXPECT_EQ(t.dataRows - 1, rows);
            EXPECT_EQ(cents(t.rows[std::size_t(t.dataRows - 1)].cell(5)), closing);
        }

        // Table 10: the previous result as the accounts 12 open.
        std::int64_t result12 = 0;
        for (const auto& [account, r] : raw)
            if (account.starts_with("12")) result12 -= r.opening;
        EXPECT_EQ(cents(table(LiasseKey::Allocation).rows[0].cell(1)), result12);

        // Table 13, kept for 2020 (the TAP went in 2024): the turnover of the accounts 70.
        std::int64_t turnover = 0;
        for (const auto& [account, r] : raw)
            if (account.starts_with("70")) turnover += r.credit - r.debit;
        EXPECT_EQ(cents(table(LiasseKey::ProfessionalTax).rows[0].cell(1)), turnover);

        // Tableau 9's I is the result of the lines of classes 6 and 7.
        std::int64_t result = 0;
        for (const auto& [account, r] : raw)
            if (account.starts_with("6") || account.starts_with("7")) result += r.credit - r.debit;
        EXPECT_EQ(cents(table(LiasseKey::FiscalResult).rows[0].cell(1)), result);

        for (LiasseKey key :
             {LiasseKey::Stocks, LiasseKey::StoredOutput, LiasseKey::Charges, LiasseKey::OtherOperating,
              LiasseKey::Depreciation, LiasseKey::Acquisitions, LiasseKey::Disposals, LiasseKey::Provisions,
              LiasseKey::ReceivableLosses, LiasseKey::ShareLosses, LiasseKey::Allocation})
            EXPECT_EQ(table(key).differences, std::vector<std::string>{}) << liasseTab(key).caption;
        // The fees not reached through a supplier are named, never lost: the table and them make the
        // accounts.
        for (const std::string& d : table(LiasseKey::Fees).differences)
            EXPECT_FALSE(d.starts_with("Commissions")) << d;
    }
}
