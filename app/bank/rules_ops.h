#pragma once
// The rules that turn statement lines the books lack into entries (« libellé contient FRAIS → 627100,
// journal BQ »), kept per company in table.db (carried to the next year with it), and the folio they
// propose for a statement's lines not yet matched: recorded only after the accountant's « Oui », then
// matched.
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank {

inline constexpr const char* kRuleTable = "fregle";

struct BankRule {
    std::int64_t id = 0;
    std::string account;  // the bank sub-account it is for; empty for every one
    std::string contains; // a text of the statement line's label (capitals and accents not told apart)
    std::string counterpart, journal;
    bool operator==(const BankRule&) const = default;
};

// In the order they were made: the first that fits a line is used.
std::vector<BankRule> bankRules(store::Db& db);
// « N° », « Compte bancaire », « Le libellé contient », « Compte », « Journal ».
ui::GridRows ruleRows(const std::vector<BankRule>& rules);
// Creates (id 0) or replaces the rule; refused with a box: no text, a counterpart that is not a
// sub-account, a journal not in the table, an account that is not a bank sub-account, a closed year.
std::optional<std::int64_t> saveBankRule(store::Db& db, ui::Dialogs& dialogs, const BankRule& rule);
bool deleteBankRule(store::Db& db, ui::Dialogs& dialogs, std::int64_t id);

// Whether the rule fits a statement line of `account` with that label.
bool ruleFits(const BankRule& rule, const std::string& account, const std::string& label);

// « Écritures par règles » for a statement: the lines not yet matched that a rule fits become one new
// folio (for each, the counterpart and the bank account, dated on the line's day, in the rule's journal),
// shown in a question (« Non » by default); on « Oui » the lines are recorded, each with its SAISIE
// record, and each bank line matched with its statement line. Lines of another year or of the closed
// period are left out and said. Returns the folio's number.
std::optional<std::int64_t> recordRuleEntries(store::Db& db, ui::Dialogs& dialogs, std::int64_t statement);

} // namespace bank
