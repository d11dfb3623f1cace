// The états des fournisseurs and clients from the books: their lines, the suppliers without NIF or RC
// apart, and their totals reconciled with the G50s of the same period.
#include "declarations/client_list_ops.h"
#include "declarations/supplier_list_ops.h"

#include "lists_books.h"
#include "store/exercise.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "year_generator.h"

#include <gtest/gtest.h>

using namespace declarations;
using testing_support::ProgramFolder;

namespace {

struct ListsTest : ::testing::Test {
    ProgramFolder folder;
    store::Db db;
    void SetUp() override {
        folder.openExercise(db);
        writeListsBooks(db);
    }
    // The row whose caption (or name) is `text`; an empty row when there is none.
    static ui::GridRow rowNamed(const ui::GridRows& rows, std::size_t column, const std::string& text) {
        for (const ui::GridRow& row : rows)
            if (row.cell(column) == text) return row;
        return {};
    }
};

} // namespace

TEST_F(ListsTest, SuppliersOfAMonthReconcileWithTheG50sDeductions) {
    const G50Settings settings = defaultSettings();
    const SupplierList list = computeSupplierList(db, settings, *periodOf("11/2020", 2020));
    const std::vector<SupplierInvoice> expected = {
        {"05/11/2020", "F3", "401001", store::dateToDatenum("05/11/2020"), 3, false, 100000, 19000, 119000},
        {"10/11/2020", "F4", "401002", store::dateToDatenum("10/11/2020"), 4, false, 20000, 3800, 23800},
        // Equipment and goods on one invoice: the equipment with its VAT, the rest of the total apart.
        {"12/11/2020", "F5", "404001", store::dateToDatenum("12/11/2020"), 5, true, 200000, 38000, 238000},
        {"12/11/2020", "F5", "404001", store::dateToDatenum("12/11/2020"), 5, false, 10000, 1900, 11900},
    };
    EXPECT_EQ(list.invoices, expected);
    EXPECT_EQ(list.goods.identified, 19000 + 1900);
    EXPECT_EQ(list.goods.unidentified, 3800);
    EXPECT_EQ(list.goods.withoutInvoice(), 950); // the cash purchase
    EXPECT_EQ(list.assets.identified, 38000);
    EXPECT_EQ(list.assets.withoutInvoice(), 0);
    const G50 november = computeG50(db, settings, 2020, 11);
    EXPECT_EQ(list.goods.deducted, november.e3b92);
    EXPECT_EQ(list.assets.deducted, november.e3b93);

    const ui::GridRows rows = supplierListRows(list);
    // The supplier without a NIF in its own section, in red, after the two others.
    const std::vector<std::string> captions = [&] {
        std::vector<std::string> out;
        for (const ui::GridRow& row : rows)
            if (row.background == kSectionColour) out.push_back(row.cell(kSupplierCaptionColumn));
        return out;
    }();
    EXPECT_EQ(captions, (std::vector<std::string>{"ACHATS ET SERVICES", "INVESTISSEMENTS",
                                                  "FOURNISSEURS SANS NIF OU SANS RC (TVA NON DÉDUCTIBLE)",
                                                  "RAPPROCHEMENT AVEC LE G50 DU MOIS"}));
    const ui::GridRow apart = rowNamed(rows, kSupplierCaptionColumn, "EURL SANS NIF");
    EXPECT_EQ(apart.cells, (std::vector<std::string>{"1", "10/11/2020", "F4", "", "09/00-0555555B12",
                                                     "EURL SANS NIF", "Blida", "200.00", "38.00", "238.00"}));
    EXPECT_EQ(apart.text, kWarningText);
    EXPECT_EQ(rowNamed(rows, kSupplierCaptionColumn, "SARL NOUR DISTRIBUTION").cells,
              (std::vector<std::string>{"1", "05/11/2020", "F3", "000131001234567", "31/00-0123456B10",
                                        "SARL NOUR DISTRIBUTION", "12 rue Larbi Ben M'hidi, Oran", "1 000.00",
                                        "190.00", "1 190.00"}));
    EXPECT_EQ(rowNamed(rows, kSupplierCaptionColumn, "Total achats et services").cell(8), "209.00");
    EXPECT_EQ(
        rowNamed(rows, kSupplierCaptionColumn,
                 "Achats et services : TVA déduite sans facture de fournisseur (achats au comptant, TVA "
                 "payée en douane)")
            .cell(8),
        "9.50");
    EXPECT_EQ(rowNamed(rows, kSupplierCaptionColumn, "E3B92 : TVA sur biens et services (art. 29)").cell(8),
              "256.50");
    EXPECT_EQ(rowNamed(rows, kSupplierCaptionColumn, "E3B93 : TVA sur biens amortissables (art. 38)").cell(8),
              "380.00");
}

