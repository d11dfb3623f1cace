/*
 * Fills an opened exercise with the hand-worked year that the statement tests check. It opens one
 * transaction on the tables store and one on the entries store, adds the sub-accounts with their
 * balances brought forward, writes every entry line, then commits both. Amounts are written in
 * whole units and scaled to centimes by DA before they reach addSubAccount or addLine. Both test
 * fixtures open the exercise in SetUp before calling it.
 */
#include "worked_year.h"

#include "support/program_folder.h"

namespace statements_testing {

namespace {

// Scale from whole units to centimes: 30'000'000 * DA stores 3'000'000'000, well within long long.
constexpr long long DA = 100; // centimes

} // namespace

void writeWorkedYear(store::Db& db) {
    using testing_support::addLine;
    using testing_support::addSubAccount;
    // One transaction per file: a commit per row would make the year slow to write.
    db.update(store::kTables, "begin");
    // Sub-accounts go to the tables store and lines to the entries store, so each store gets its
    // own begin, matched by a commit at the end.
    db.update(store::kEntries, "begin");
    // Brought forward: debit 44 200 000.00 = credit 44 200 000.00.
    addSubAccount(db, "101000", "Capital social", 0, 30'000'000 * DA);
    // Accounts given only a caption are still created so the year's lines find them in the table
    // of sub-accounts; the window test shows that a line on an absent account raises a warning
    // box.
    addSubAccount(db, "103000", "Primes d'émission");
    addSubAccount(db, "105000", "Ecart de réévaluation", 0, 2'000'000 * DA);
    addSubAccount(db, "106000", "Réserves", 0, 2'000'000 * DA);
    // 2019's profit stays here until folio 11 splits it between reserves and dividends to pay.
    addSubAccount(db, "120000", "Résultat de l'exercice (bénéfice)", 0, 1'500'000 * DA);
    addSubAccount(db, "133000", "Impôts différés actif");
    addSubAccount(db, "158000", "Provisions pour litiges");
    addSubAccount(db, "164000", "Emprunt bancaire", 0, 5'000'000 * DA);
    addSubAccount(db, "211000", "Terrains", 2'000'000 * DA, 0);
    addSubAccount(db, "213000", "Bâtiments", 25'000'000 * DA, 0);
    addSubAccount(db, "218200", "Matériel de transport", 3'000'000 * DA, 0);
    addSubAccount(db, "281300", "Amortissement bâtiments", 0, 2'500'000 * DA);
    addSubAccount(db, "281820", "Amortissement matériel de transport");
    addSubAccount(db, "291300", "Pertes de valeur sur bâtiments");
    addSubAccount(db, "300000", "Stocks de marchandises", 1'000'000 * DA, 0);
    addSubAccount(db, "401000", "Fournisseurs", 0, 1'200'000 * DA);
    addSubAccount(db, "404000", "Fournisseurs d'immobilisations");
    addSubAccount(db, "411000", "Clients", 2'000'000 * DA, 0);
    addSubAccount(db, "445600", "TVA déductible");
    addSubAccount(db, "445700", "TVA collectée");
    addSubAccount(db, "455100", "Associé, compte courant");
    addSubAccount(db, "456100", "Associés, apports en société");
    addSubAccount(db, "457000", "Associés, dividendes à payer");
    addSubAccount(db, "491000", "Pertes de valeur sur clients");
    addSubAccount(db, "512000", "Banque", 11'100'000 * DA, 0);
    addSubAccount(db, "530000", "Caisse", 100'000 * DA, 0);
    addSubAccount(db, "601000", "Achats de marchandises");
    addSubAccount(db, "613000", "Locations");
    addSubAccount(db, "631000", "Rémunérations du personnel");
    addSubAccount(db, "661000", "Charges d'intérêts");
    addSubAccount(db, "681000", "Dotations aux amortissements");
    addSubAccount(db, "685400", "Dotations aux pertes de valeur sur créances");
    addSubAccount(db, "692000", "Imposition différée actif");
    addSubAccount(db, "701000", "Ventes de marchandises");
    addSubAccount(db, "752000", "Plus-values de cession");

    // Amounts in whole units; addLine receives them multiplied by DA.
    struct Line {
        int folio;
        const char* account;
        long long debit, credit; // DA
    };
    // Each folio balances on its own. For example, folio 20 has 750 000 + 400 000 debit against 1
    // 000 000 + 150 000 credit, the gain being 750 000 less the vehicle's net 1 000 000 - 400 000
    // = 600 000.
    const Line lines[] = {
        {1, "411000", 11'900'000, 0}, {1, "701000", 0, 10'000'000},
        {1, "445700", 0, 1'900'000}, // sales
        {2, "601000", 6'000'000, 0},  {2, "445600", 1'140'000, 0},
        {2, "401000", 0, 7'140'000},                               // purchases
        {3, "512000", 9'000'000, 0},  {3, "411000", 0, 9'000'000}, // customers pay
        {4, "401000", 6'000'000, 0},  {4, "512000", 0, 6'000'000}, // suppliers paid
        {5, "631000", 1'800'000, 0},  {5, "512000", 0, 1'800'000}, // salaries
        {6, "218200", 4'000'000, 0},  {6, "404000", 0, 4'000'000}, // a vehicle
        {7, "404000", 4'000'000, 0},  {7, "512000", 0, 4'000'000}, // paid
        {8, "681000", 1'300'000, 0},  {8, "281300", 0, 500'000},
        {8, "281820", 0, 800'000}, // depreciation
        {9, "164000", 1'000'000, 0},  {9, "661000", 300'000, 0},
        {9, "512000", 0, 1'300'000}, // loan, interest
        {10, "512000", 2'500'000, 0}, {10, "101000", 0, 2'000'000},
        {10, "103000", 0, 500'000}, // capital increase
        {11, "120000", 1'500'000, 0}, {11, "106000", 0, 1'000'000},
        {11, "457000", 0, 500'000},                               // 2019's profit appropriated
        {12, "457000", 500'000, 0},   {12, "512000", 0, 500'000}, // and paid
        {13, "530000", 200'000, 0},   {13, "512000", 0, 200'000}, // cash withdrawn
        {14, "445700", 1'900'000, 0}, {14, "445600", 0, 1'140'000},
        {14, "512000", 0, 760'000}, // VAT paid
        {15, "456100", 1'000'000, 0}, {15, "101000", 0, 800'000},
        {15, "103000", 0, 200'000},                                 // capital subscribed
        {16, "512000", 1'000'000, 0}, {16, "456100", 0, 1'000'000}, // and paid in
        {17, "512000", 300'000, 0},   {17, "455100", 0, 300'000},   // a partner lends
        {18, "530000", 119'000, 0},   {18, "701000", 0, 100'000},
        {18, "445700", 0, 19'000}, // a cash sale
        {19, "613000", 50'000, 0},    {19, "445600", 9'500, 0},
        {19, "512000", 0, 59'500}, // rent paid
        {20, "512000", 750'000, 0},   {20, "281820", 400'000, 0},
        {20, "218200", 0, 1'000'000}, {20, "752000", 0, 150'000}, // a vehicle sold
        {21, "681000", 200'000, 0},   {21, "158000", 0, 200'000}, // a provision
        {22, "685400", 100'000, 0},   {22, "491000", 0, 100'000}, // a customer impaired
        {23, "681000", 250'000, 0},   {23, "291300", 0, 250'000}, // the building impaired
        {24, "211000", 500'000, 0},   {24, "105000", 0, 500'000}, // the land revalued
        {25, "133000", 30'000, 0},    {25, "692000", 0, 30'000},  // a deferred tax asset
    };
    int ligne = 0;
    // Every line is dated 15/03/2020 in journal OD with piece P plus its folio. A period ending on
    // 14/03 therefore holds none of them, which DatesChooseTheLinesRead relies on.
    for (const Line& l : lines)
        addLine(db, l.folio, "15/03/2020", "OD", "P" + std::to_string(l.folio), ++ligne, l.account,
                "Opération", l.debit * DA, l.credit * DA);
    // Both stores commit only after every sub-account and line is written.
    db.update(store::kTables, "commit");
    db.update(store::kEntries, "commit");
}

} // namespace statements_testing
