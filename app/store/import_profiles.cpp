/*
 * Keeps the bank statement import profiles in param.db (connection kParams), one row per profile
 * keyed by its name. rowOf and profileOfRow convert between a profile and a row, using kColumns
 * for the column order. ensureImportProfiles creates the tables and seeds each shipped profile
 * once, recording it in a second table. Every read on kParams here ends with release before the
 * connection is used again.
 */
#include "store/import_profiles.h"

#include "store/dates.h"

namespace store {

namespace {

// Which shipped profiles param.db has already been given: one the user deleted is not given again.
constexpr const char* kOfferedTable = "fprofilreleve_livre";

// Replaces the connection's last query with one that returns no row. It is called after each read
// in this file.
void release(Db& db) {
    db.query(kParams, "select 1 where 0");
}

// The order of these fields is the order of the values in rowOf, of the 15 placeholders, and of
// the indexes 0 to 14 read by profileOfRow.
const char* const kColumns = "nom,separateur,jeu,lignesignorees,coldate,formatdate,colslibelle,colmontant,"
                             "coldebit,colcredit,decimale,milliers,colreference,soldes,jours";

// This is the inverse of columnsText: "3+4" gives {3, 4}. A piece is kept only when its leading
// integer is above zero.
std::vector<int> columnsOf(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('+', start);
        if (end == std::string::npos) end = text.size();
        if (const long long n = leadingInteger(text.substr(start, end - start)); n > 0) out.push_back(int(n));
        start = end + 1;
    }
    return out;
}

// This is the inverse of separatorName. "Tabulation" gives a tab and a one-character name gives
// that character. Any other text falls back to ';'.
char separatorOf(const std::string& name) {
    if (name == "Tabulation") return '\t';
    return name.size() == 1 ? name[0] : ';';
}

// The match is against the names thousandsName stores. An unknown name is read as Thousands::None.
Thousands thousandsOf(const std::string& name) {
    for (Thousands t : {Thousands::None, Thousands::Space, Thousands::NoBreakSpace, Thousands::Point})
        if (thousandsName(t) == name) return t;
    return Thousands::None;
}

Params rowOf(const ImportProfile& p) {
    return {p.name,
            separatorName(p.separator),
            charsetName(p.charset),
            std::to_string(p.skipLines),
            std::to_string(p.dateColumn),
            p.dateFormat,
            columnsText(p.labelColumns),
            std::to_string(p.amountColumn),
            std::to_string(p.debitColumn),
            std::to_string(p.creditColumn),
            std::string(1, p.decimalSeparator),
            thousandsName(p.thousands),
            std::to_string(p.referenceColumn),
            p.balanceLines ? "1" : "0",
            std::to_string(p.dayWindow)};
}

// This reads the current row of kParams. Any charset text other than the Windows-1252 name is read
// as UTF-8, and an empty decimal field gives ','.
ImportProfile profileOfRow(Db& db) {
    auto text = [&db](int c) { return db.text(kParams, c); };
    auto number = [&db](int c) { return int(db.integer(kParams, c)); };
    ImportProfile p;
    p.name = text(0);
    p.separator = separatorOf(text(1));
    p.charset = text(2) == charsetName(Charset::Windows1252) ? Charset::Windows1252 : Charset::Utf8;
    p.skipLines = number(3);
    p.dateColumn = number(4);
    p.dateFormat = text(5);
    p.labelColumns = columnsOf(text(6));
    p.amountColumn = number(7);
    p.debitColumn = number(8);
    p.creditColumn = number(9);
    p.decimalSeparator = text(10).empty() ? ',' : text(10)[0];
    p.thousands = thousandsOf(text(11));
    p.referenceColumn = number(12);
    p.balanceLines = number(13) != 0;
    p.dayWindow = number(14);
    return p;
}

bool hasTable(Db& db) {
    const bool found = db.scalar(kParams, "select count(*) from sqlite_master where type='table' and name=?",
                                 {kImportProfileTable}) > 0;
    release(db);
    return found;
}

} // namespace

// The list is built once, on the first call, and stays for the program's life. Fields that are not
// set keep ImportProfile's defaults. Each name is the key both in the profile table and in
// kOfferedTable.
const std::vector<ImportProfile>& shippedImportProfiles() {
    static const std::vector<ImportProfile> profiles = [] {
        std::vector<ImportProfile> list;
        ImportProfile signedAmount;
        signedAmount.name = "CSV ; montant signé (1 234,56)";
        signedAmount.labelColumns = {2};
        signedAmount.amountColumn = 3;
        signedAmount.referenceColumn = 4;
        list.push_back(signedAmount);

        ImportProfile debitCredit;
        debitCredit.name = "CSV ; débit et crédit, Windows-1252 (1.234,56)";
        debitCredit.charset = Charset::Windows1252;
        debitCredit.referenceColumn = 2;
        debitCredit.labelColumns = {3, 4};
        debitCredit.debitColumn = 5;
        debitCredit.creditColumn = 6;
        debitCredit.thousands = Thousands::Point;
        list.push_back(debitCredit);

        ImportProfile balances;
        balances.name = "CSV , avec soldes (jj-mm-aa, 1234.56)";
        balances.separator = ',';
        balances.skipLines = 3;
        balances.dateFormat = "jj-mm-aa";
        balances.labelColumns = {2};
        balances.debitColumn = 3;
        balances.creditColumn = 4;
        balances.decimalSeparator = '.';
        balances.thousands = Thousands::None;
        balances.balanceLines = true;
        list.push_back(balances);

        ImportProfile iso;
        iso.name = "CSV , international (aaaa-mm-jj, 1234.56)";
        iso.separator = ',';
        iso.dateFormat = "aaaa-mm-jj";
        iso.labelColumns = {2};
        iso.amountColumn = 3;
        iso.referenceColumn = 4;
        iso.decimalSeparator = '.';
        iso.thousands = Thousands::None;
        list.push_back(iso);
        return list;
    }();
    return profiles;
}

