/*
 * Keeps each bank sub-account's bank, agency and RIB in an optional table on the tables
 * connection, and lists the bank accounts of fpcd with those details. A bank account is a
 * six-digit number starting with 512, 514, 515 or 517. bankAccounts applies that test after a left
 * join, so accounts without details still appear, with empty fields. The table is created on the
 * first save, and reads and deletes treat a missing table as no details. keptRib reduces typed RIB
 * text to its digits or refuses it.
 */
#include "store/bank_accounts.h"

#include "store/accounts.h"

namespace store {

namespace {

void release(Db& db) {
    db.query(kTables, "select 1 where 0");
}

bool hasTable(Db& db) {
    const bool found = db.scalar(kTables, "select count(*) from sqlite_master where type='table' and name=?",
                                 {kBankDetailsTable}) > 0;
    release(db);
    return found;
}

} // namespace

bool isBankAccountNumber(std::string_view number) {
    if (!isSubAccountNumber(number)) return false;
    for (std::string_view prefix : {"512", "514", "515", "517"})
        if (number.starts_with(prefix)) return true;
    return false;
}

BankDetails bankDetails(Db& db, const std::string& number) {
    BankDetails details;
    // Without the table, or without a row for the number, every field stays empty.
    if (!hasTable(db)) return details;
    if (db.query(kTables,
                 std::string("select banque,agence,rib from ") + kBankDetailsTable + " where numcpte=?",
                 {number}) &&
        db.next(kTables))
        details = {db.text(kTables, 0), db.text(kTables, 1), db.text(kTables, 2)};
    release(db);
    return details;
}

bool saveBankDetails(Db& db, const std::string& number, const BankDetails& details) {
    // Created here, so that the first save works in a folder that never had the table.
    if (!db.update(kTables, std::string("create table if not exists ") + kBankDetailsTable +
                                " (numcpte text primary key, banque text, agence text, rib text)"))
        return false;
    // When the details are empty the row is deleted instead of stored blank.
    if (details.empty())
        return db.update(kTables, std::string("delete from ") + kBankDetailsTable + " where numcpte=?",
                         {number});
    // "insert or replace" overwrites an earlier row for the same number, which is the primary key.
    return db.update(kTables,
                     std::string("insert or replace into ") + kBankDetailsTable +
                         " (numcpte,banque,agence,rib) values (?,?,?,?)",
                     {number, details.bank, details.agency, details.rib});
}

bool deleteBankDetails(Db& db, const std::string& number) {
    // With no table there is nothing to delete, and that counts as success.
    if (!hasTable(db)) return true;
    return db.update(kTables, std::string("delete from ") + kBankDetailsTable + " where numcpte=?", {number});
}

std::optional<std::string> keptRib(std::string_view typed) {
    std::string digits;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        // Spaces, tabs and no-break spaces are skipped as separators; any other non-digit refuses
        // the whole text.
        if (c == ' ' || c == '\t') continue;
        if (typed.substr(i, 2) == "\xC2\xA0") { // a no-break space
            ++i;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        digits += c;
    }
    // All-blank input gives an empty string rather than a refusal; otherwise exactly 20 digits are
    // required.
    if (!digits.empty() && digits.size() != 20) return std::nullopt;
    return digits;
}

std::vector<BankAccount> bankAccounts(Db& db) {
    std::vector<BankAccount> accounts;
    const bool details = hasTable(db);
    // Without the details table, the query fills the three detail columns with empty strings, so
    // the loop reads the same five columns either way.
    const std::string sql =
        details ? std::string("select p.numcpte,p.lib,b.banque,b.agence,b.rib from fpcd p left join ") +
                      kBankDetailsTable + " b on b.numcpte=p.numcpte order by p.numcpte"
                : std::string("select numcpte,lib,'','','' from fpcd order by numcpte");
    if (db.query(kTables, sql))
        while (db.next(kTables))
            if (isBankAccountNumber(db.text(kTables, 0)))
                accounts.push_back({db.text(kTables, 0),
                                    db.text(kTables, 1),
                                    {db.text(kTables, 2), db.text(kTables, 3), db.text(kTables, 4)}});
    release(db);
    return accounts;
}

std::string bankAccountText(const BankAccount& account) {
    return account.number + " — " + account.title;
}

std::string bankDetailsText(const BankDetails& details) {
    std::string text = details.bank;
    auto add = [&text](const std::string& label, const std::string& value) {
        if (value.empty()) return;
        // The ", " goes only between non-empty parts: bank "X", no agency and RIB "123" give "X,
        // RIB 123".
        text += (text.empty() ? "" : ", ") + label + value;
    };
    add("agence ", details.agency);
    add("RIB ", details.rib);
    return text;
}

} // namespace store
