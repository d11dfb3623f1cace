#pragma once
// A deterministic accounting year: sub-accounts with balanced opening balances and balanced folios
// drawn from everyday business operations (sales, purchases, settlements, payroll, depreciation).
// The same year is written as an exercise folder of the program and as a plain-text double-entry
// journal that other accounting tools read.
#include "store/dates.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace yeargen {

// What an account is for; decides which operations post to it and on which side it opens.
enum class Role {
    Capital,
    Reserves,
    Loan,
    FixedAsset,
    Depreciation,
    Stock,
    Supplier,
    Customer,
    Staff,
    SocialBody,
    VatDeductible,
    VatCollected,
    Bank,
    Cash,
    Purchase,
    Service,
    StaffCost,
    SocialCharge,
    DepreciationCharge,
    Sales,
    ServicesSold,
    // The demo company's once-a-year operations: a capital increase through 456, a provision, two
    // impairments and a disposal.
    SharePremium,
    PartnersCapital,
    Provision,
    AssetImpairment,
    CustomerImpairment,
    ImpairmentCharge,
    DisposalGain,
    Participation,
    // The demo's VAT accounts beside the general ones: collected at 9 %, deductible on fixed assets.
    VatCollectedReduced,
    VatOnAssets,
    // The demo's fees, always invoiced by a supplier: the liasse lists each beneficiary.
    Fees,
};

struct Account {
    std::string number; // six digits
    std::string title;
    Role role;
    std::int64_t openingDebit = 0; // centimes
    std::int64_t openingCredit = 0;
    int paymentDays = 0; // clients and suppliers: their invoices fall due this many days after them
};

struct Journal {
    std::string code;
    std::string title;
};

struct Line {
    int account; // index into Year::accounts
    std::int64_t debit;
    std::int64_t credit;
    int dueDays = 0; // an invoice's due date, in days after the folio's; 0 for none
};

struct Folio {
    int number;
    store::Date date;
    std::string journal;
    std::string piece;
    std::string label;
    std::vector<Line> lines;
};

// A cell of an annex schedule the accountant types, as the statements window saves it.
struct AnnexCell {
    std::string schedule;
    int row = 0, column = 0;
    std::string value;
};

struct Year {
    int year = 0;
    std::vector<Journal> journals;
    std::vector<Account> accounts;
    std::vector<Folio> folios;
    std::vector<AnnexCell> annexes; // the demo's typed schedules
};

struct Profile {
    std::uint64_t seed = 1;
    int year = 2026;
    // Entries are dated from 1 January to this day (31 December for a whole year).
    store::Date lastDay{2026, 12, 31};
    int folios = 250000;
    // Zero keeps the small named chart of a demo company; otherwise that many sub-accounts over
    // classes 1 to 7.
    int subAccounts = 2000;
    // That many more folios, spread over the year, each between the first bank account and a customer
    // or a supplier: one very busy bank account (the reconciliation's bench).
    int busyBankLines = 0;
    // The open items some accounts start the year with (debit positive), oldest first, in place of
    // their generated opening balance: the next year of a closed one pays what it carried.
    std::map<std::string, std::vector<std::int64_t>> openItems = {};
};

// The large year the benchmark measures.
Profile largeProfile(std::uint64_t seed, int year);
// A small, realistic company: about 60 sub-accounts and 300 folios from 1 January to `today`.
Profile demoProfile(std::uint64_t seed, const store::Date& today);

Year generateYear(const Profile& profile);

// Copies the template folder `templateData` into `exerciseDir` (created) and writes the journals
// missing from fjl, the sub-accounts into fpcd (the clients' and suppliers' names and payment delays into
// ftiers) and the lines into fimp (invoices with their due dates), each line with its record in
// the audit trail after a genesis over the journals and openings, then the typed annex cells with a
// record per schedule, so that the books verify. The same
// year and template give byte-identical databases.
bool writeExercise(const Year& year, const std::filesystem::path& templateData,
                   const std::filesystem::path& exerciseDir, std::string& error);

// Writes the year's folios into an existing exercise (a year the program created, with its trail), each
// line with its record after the trail's head, as the entries window writes them. Its sub-accounts and
// journals must be there; its opening balances are not used.
bool appendEntries(const Year& year, const std::filesystem::path& exerciseDir, std::string& error);

// One transaction per folio (date, code, label, postings `account  amount`, credits negative),
// preceded by one transaction carrying the opening balances.
bool writeLedgerJournal(const Year& year, const std::filesystem::path& file, std::string& error);

// Amount in units with two decimals and no grouping ("-1234.50").
std::string plainAmount(std::int64_t centimes);

} // namespace yeargen