// Each shipped profile is inserted and recorded as offered in one immediate transaction, so a
// profile is never recorded without its row. "insert or ignore" keeps a user's profile that
// already has the same name. Because the offered record stays after a delete, a deleted shipped
// profile is not added back. On failure the transaction is rolled back and false is returned.
bool ensureImportProfiles(Db& db) {
    if (!db.update(kParams, std::string("create table if not exists ") + kImportProfileTable +
                                " (nom text primary key, separateur text, jeu text, lignesignorees integer,"
                                " coldate integer, formatdate text, colslibelle text, colmontant integer,"
                                " coldebit integer, colcredit integer, decimale text, milliers text,"
                                " colreference integer, soldes integer, jours integer)") ||
        !db.update(kParams,
                   std::string("create table if not exists ") + kOfferedTable + " (nom text primary key)"))
        return false;
    for (const ImportProfile& p : shippedImportProfiles()) {
        const bool offered =
            db.scalar(kParams, std::string("select count(*) from ") + kOfferedTable + " where nom=?",
                      {p.name}) > 0;
        release(db);
        if (offered) continue;
        const Params row = rowOf(p);
        if (!db.update(kParams, "begin immediate")) return false;
        const bool ok =
            db.update(kParams,
                      std::string("insert or ignore into ") + kImportProfileTable + " (" + kColumns +
                          ") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                      row) &&
            db.update(kParams, std::string("insert into ") + kOfferedTable + " (nom) values (?)", {p.name}) &&
            db.update(kParams, "commit");
        if (!ok) {
            db.update(kParams, "rollback");
            return false;
        }
    }
    return true;
}

// The result is empty when param.db is not open or the table does not exist yet. Profiles are
// ordered by name.
std::vector<ImportProfile> importProfiles(Db& db) {
    std::vector<ImportProfile> out;
    if (!db.isOpen(kParams) || !hasTable(db)) return out;
    if (db.query(kParams,
                 std::string("select ") + kColumns + " from " + kImportProfileTable + " order by nom"))
        while (db.next(kParams))
            out.push_back(profileOfRow(db));
    release(db);
    return out;
}

// This is a linear search for an exact name over the full list. It returns nullopt when no profile
// has that name.
std::optional<ImportProfile> importProfile(Db& db, const std::string& name) {
    for (ImportProfile& p : importProfiles(db))
        if (p.name == name) return std::move(p);
    return std::nullopt;
}

// The tables are created first, and the shipped profiles seeded, on a param.db that has none.
// Because "insert or replace" is keyed by the name, saving under an existing name overwrites that
// profile.
bool saveImportProfile(Db& db, const ImportProfile& profile) {
    return ensureImportProfiles(db) &&
           db.update(kParams,
                     std::string("insert or replace into ") + kImportProfileTable + " (" + kColumns +
                         ") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     rowOf(profile));
}

// Returns true when there is no table, since there is then nothing to delete. The offered record
// is left in place, so a shipped profile stays deleted.
bool deleteImportProfile(Db& db, const std::string& name) {
    return !hasTable(db) ||
           db.update(kParams, std::string("delete from ") + kImportProfileTable + " where nom=?", {name});
}

std::string separatorName(char separator) {
    return separator == '\t' ? "Tabulation" : std::string(1, separator);
}

// These texts are the ones stored in the milliers column, and thousandsOf reads them back. A value
// outside the four cases is stored as "aucun".
std::string thousandsName(Thousands thousands) {
    switch (thousands) {
    case Thousands::None:
        return "aucun";
    case Thousands::Space:
        return "espace";
    case Thousands::NoBreakSpace:
        return "espace insécable";
    case Thousands::Point:
        return "point";
    }
    return "aucun";
}

std::string charsetName(Charset charset) {
    return charset == Charset::Windows1252 ? "Windows-1252" : "UTF-8";
}

// {3, 4} gives "3+4", and an empty list gives an empty text.
std::string columnsText(const std::vector<int>& columns) {
    std::string out;
    for (int c : columns)
        out += (out.empty() ? "" : "+") + std::to_string(c);
    return out;
}

} // namespace store
