#include "lists_books.h"

#include "store/lettering.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void writeListsBooks(store::Db& db) {
    using testing_support::addLine;
    testing_support::addJournal(db, "ACH", "ACHATS");
    testing_support::addJournal(db, "VT", "VENTES");
    for (const char* account :
         {"401001", "401002", "404001", "411001", "411002", "512000", "531000", "601000", "215000", "700000",
          "706000", "445620", "445660", "445710", "445870"})
        testing_support::addSubAccount(db, account, std::string("COMPTE ") + account);
    auto party = [&](const char* account, const char* name, const char* address, const char* nif,
                     const char* rc, const char* article = "") {
        store::ThirdParty p;
        p.account = account;
        p.name = name;
        p.address = address;
        p.nif = nif;
        p.rc = rc;
        p.article = article;
        ASSERT_TRUE(store::saveThirdParty(db, p));
    };
    party("401001", "SARL NOUR DISTRIBUTION", "12 rue Larbi Ben M'hidi, Oran", "000131001234567",
          "31/00-0123456B10");
    party("401002", "EURL SANS NIF", "Blida", "", "09/00-0555555B12");
    party("404001", "SPA EQUIPEMENTS", "Zone industrielle, Sétif", "000219009876543", "19/00-0777777B15");
    party("411001", "SARL IBN BADIS COMMERCE", "Alger", "000116001111111", "16/00-0111111B10", "16011234567");
    party("411002", "CLIENT SANS NIF", "Tipaza", "", "42/00-0222222B11");
    struct Posting {
        const char* account;
        long long debit, credit;
    };
    int folio = 0;
    auto entry = [&](const std::string& date, const char* journal, std::vector<Posting> postings) {
        ++folio;
        int line = 0;
        for (const Posting& p : postings)
            addLine(db, folio, date, journal, "F" + std::to_string(folio), ++line, p.account, "LIBELLE",
                    p.debit, p.credit);
    };
    entry("15/09/2020", "ACH", {{"601000", 10000, 0}, {"445660", 1900, 0}, {"401001", 0, 11900}});
    entry("20/10/2020", "ACH", {{"601000", 1000, 0}, {"445660", 190, 0}, {"401001", 0, 1190}});
    entry("05/11/2020", "ACH", {{"601000", 100000, 0}, {"445660", 19000, 0}, {"401001", 0, 119000}});
    entry("10/11/2020", "ACH", {{"601000", 20000, 0}, {"445660", 3800, 0}, {"401002", 0, 23800}});
    entry("12/11/2020", "ACH",
          {{"215000", 200000, 0},
           {"601000", 10000, 0},
           {"445620", 38000, 0},
           {"445660", 1900, 0},
           {"404001", 0, 249900}});
    entry("14/11/2020", "ACH", {{"601000", 5000, 0}, {"445660", 950, 0}, {"531000", 0, 5950}});
    entry("30/11/2020", "ACH", {{"401001", 119000, 0}, {"512000", 0, 119000}});
    entry("06/11/2020", "VT", {{"411001", 119000, 0}, {"700000", 0, 100000}, {"445710", 0, 19000}});
    entry("07/11/2020", "VT", {{"411002", 59500, 0}, {"700000", 0, 50000}, {"445710", 0, 9500}});
    entry("08/11/2020", "VT", {{"531000", 11900, 0}, {"700000", 0, 10000}, {"445710", 0, 1900}});
    entry("09/11/2020", "VT", {{"411001", 23800, 0}, {"706000", 0, 20000}, {"445870", 0, 3800}});
}
