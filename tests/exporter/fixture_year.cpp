/*
 * Fills an opened exercise's database with one fixed company year: three journals, eight
 * sub-accounts, four of them with opening amounts, and six folios dated January to April 2020. The
 * openings balance, and so does every folio, so journal and balance totals come out even.
 */
#include "fixture_year.h"

#include "support/program_folder.h"

namespace testing_support {

void writeFixtureYear(store::Db& db) {
    addJournal(db, "AC", "Achats");
    addJournal(db, "BQ", "Banque");
    addJournal(db, "VT", "Ventes");
    addSubAccount(db, "101000", "Capital social", 0, 5000000000); // above 2^31 centimes
    // With the capital's credit of 50 000 000,00, the three opening debits balance it: 46 200
    // 000,00 + 250 000,00 + 3 550 000,00.
    addSubAccount(db, "218000", "Matériel de bureau", 4620000000, 0);
    addSubAccount(db, "401001", "Fournisseur A");
    addSubAccount(db, "411001", "Client B", 25000000, 0);
    addSubAccount(db, "445700", "TVA collectée");
    addSubAccount(db, "512000", "Banque BNA", 355000000, 0);
    addSubAccount(db, "601000", "Achats de marchandises");
    addSubAccount(db, "700000", "Ventes de marchandises");
    addLine(db, 1, "05/01/2020", "AC", "F1", 1, "601000", "Achat marchandises", 15000000, 0);
    addLine(db, 1, "05/01/2020", "AC", "F1", 2, "401001", "Achat marchandises", 0, 15000000);
    addLine(db, 2, "10/02/2020", "VT", "V1", 1, "411001", "Vente client B", 23800000, 0);
    addLine(db, 2, "10/02/2020", "VT", "V1", 2, "700000", "Vente client B", 0, 20000000);
    addLine(db, 2, "10/02/2020", "VT", "V1", 3, "445700", "TVA sur vente", 0, 3800000);
    addLine(db, 3, "15/03/2020", "BQ", "B1", 1, "512000", "Règlement client B", 23800000, 0);
    addLine(db, 3, "15/03/2020", "BQ", "B1", 2, "411001", "Règlement client B", 0, 23800000);
    addLine(db, 4, "20/03/2020", "BQ", "B2", 1, "401001", "Règlement fournisseur A", 15000000, 0);
    addLine(db, 4, "20/03/2020", "BQ", "B2", 2, "512000", "Règlement fournisseur A", 0, 15000000);
    // An amount of 1234 centimes, shown as 12,34.
    addLine(db, 5, "31/03/2020", "AC", "F2", 1, "601000", "Achat; petit \"matériel\"", 1234, 0);
    addLine(db, 5, "31/03/2020", "AC", "F2", 2, "401001", "Achat; petit \"matériel\"", 0, 1234);
    // The credit note folio is balanced too, at -500,00 on each side.
    addLine(db, 6, "02/04/2020", "VT", "A1", 1, "411001", "Avoir client B", -50000, 0);
    addLine(db, 6, "02/04/2020", "VT", "A1", 2, "700000", "Avoir client B", 0, -50000);
}

} // namespace testing_support