TEST_F(ListsTest, AQuarterTakesItsThreeMonthsAndAWrongPeriodIsRefused) {
    const G50Settings settings = defaultSettings();
    const SupplierList quarter = computeSupplierList(db, settings, *periodOf("T4/2020", 2020));
    EXPECT_EQ(quarter.invoices.size(), 5u); // October's and November's, not September's
    EXPECT_EQ(quarter.invoices.front().folio, 2);
    long long e3b92 = 0;
    for (int month : {10, 11, 12})
        e3b92 += computeG50(db, settings, 2020, month).e3b92;
    EXPECT_EQ(quarter.goods.deducted, e3b92);
    EXPECT_EQ(periodText(quarter.period), "4e trimestre 2020");
    EXPECT_EQ(periodText(*periodOf("t1/2020", 2020)), "1er trimestre 2020");
    EXPECT_EQ(periodText(*periodOf("09/2020", 2020)), "Mois de septembre 2020");

    testing_support::ScriptedDialogs dialogs;
    for (const char* wrong : {"T5/2020", "T4/2021", "13/2020", "4/2020", ""}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(showSupplierList(db, dialogs, "2020", wrong), std::nullopt);
        EXPECT_EQ(dialogs.texts().back(),
                  "Période incorrecte ! (mm/2020 pour un mois, T1/2020 à T4/2020 pour "
                  "un trimestre)");
    }
}

TEST_F(ListsTest, ClientsOfTheYearAreReconciledWithItsG50s) {
    const ClientList list = computeClientList(db, defaultSettings(), 2020);
    // 411001: a sale and services whose VAT waits for their payment.
    EXPECT_EQ(list.clients, (std::vector<ClientSales>{{"411001", 120000, 22800}, {"411002", 50000, 9500}}));
    EXPECT_EQ(list.cashNet, 10000);
    EXPECT_EQ(list.cashVat, 1900);
    // The G50s declare the sales taxed on the invoice; the services' VAT is due once paid.
    EXPECT_EQ(list.declaredNet, 160000);
    EXPECT_EQ(list.declaredVat, 30400);

    const ui::GridRows rows = clientListRows(list);
    const ui::GridRow withoutNif = rowNamed(rows, kClientCaptionColumn, "CLIENT SANS NIF");
    EXPECT_EQ(withoutNif.cells, (std::vector<std::string>{"2", "", "", "42/00-0222222B11", "CLIENT SANS NIF",
                                                          "Tipaza", "500.00", "95.00"}));
    EXPECT_EQ(withoutNif.text, kWarningText);
    EXPECT_EQ(rowNamed(rows, kClientCaptionColumn, "SARL IBN BADIS COMMERCE").cells,
              (std::vector<std::string>{"1", "000116001111111", "16011234567", "16/00-0111111B10",
                                        "SARL IBN BADIS COMMERCE", "Alger", "1 200.00", "228.00"}));
    EXPECT_EQ(rowNamed(rows, kClientCaptionColumn, "Clients sans NIF (en rouge) : 1").text, kWarningText);
    const ui::GridRow gap =
        rowNamed(rows, kClientCaptionColumn,
                 "Écart : TVA due à l'encaissement et pas encore encaissée, avoirs, ventes "
                 "sans TVA non déclarées");
    EXPECT_EQ(gap.cell(6), "-200.00");
    EXPECT_EQ(gap.cell(7), "-38.00");
    const ui::GridRow declared = rows.back();
    EXPECT_EQ(declared.cell(6), "1 600.00");
    EXPECT_EQ(declared.cell(7), "304.00");
}

// Over generated years, where every sale is taxed on its invoice: the clients and the cash sales make
// the year's taxable turnover and its collected VAT exactly, with no reconciling line.
TEST(ClientList, GeneratedYearsTotalsAreTheYearsTaxableTurnoverAndCollectedVat) {
    for (std::uint64_t seed : {3, 8}) {
        SCOPED_TRACE(seed);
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
        settings.vat = {{"4457", VatKind::Collected, 1900}, {"4456", VatKind::GoodsServices, 0}};
        const ClientList list = computeClientList(db, settings, 2020);
        EXPECT_GT(list.clients.size(), 3u);
        EXPECT_EQ(list.clientsVat() + list.cashVat,
                  db.scalar(store::kEntries,
                            "select coalesce(sum(credit),0) from fimp where numcpte like '4457%'"));
        EXPECT_EQ(list.clientsVat() + list.cashVat, list.declaredVat);
        EXPECT_EQ(list.clientsNet() + list.cashNet, list.declaredNet);
        long long taxable = 0;
        for (int month = 1; month <= 12; ++month)
            for (const TurnoverFigures& f : computeG50(db, settings, 2020, month).turnover) {
                taxable += f.taxable;
                EXPECT_EQ(f.exempt, 0);
            }
        EXPECT_EQ(list.declaredNet, taxable);
        const ui::GridRows rows = clientListRows(list);
        EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), [](const ui::GridRow& r) {
            return r.cell(kClientCaptionColumn).starts_with("Écart");
        }));
    }
}
