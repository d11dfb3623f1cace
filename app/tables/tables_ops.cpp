#include "tables/tables_ops.h"

#include "store/accounts.h"
#include "store/amounts.h"
#include "store/locks.h"
#include "store/opening_items.h"
#include "store/tables_trail.h"
#include "store/trail.h"
#include "store/year_state.h"
#include "ui/year_guard.h"

#include <algorithm>

namespace tables {

using store::kTables;

namespace {

// Does the table hold a row whose key column equals `key`? Reads the connection's result set.
bool exists(store::Db& db, const char* sql, const std::string& key) {
    db.query(kTables, sql, {key});
    return db.next(kTables);
}

// An opening balance as typed, in centimes; an empty field is zero.
std::string openingCentimes(const std::string& typed) {
    return store::amountToCentimes(store::trim(typed).empty() ? "0" : typed);
}

// An opening amount that does not read ("1.250,50", "1 250,50 DA") is refused: taking it as zero
// would overwrite the stored balance. Returns the refusal, or nullptr.
const char* openingRefusal(const std::string& debit, const std::string& credit) {
    const auto wrong = [](const std::string& typed) {
        return !store::trim(typed).empty() && !store::isValidAmount(typed);
    };
    if (wrong(debit)) return "Solde d'ouverture débit incorrect !";
    if (wrong(credit)) return "Solde d'ouverture crédit incorrect !";
    // A third decimal would be dropped without a word.
    if (store::hasMoreThanTwoDecimals(debit) || store::hasMoreThanTwoDecimals(credit))
        return store::kTooManyDecimals;
    return nullptr;
}

// Lines of the year that use a journal or an account: deleting the reference row would take them out
// of the trial balance and the statements while the journals still list them.
// A read that breaks off (told by the error box) counts as used: nothing is deleted on it.
bool usedByEntries(store::Db& db, const char* column, const std::string& value) {
    const std::uint64_t failures = db.failures();
    const bool used = db.query(store::kEntries,
                               std::string("select 1 from fimp where ") + column + "=? limit 1", {value}) &&
                      db.next(store::kEntries);
    db.query(store::kEntries, "select 1 where 0");
    return used || db.failures() != failures;
}

std::string groupedAmount(const std::string& centimes) {
    return store::groupThousands(store::centimesToAmount(centimes));
}

void removeLines(ui::GridRows& grid, const std::string& number) {
    grid.keepIf([&](const ui::GridRow& row) { return row.cell(0) != number; });
}

// Writes a change of the journals with its record, when it changes what
// the record holds (before and after differ), in one transaction.
bool writeWithTrail(store::Db& db, const char* sql, const store::Params& params, const char* operation,
                    const std::string& before, const std::string& after) {
    return store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
        return db.update(kTables, sql, params) &&
               (before == after || store::appendTrail(db, trail, operation, before, after));
    });
}

// As the integer columns store it ("000" typed is 0).
std::string openingItemOf(const std::string& number, const std::string& debit, const std::string& credit) {
    const std::string d = std::to_string(store::parseCentimes(debit));
    const std::string c = std::to_string(store::parseCentimes(credit));
    return store::hasOpening(d, c) ? store::openingItem(number, d, c) : std::string();
}

} // namespace

// ---- Journals ----

ui::GridRows loadJournalGrid(store::Db& db) {
    ui::GridRows rows;
    db.query(kTables, "select * from fjl order by lib");
    while (db.next(kTables))
        rows.push_back(ui::GridRow({db.text(kTables, 0), db.text(kTables, 1), "", ""}));
    return rows;
}

std::optional<std::string> lookUpJournal(store::Db& db, const std::string& code) {
    if (!exists(db, "select * from fjl where codejl=?", code)) return std::nullopt;
    return db.text(kTables, 1);
}

bool saveJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& code, const std::string& title,
                 ui::GridRows& grid) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (code.empty()) {
        dialogs.message(kErrorTitle, "Code journal incorrect!");
        return false;
    }
    if (title.empty()) {
        dialogs.message(kErrorTitle, "Libellé du joiurnal incorrect ! ");
        return false;
    }
    const std::optional<std::string> before = lookUpJournal(db, code);
    const std::string after = store::journalItem(code, title);
    const bool written =
        before ? writeWithTrail(db, "Update fjl set lib=? where codejl=?", {title, code},
                                store::trail_op::kJournal, store::journalItem(code, *before), after)
               : writeWithTrail(db, "insert into fjl (codejl,lib)  values (?,?)", {code, title},
                                store::trail_op::kJournal, "", after);
    grid = loadJournalGrid(db);
    return written;
}

