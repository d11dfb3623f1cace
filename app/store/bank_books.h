#pragma once
// The bank's side of the books, in imp.db: the statements imported for each bank account, their lines as
// the bank wrote them, and the matches between statement lines and entry lines (keyed by folio and line:
// the entry lines never change for them). Each change is a record of the trail (items B, Q and R) that
// the integrity check replays.
#include "store/db.h"
#include "store/matches.h"
#include "store/trail.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace store {

inline constexpr const char* kStatementTable = "freleve";
inline constexpr const char* kStatementLineTable = "freleveligne";
inline constexpr const char* kMatchTable = "frappro";

// A statement: its balances are the company's position at the bank (money it has is positive: the
// statement's credit balance).
struct BankStatement {
    std::int64_t id = 0;
    std::string account, number;
    std::string start, end; // dd/mm/yyyy
    std::int64_t endDatenum = 0;
    std::int64_t opening = 0, closing = 0;
    int dayWindow = 5;  // the automatic matching's ± days
    std::string origin; // the year a statement's open lines were carried from; empty for an import
    bool operator==(const BankStatement&) const = default;
};

// A line as the bank wrote it: its debit takes money from the company, its credit brings some.
struct BankStatementLine {
    std::int64_t statement = 0;
    int line = 0; // 1, 2, 3… in the file's order
    std::string date;
    std::int64_t datenum = 0;
    std::string label, reference;
    std::int64_t debit = 0, credit = 0;
    bool operator==(const BankStatementLine&) const = default;
};

// One member of a match: an entry line (folio, line) or a statement line (statement, line); the other
// pair is 0. Every member of a match shares its code.
struct MatchMember {
    std::int64_t code = 0;
    std::int64_t folio = 0, ligne = 0;
    std::int64_t statement = 0, line = 0;
    std::string date; // the day it was matched
    bool operator==(const MatchMember&) const = default;
};

// Creates the three tables in imp.db (`place`) when missing, inside the caller's transaction.
bool ensureBankTables(Db& db, const TrailPlace& place = {});
// Whether imp.db holds them (a year that never had a statement has none).
bool hasBankTables(Db& db, const TrailPlace& place = {});

// A matched entry line cannot be changed or deleted: the match would name a line that is not there.
inline constexpr const char* kMatchedLineText = kReconciledLineText;
// Whether that line of the folio, or any line of it when `ligne` is empty, is in a bank match.
bool hasMatchedLine(Db& db, const std::string& folio, const std::string& ligne = {});

std::string statementItem(const BankStatement& s);
std::string statementLineItem(const BankStatementLine& l);
std::string matchItem(const MatchMember& m);

// Every statement, statement line and match stored, as items (statements by id, lines by statement and
// line, matches by code); none when the tables are missing.
std::vector<std::string> bankItems(Db& db, const TrailPlace& place = {});

// The rows of the current result set, columns in the order of the tables.
BankStatement statementOfRow(Db& db, int conn, int first = 0);
BankStatementLine statementLineOfRow(Db& db, int conn, int first = 0);
MatchMember matchOfRow(Db& db, int conn, int first = 0);
inline constexpr const char* kStatementColumns =
    "id,numcpte,numero,datedebut,datefin,datenumfin,soldedebut,soldefin,jours,origine";
// The columns a statement is written with (all but its id), and its values in that order.
inline constexpr const char* kStatementValueColumns =
    "numcpte,numero,datedebut,datefin,datenumfin,soldedebut,soldefin,jours,origine";
Params statementValues(const BankStatement& s);
inline constexpr const char* kStatementLineColumns =
    "releve,ligne,date,datenum,libelle,reference,debit,credit";
inline constexpr const char* kMatchColumns = "code,folio,ligne,releve,rligne,daterappro";

// What a year's end carries for the bank, in the year's imp.db at `place`.
// For each bank account with a statement, one statement whose origin is the year: its lines are the
// year's statement lines not matched, its closing balance the year's last statement's (so the next
// year's état de rapprochement starts from the bank's balance), its opening that less its lines.
struct CarriedStatement {
    BankStatement statement;              // id 0
    std::vector<BankStatementLine> lines; // statement and line 0
    bool operator==(const CarriedStatement&) const = default;
};
std::optional<std::vector<CarriedStatement>> statementsToCarry(Db& db, const TrailPlace& place, int year);
// The bank accounts that have a statement, by number. nullopt when a read broke off.
std::optional<std::vector<std::string>> accountsWithStatements(Db& db, const TrailPlace& place);

// Whether the carried statements of the year at `place` are `wanted` (ids and line numbers aside).
std::optional<bool> carriedStatementsAre(Db& db, const TrailPlace& place,
                                         const std::vector<CarriedStatement>& wanted);
// Inside the caller's transaction: the carried statements of the year at `place` become `wanted`. A
// statement keeps its id and the lines it keeps their numbers and matches; a line that goes takes its
// match with it (whole). Items gone and added are appended to `before` and `after`.
bool replaceCarriedStatements(Db& db, const TrailPlace& place, const std::vector<CarriedStatement>& wanted,
                              std::vector<std::string>& before, std::vector<std::string>& after);
// Inside the caller's transaction, when opening items go: the bank matches holding one of them go whole.
bool releaseBankMatchesOn(Db& db, const TrailPlace& place, const std::vector<std::int64_t>& items,
                          std::vector<std::string>& before);

} // namespace store
