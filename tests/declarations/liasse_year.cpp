/*
 * Writes a small year into the open exercise, with every amount worked out by hand: an OD journal,
 * sub-accounts, two supplier records and eleven folios of entries. The tables and the entries are
 * written inside transactions on both stores and committed together; the trail is restarted last.
 * The folios give the liasse tests their cases: a sale, fees credited to one supplier, to two
 * suppliers or to none, two vehicle disposals (one at a gain, one at a loss), a depreciation
 * charge, a fine, a gift and an IBS instalment.
 */
#include "liasse_year.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>

using testing_support::addLine;
using testing_support::addSubAccount;

namespace {

// Amounts are written in dinars and multiplied by 100 to give centimes.
constexpr long long DA = 100;

} // namespace

void writeLiasseYear(store::Db& db) {
    db.update(store::kTables, "begin");
    db.update(store::kEntries, "begin");
    testing_support::addJournal(db, "OD", "Opérations diverses");
    // The opening debits (3 000 000 vehicles plus 3 200 000 bank) equal the opening credits (5 000
    // 000 capital plus 1 200 000 depreciation): 6 200 000 on each side.
    addSubAccount(db, "101000", "Capital social", 0, 5'000'000 * DA);
    addSubAccount(db, "218200", "Matériel de transport", 3'000'000 * DA, 0);
    addSubAccount(db, "281820", "Amortissement du matériel de transport", 0, 1'200'000 * DA);
    addSubAccount(db, "401001", "FOURNISSEUR CABINET");
    addSubAccount(db, "401002", "FOURNISSEUR SANS NIF");
    addSubAccount(db, "444000", "Etat, impôts sur les résultats");
    addSubAccount(db, "445600", "TVA déductible");
    addSubAccount(db, "512000", "Banque", 3'200'000 * DA, 0);
    addSubAccount(db, "611000", "Sous-traitance générale");
    addSubAccount(db, "622600", "Honoraires");
    addSubAccount(db, "652000", "Moins-values de cession");
    addSubAccount(db, "656100", "Amendes et pénalités");
    addSubAccount(db, "656300", "Dons et libéralités");
    addSubAccount(db, "681000", "Dotations aux amortissements");
    addSubAccount(db, "695000", "Impôts sur les bénéfices");
    addSubAccount(db, "700000", "Ventes de marchandises");
    addSubAccount(db, "752000", "Plus-values de cession");
    // 401002 is given a blank name, address and NIF; the liasse tests expect its fees row under
    // the sub-account's caption and a missing-NIF red line.
    EXPECT_TRUE(
        db.update(store::kTables,
                  "insert into ftiers (numcpte,lettrable,raisonsociale,adresse,nif) values "
                  "('401001',0,'SARL CABINET EL AMEL','12 rue Didouche Mourad, Alger','000216001234567'),"
                  "('401002',0,'','','')"));
    struct Line {
        int folio;
        const char* date;
        const char* account;
        long long debit, credit; // DA
    };
    // Folio 6 balances a disposal: bank 450 000 plus depreciation 600 000 makes 1 050 000, which
    // is the gross value 1 000 000 plus a gain of 50 000 on 752. Folio 7 gives the loss: 150 000 +
    // 300 000 + 50 000 = 500 000.
    const Line lines[] = {
        {1, "15/03/2025", "512000", 6'000'000, 0},  {1, "15/03/2025", "700000", 0, 6'000'000},
        {2, "10/04/2025", "622600", 100'000, 0},    {2, "10/04/2025", "445600", 19'000, 0},
        {2, "10/04/2025", "401001", 0, 119'000},    {3, "12/04/2025", "611000", 50'000, 0},
        {3, "12/04/2025", "401002", 0, 50'000},     {4, "20/04/2025", "622600", 30'000, 0},
        {4, "20/04/2025", "401001", 0, 10'000},     {4, "20/04/2025", "401002", 0, 20'000},
        {5, "25/04/2025", "622600", 5'000, 0},      {5, "25/04/2025", "512000", 0, 5'000},
        {6, "30/06/2025", "512000", 450'000, 0},    {6, "30/06/2025", "281820", 600'000, 0},
        {6, "30/06/2025", "218200", 0, 1'000'000},  {6, "30/06/2025", "752000", 0, 50'000},
        {7, "30/09/2025", "512000", 150'000, 0},    {7, "30/09/2025", "281820", 300'000, 0},
        {7, "30/09/2025", "652000", 50'000, 0},     {7, "30/09/2025", "218200", 0, 500'000},
        {8, "31/12/2025", "681000", 200'000, 0},    {8, "31/12/2025", "281820", 0, 200'000},
        {9, "15/05/2025", "656100", 20'000, 0},     {9, "15/05/2025", "512000", 0, 20'000},
        {10, "16/05/2025", "656300", 1'500'000, 0}, {10, "16/05/2025", "512000", 0, 1'500'000},
        {11, "20/03/2025", "444000", 90'000, 0},    {11, "20/03/2025", "512000", 0, 90'000},
    };
    // Line numbers run across the whole year, 1 to 28, not per folio.
    int ligne = 0;
    for (const Line& l : lines)
        addLine(db, l.folio, l.date, "OD", "P" + std::to_string(l.folio), ++ligne, l.account, "Opération",
                l.debit * DA, l.credit * DA);
    db.update(store::kTables, "commit");
    db.update(store::kEntries, "commit");
    testing_support::restartTrail(db);
}