bool deleteJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& code, ui::GridRows& grid) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (!exists(db, "select * from fjl where codejl=?", code)) {
        dialogs.message(kErrorTitle, "Code journal introuvable dans la table !");
        return false;
    }
    const std::string title = db.text(kTables, 1);
    if (usedByEntries(db, "jl", code)) {
        dialogs.message(kErrorTitle, "Ce journal contient des écritures : suppression impossible !");
        return false;
    }
    const bool deleted = writeWithTrail(db, "delete from fjl where codejl=?", {code},
                                        store::trail_op::kJournal, store::journalItem(code, title), "");
    grid = loadJournalGrid(db);
    return deleted;
}

// ---- General chart of accounts ----

ui::GridRows loadGeneralAccountGrid(store::Db& db) {
    // The opening balances are shown as a save shows them: a row copied into the form and saved again
    // keeps its balances instead of overwriting them with zero.
    ui::GridRows rows;
    db.query(kTables, "select * from fpcg order by numcpte");
    while (db.next(kTables))
        rows.push_back(ui::GridRow({db.text(kTables, 0), db.text(kTables, 1),
                                    store::centimesToAmount(db.text(kTables, 2)),
                                    store::centimesToAmount(db.text(kTables, 3))}));
    return rows;
}

std::optional<AccountForm> lookUpGeneralAccount(store::Db& db, const std::string& number) {
    if (!exists(db, "select * from fpcg where numcpte=?", number)) return std::nullopt;
    return AccountForm{number, db.text(kTables, 1), store::centimesToAmount(db.text(kTables, 2)),
                       store::centimesToAmount(db.text(kTables, 3))};
}

bool saveGeneralAccount(store::Db& db, ui::Dialogs& dialogs, const AccountForm& form, ui::GridRows& grid) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (form.number.empty()) {
        dialogs.message(kErrorTitle, "N° de compte incorrect!");
        return false;
    }
    if (form.title.empty()) {
        dialogs.message(kErrorTitle, "Intitulé du compte incorrect ! ");
        return false;
    }
    if (const char* refusal = openingRefusal(form.openingDebit, form.openingCredit)) {
        dialogs.message(kErrorTitle, refusal);
        return false;
    }
    const std::string debit = openingCentimes(form.openingDebit);
    const std::string credit = openingCentimes(form.openingCredit);
    // This grid shows plain amounts, not grouped.
    ui::GridRow line(
        {form.number, form.title, store::centimesToAmount(debit), store::centimesToAmount(credit)});

    const bool known = exists(db, "select * from fpcg where numcpte=?", form.number);
    const bool written = store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
        const std::vector<std::string> before = store::chartItemsOf(db, kTables, "main", form.number);
        return (known
                    ? db.update(kTables, "Update fpcg set LibCpte=?,soldeouvD=?,soldeouvC=? where numcpte=?",
                                {form.title, debit, credit, form.number})
                    : db.update(kTables,
                                "insert into fpcg (numcpte,LibCpte,SoldeouvD, SoldeOuvC)  values (?,?,?,?)",
                                {form.number, form.title, debit, credit})) &&
               store::recordTablesChange(db, trail, store::trail_op::kChart, before,
                                         store::chartItemsOf(db, kTables, "main", form.number));
    });
    if (!written) return false;
    if (known) {
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (grid.cell(i, 0) == form.number) {
                grid.set(i, line);
                break;
            }
    } else {
        grid.push_back(std::move(line));
    }
    return true;
}

bool deleteGeneralAccount(store::Db& db, ui::Dialogs& dialogs, const std::string& number,
                          ui::GridRows& grid) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (!exists(db, "select * from fpcg where numcpte=?", number)) {
        dialogs.message(kErrorTitle, "N° de compte introuvable dans le plan comptable !");
        return false;
    }
    const bool deleted = store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
        const std::vector<std::string> before = store::chartItemsOf(db, kTables, "main", number);
        return db.update(kTables, "delete from fpcg where numcpte=?", {number}) &&
               store::recordTablesChange(db, trail, store::trail_op::kChart, before, {});
    });
    if (!deleted) return false;
    removeLines(grid, number);
    return true;
}

// ---- Sub-accounts ----

ui::GridRows loadSubAccountGrid(store::Db& db, bool sortByTitle) {
    ui::GridRows rows;
    db.query(kTables,
             sortByTitle ? "select * from fpcd order by lib" : "select * from fpcd order by numcpte");
    while (db.next(kTables)) {
        ui::GridRow row({db.text(kTables, 0), db.text(kTables, 1), groupedAmount(db.text(kTables, 2)),
                         groupedAmount(db.text(kTables, 3))});
        if (!store::isSubAccountNumber(row.cell(0))) {
            row.text = kNonConformingText;
            row.background = kNonConformingBackground;
        }
        rows.push_back(row);
    }
    return rows;
}

std::optional<AccountForm> lookUpSubAccount(store::Db& db, const std::string& number) {
    if (!exists(db, "select * from fpcd where numcpte=?", number)) return std::nullopt;
    return AccountForm{number, db.text(kTables, 1), groupedAmount(db.text(kTables, 2)),
                       groupedAmount(db.text(kTables, 3))};
}

bool saveSubAccount(store::Db& db, ui::Dialogs& dialogs, const AccountForm& form, bool sortByTitle,
                    ui::GridRows& grid, const std::optional<store::ThirdParty>& party,
                    const std::optional<store::BankDetails>& bank) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (form.number.empty()) {
        dialogs.message(kErrorTitle, "N° de compte incorrect!");
        return false;
    }
    if (form.title.empty()) {
        dialogs.message(kErrorTitle, "Intitulé du compte incorrect ! ");
        return false;
    }
    if (const char* refusal = openingRefusal(form.openingDebit, form.openingCredit)) {
        dialogs.message(kErrorTitle, refusal);
        return false;
    }
    // Six digits and nothing else: a sign, a point or a space would put the account outside every
    // report's range and every statement's prefix.
    if (!store::isSubAccountNumber(form.number)) {
        const bool digitsOnly =
            std::all_of(form.number.begin(), form.number.end(), [](char c) { return c >= '0' && c <= '9'; });
        dialogs.message(kErrorTitle, digitsOnly ? "N° de compte incorrect! (6 chiffres obligatoires)"
                                                : "N° de compte incorrect!");
        return false;
    }
    if (party) {
        const std::string delay = store::trim(party->delay);
        if (!delay.empty() && (delay.size() > 3 || !std::all_of(delay.begin(), delay.end(), [](char c) {
                                   return c >= '0' && c <= '9';
                               }))) {
            dialogs.message(kErrorTitle, "Délai de paiement incorrect (un nombre de jours) !");
            return false;
        }
        // Its lettrage would stay with nothing to show or undo it.
        if (!store::isThirdPartyAccount(form.number) && !party->lettrable) {
            const std::uint64_t failures = db.failures();
            const auto kept = store::thirdPartyOf(db, form.number);
            const auto matches = kept && kept->lettrable ? store::matchesOf(db, form.number)
                                                         : std::optional<std::vector<store::Match>>{};
            if (db.failures() != failures) return false;
            if (matches && !matches->empty()) {
                dialogs.message(kErrorTitle, kStillLetteredText);
                return false;
            }
        }
    }
    // Only a bank account has them; what another account's hidden fields hold is not written.
    std::optional<store::BankDetails> bankKept;
    if (bank && store::isBankAccountNumber(form.number)) {
        const std::optional<std::string> rib = store::keptRib(store::trim(bank->rib));
        if (!rib) {
            dialogs.message(kErrorTitle, store::kRibRefusal);
            return false;
        }
        bankKept = store::BankDetails{store::trim(bank->bank), store::trim(bank->agency), *rib};
    }
    const std::string debit = openingCentimes(form.openingDebit);
    const std::string credit = openingCentimes(form.openingCredit);
    const bool known = exists(db, "select * from fpcd where numcpte=?", form.number);
    const std::string before =
        known ? openingItemOf(form.number, db.text(kTables, 2), db.text(kTables, 3)) : "";
    const std::string after = openingItemOf(form.number, debit, credit);
    // The opening balances come before every line of the exercise: a closed period covers them (a read
    // that broke off, told by the error box, changes nothing either).
    if (before != after) {
        if (const auto carried = store::carriedOpeningsRefusal(db)) {
            dialogs.message(kErrorTitle, *carried);
            return false;
        }
        const std::uint64_t failures = db.failures();
        const auto lock = store::lockDate(db);
        if (db.failures() != failures) return false;
        if (lock) {
            dialogs.message(kErrorTitle, store::closedPeriodText(lock->date));
            return false;
        }
        // Its items add up to it, and a lettered opening would no longer balance its lettrage.
        const auto items = store::openingItemsOf(db, store::TrailPlace{}, form.number);
        const auto matches = store::matchesOf(db, form.number);
        if (db.failures() != failures) return false;
        if (!items->empty()) {
            dialogs.message(kErrorTitle, kDetailedOpeningText);
            return false;
        }
        if (std::any_of(matches->begin(), matches->end(), [](const store::Match& m) {
                return m.line == store::LineKey{0, 0};
            })) {
            dialogs.message(kErrorTitle, store::kLetteredLineText);
            return false;
        }
    }
    std::optional<store::ThirdParty> kept = party;
    if (kept) {
        kept->account = form.number;
        // The identity is a client's or a supplier's; other accounts keep only the flag.
        if (store::isThirdPartyAccount(form.number))
            kept->lettrable = false;
        else
            kept = store::ThirdParty{form.number, party->lettrable, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        kept->delay = store::trim(kept->delay);
        if (kept->delay.size() > 1)
            kept->delay.erase(0, std::min(kept->delay.find_first_not_of('0'), kept->delay.size() - 1));
    }
    // The sub-account's own record (creation, title) comes before its opening's; its third-party and
    // bank details go in the same transaction.
    const bool written = store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
        const std::vector<std::string> account = store::subAccountItemsOf(db, kTables, "main", form.number);
        const std::vector<std::string> party = store::thirdPartyItemsOf(db, kTables, "main", form.number);
        return (known ? db.update(kTables, "Update fpcd set lib=?,soldeouvD=?,soldeouvC=? where numcpte=?",
                                  {form.title, debit, credit, form.number})
                      : db.update(kTables,
                                  "insert into fpcd (numcpte,lib,SoldeouvD, SoldeOuvC)  values (?,?,?,?)",
                                  {form.number, form.title, debit, credit})) &&
               store::recordTablesChange(db, trail, store::trail_op::kSubAccount, account,
                                         store::subAccountItemsOf(db, kTables, "main", form.number)) &&
               (before == after || store::appendTrail(db, trail, store::trail_op::kOpening, before, after)) &&
               (!kept || store::saveThirdParty(db, *kept)) &&
               (!bankKept || store::saveBankDetails(db, form.number, *bankKept)) &&
               // A third party's NIF or a RIB redirects tax lists and payments: each change is recorded.
               store::recordTablesChange(db, trail, store::trail_op::kThirdParty, party,
                                         store::thirdPartyItemsOf(db, kTables, "main", form.number));
    });
    grid = loadSubAccountGrid(db, sortByTitle);
    return written;
}

bool deleteSubAccount(store::Db& db, ui::Dialogs& dialogs, const std::string& number, ui::GridRows& grid) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (!exists(db, "select * from fpcd where numcpte=?", number)) {
        dialogs.message(kErrorTitle, "N° de compte introuvable dans la table des sous-comptes !");
        return false;
    }
    // An opening balance is part of the books as much as a line: the closing would lose it.
    if (db.integer(kTables, 2) != 0 || db.integer(kTables, 3) != 0 || usedByEntries(db, "numcpte", number)) {
        dialogs.message(kErrorTitle, "Ce compte est mouvementé : suppression impossible !");
        return false;
    }
    const bool deleted = store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
        const std::vector<std::string> before = store::subAccountItemsOf(db, kTables, "main", number);
        const std::vector<std::string> party = store::thirdPartyItemsOf(db, kTables, "main", number);
        return db.update(kTables, "delete from fpcd where numcpte=?", {number}) &&
               db.update(kTables, "delete from ftiers where numcpte=?", {number}) &&
               store::deleteBankDetails(db, number) &&
               store::recordTablesChange(db, trail, store::trail_op::kSubAccount, before, {}) &&
               store::recordTablesChange(db, trail, store::trail_op::kThirdParty, party, {});
    });
    if (!deleted) return false;
    removeLines(grid, number);
    return true;
}

store::ThirdParty lookUpThirdParty(store::Db& db, const std::string& number) {
    if (auto party = store::thirdPartyOf(db, number)) return *party;
    store::ThirdParty empty;
    empty.account = number;
    return empty;
}

} // namespace tables
