#include "store/integrity.h"

#include "store/accounts.h"
#include "store/amounts.h"
#include "store/annexes.h"
#include "store/bank_books.h"
#include "store/dates.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "store/year_state.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace store {

namespace {

using Items = std::multiset<std::string>;
using Lines = std::vector<std::string>; // the line items of one folio, in no order

// The books as the records describe them, every value an encoded item.
struct Books {
    std::unordered_map<std::string, Lines> lines; // by folio
    std::map<std::string, std::string> openings;  // by account
    std::map<std::string, std::string> annexes;   // by exercise, schedule, row and column
    Items journals;
    Items validations;
    std::optional<std::string> lock;
    std::optional<std::string> closed;    // the closing's mark
    std::map<std::string, Items> figures; // closed years' figures that records carried, by year
    // The bank's side: statements by id, their lines by statement and line, match members by line.
    std::map<std::string, std::string> statements, statementLines, matches;

    std::vector<std::string> allLines() const {
        std::vector<std::string> out;
        for (const auto& [folio, items] : lines)
            out.insert(out.end(), items.begin(), items.end());
        return out;
    }
};

const std::string& field(const Item& item, std::size_t i) {
    static const std::string none;
    return i < item.fields.size() ? item.fields[i] : none;
}

// The line item's fields: folio, datefolio, datenum, jl, piece, ligne, numcpte, libop, debit, credit.
enum LineField { kFolio, kDateText, kDatenum, kJournal, kPiece, kLigne, kAccount, kLabel, kDebit, kCredit };

// The first field of an item without decoding the others: a year holds hundreds of thousands of lines.
std::string firstField(std::string_view text) {
    std::string out;
    for (std::size_t i = 2; i < text.size() && text[i] != '|'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The place of a typed annex cell: its item up to the value.
std::string annexKey(std::string_view text) {
    std::size_t at = 0;
    for (int bars = 0; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
            continue;
        }
        if (text[at] == '|' && ++bars == 5) break;
    }
    return std::string(text.substr(0, at));
}

// The key of a bank item: statements by id, their lines by statement and line, a match member by the
// line it names (entry or statement).
std::string bankKey(std::string_view text) {
    const std::optional<Item> item = decodeItem(text);
    if (!item) return std::string(text);
    switch (item->kind) {
    case ItemKind::StatementLine:
        return field(*item, 0) + "|" + field(*item, 1);
    case ItemKind::Match:
        return field(*item, 1) + "|" + field(*item, 2) + "|" + field(*item, 3) + "|" + field(*item, 4);
    default:
        return field(*item, 0);
    }
}

std::map<std::string, std::string>* bankMap(Books& books, ItemKind kind) {
    switch (kind) {
    case ItemKind::Statement:
        return &books.statements;
    case ItemKind::StatementLine:
        return &books.statementLines;
    case ItemKind::Match:
        return &books.matches;
    default:
        return nullptr;
    }
}

template <class Each> void forEachItem(std::string_view text, Each each) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start + 1 && text[start + 1] == '|')
            each(text.substr(start, end - start));
        else if (end > start)
            each(std::string_view()); // not an item
        start = end + 1;
    }
}

bool eraseOne(Items& items, std::string_view item) {
    auto it = items.find(std::string(item));
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

bool eraseOne(Lines& lines, std::string_view item) {
    auto it = std::find(lines.begin(), lines.end(), item);
    if (it == lines.end()) return false;
    *it = std::move(lines.back());
    lines.pop_back();
    return true;
}

class Replay {
  public:
    Books books;
    std::vector<std::string> problems;

    void apply(const TrailRecord& r) {
        // A closed year's trail ends with its closing.
        if (books.closed)
            problems.push_back("Enregistrement n° " + std::to_string(r.seq) + " (" + r.operation +
                               ") : ajouté après la clôture de l'exercice.");
        if (r.operation == trail_op::kGenesis) books = {};
        bool consistent = true, sealed = true;
        forEachItem(r.before, [&](std::string_view text) { consistent = remove(text) && consistent; });
        forEachItem(r.after, [&](std::string_view text) { sealed = add(text) && sealed; });
        if (!consistent)
            problems.push_back(
                "Enregistrement n° " + std::to_string(r.seq) + " (" + r.operation +
                ") : les valeurs avant ne correspondent pas aux enregistrements qui le précèdent.");
        if (!sealed)
            problems.push_back("Enregistrement n° " + std::to_string(r.seq) + " (" + r.operation +
                               ") : les lignes scellées ne correspondent pas aux enregistrements qui le "
                               "précèdent.");
    }

  private:
    bool remove(std::string_view text) {
        if (text.empty()) return false;
        switch (ItemKind(text[0])) {
        case ItemKind::Line:
            return eraseOne(books.lines[firstField(text)], text);
        case ItemKind::Opening: {
            auto it = books.openings.find(firstField(text));
            if (it == books.openings.end() || it->second != text) return false;
            books.openings.erase(it);
            return true;
        }
        case ItemKind::Journal:
            return eraseOne(books.journals, text);
        case ItemKind::Validation:
            return eraseOne(books.validations, text);
        case ItemKind::Lock:
            if (books.lock != text) return false;
            books.lock.reset();
            return true;
        case ItemKind::Lines: {
            // Every line goes at once; they must be those the records gave.
            const bool same = linesDigest(books.allLines()) == text;
            books.lines.clear();
            return same;
        }
        case ItemKind::Figures:
            return eraseOne(books.figures[firstField(text)], text);
        case ItemKind::Head:
        case ItemKind::Account: // the sub-accounts themselves are not part of the trail
            return true;
        case ItemKind::Sealed:
        case ItemKind::Closed:
            break; // never removed
        case ItemKind::Annex: {
            auto it = books.annexes.find(annexKey(text));
            if (it == books.annexes.end() || it->second != text) return false;
            books.annexes.erase(it);
            return true;
        }
        case ItemKind::Statement:
        case ItemKind::StatementLine:
        case ItemKind::Match: {
            auto& map = *bankMap(books, ItemKind(text[0]));
            auto it = map.find(bankKey(text));
            if (it == map.end() || it->second != text) return false;
            map.erase(it);
            return true;
        }
        }
        return false;
    }

    // False when a seal does not match the lines the records gave.
    bool add(std::string_view text) {
        if (text.empty()) return true;
        switch (ItemKind(text[0])) {
        case ItemKind::Line:
            books.lines[firstField(text)].emplace_back(text);
            break;
        case ItemKind::Opening:
            books.openings[firstField(text)] = std::string(text);
            break;
        case ItemKind::Journal:
            books.journals.emplace(text);
            break;
        case ItemKind::Validation:
            books.validations.emplace(text);
            break;
        case ItemKind::Lock:
            books.lock = std::string(text);
            break;
        case ItemKind::Sealed:
            return sealedLinesItem(books.lines) == text;
        case ItemKind::Closed:
            books.closed = std::string(text);
            break;
        case ItemKind::Figures:
            books.figures[firstField(text)].emplace(text);
            break;
        case ItemKind::Annex:
            books.annexes[annexKey(text)] = std::string(text);
            break;
        case ItemKind::Statement:
        case ItemKind::StatementLine:
        case ItemKind::Match:
            (*bankMap(books, ItemKind(text[0])))[bankKey(text)] = std::string(text);
            break;
        case ItemKind::Lines:
        case ItemKind::Head:
        case ItemKind::Account:
            break;
        }
        return true;
    }
};

// An amount as the grids show it when it reads as centimes, else as stored.
std::string shownAmount(const std::string& stored) {
    const bool digits = !stored.empty() && std::all_of(stored.begin() + (stored[0] == '-'), stored.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    return digits && stored != "-" ? formatCentimes(parseCentimes(stored)) : "« " + stored + " »";
}

std::string lineName(const Item& line) {
    return "Folio " + field(line, kFolio) + ", ligne " + field(line, kLigne) + " (compte " +
           field(line, kAccount) + ")";
}

// "débit 100.01 au lieu de 100.00" for each field that differs.
std::string lineChanges(const Item& stored, const Item& recorded) {
    static const std::pair<LineField, const char*> names[] = {
        {kDateText, "date"},  {kDatenum, "datenum"}, {kJournal, "journal"}, {kPiece, "pièce"},
        {kAccount, "compte"}, {kLabel, "libellé"},   {kDebit, "débit"},     {kCredit, "crédit"},
    };
    std::string text;
    for (const auto& [f, name] : names) {
        const std::string& now = field(stored, f);
        const std::string& was = field(recorded, f);
        if (now == was) continue;
        const bool amount = f == kDebit || f == kCredit;
        text += (text.empty() ? "" : ", ") + std::string(name) + " " + (amount ? shownAmount(now) : now) +
                " au lieu de " + (amount ? shownAmount(was) : was);
    }
    return text;
}

// Lines of one folio: those the records give against those stored.
void compareFolio(Lines recorded, Lines stored, std::vector<std::string>& problems) {
    std::sort(recorded.begin(), recorded.end());
    std::sort(stored.begin(), stored.end());
    if (recorded == stored) return;
    std::vector<std::string> missingText, extraText;
    std::set_difference(recorded.begin(), recorded.end(), stored.begin(), stored.end(),
                        std::back_inserter(missingText));
    std::set_difference(stored.begin(), stored.end(), recorded.begin(), recorded.end(),
                        std::back_inserter(extraText));
    std::vector<Item> missing, extra;
    for (const std::string& t : missingText)
        missing.push_back(*decodeItem(t));
    for (const std::string& t : extraText)
        extra.push_back(*decodeItem(t));
    for (const Item& was : missing) {
        auto same = std::find_if(extra.begin(), extra.end(),
                                 [&](const Item& now) { return field(now, kLigne) == field(was, kLigne); });
        if (same == extra.end()) {
            problems.push_back(lineName(was) + " : supprimée hors du programme.");
            continue;
        }
        problems.push_back(lineName(was) + " : modifiée hors du programme (" + lineChanges(*same, was) +
                           ").");
        extra.erase(same);
    }
    for (const Item& now : extra)
        problems.push_back(lineName(now) + " : ajoutée hors du programme.");
}

// The stored lines folio by folio, against the records'.
void compareLines(Db& db, const Books& books, std::vector<std::string>& problems) {
    std::unordered_set<std::string> seen;
    Lines stored;
    std::string folio;
    auto flush = [&] {
        auto it = books.lines.find(folio);
        compareFolio(it == books.lines.end() ? Lines{} : it->second, std::move(stored), problems);
        seen.insert(folio);
        stored.clear();
    };
    std::vector<std::string> fields(10);
    if (db.query(kEntries, std::string("select ") + kLineColumns + " from fimp order by folio")) {
        bool first = true;
        while (db.next(kEntries)) {
            for (int c = 0; c < 10; ++c)
                fields[std::size_t(c)] = db.text(kEntries, c);
            if (first || fields[0] != folio) {
                if (!first) flush();
                folio = fields[0];
                first = false;
            }
            stored.push_back(encodeItem(ItemKind::Line, fields));
        }
        if (!first) flush();
    }
    db.query(kEntries, "select 1 where 0");
    std::vector<std::string> gone;
    for (const auto& [f, items] : books.lines)
        if (!items.empty() && !seen.count(f)) gone.push_back(f);
    std::sort(gone.begin(), gone.end(), [](const std::string& a, const std::string& b) {
        return leadingInteger(a) != leadingInteger(b) ? leadingInteger(a) < leadingInteger(b) : a < b;
    });
    for (const std::string& f : gone)
        compareFolio(books.lines.at(f), {}, problems);
}

using Describe = std::string (*)(const Item& item);

// Items of one kind keyed by their first field: recorded against stored.
void compareKeyed(const std::map<std::string, std::string>& recorded,
                  const std::map<std::string, std::string>& stored, const std::string& name,
                  const std::string& what, Describe describe, std::vector<std::string>& problems) {
    const bool masculine = what.starts_with("solde") || what.starts_with("journal") ||
                           what.starts_with("relevé") || what.starts_with("rapprochement");
    const std::string e = masculine ? "" : "e";
    auto shown = [describe](const std::string& text) { return describe(*decodeItem(text)); };
    for (const auto& [key, was] : recorded) {
        auto it = stored.find(key);
        if (it == stored.end())
            problems.push_back(name + key + " : " + what + " supprimé" + e + " hors du programme.");
        else if (it->second != was)
            problems.push_back(name + key + " : " + what + " modifié" + e + " hors du programme (" +
                               shown(it->second) + " au lieu de " + shown(was) + ").");
    }
    for (const auto& [key, now] : stored)
        if (!recorded.count(key))
            problems.push_back(name + key + " : " + what + " ajouté" + e + " hors du programme (" +
                               shown(now) + ").");
}

std::string describeOpening(const Item& item) {
    return "débit " + shownAmount(field(item, 1)) + ", crédit " + shownAmount(field(item, 2));
}
std::string describeJournal(const Item& item) {
    return field(item, 1);
}
std::string describeValidation(const Item& item) {
    return "n° " + field(item, 1) + " du " + field(item, 2);
}
std::string describeLock(const Item& item) {
    return field(item, 0);
}
std::string describeMark(const Item& item) {
    return field(item, 0) + " le " + field(item, 1);
}
std::string describeFigures(const Item& item) {
    return "ouverture débit " + shownAmount(field(item, 3)) + ", crédit " + shownAmount(field(item, 4)) +
           ", mouvements débit " + shownAmount(field(item, 5)) + ", crédit " + shownAmount(field(item, 6));
}
std::string describeAnnex(const Item& item) {
    return "« " + field(item, 4) + " »";
}

std::string describeStatement(const Item& item) {
    return "du " + field(item, 3) + " au " + field(item, 4) + ", solde initial " +
           shownAmount(field(item, 6)) + ", solde final " + shownAmount(field(item, 7));
}
std::string describeStatementLine(const Item& item) {
    return field(item, 2) + " « " + field(item, 4) + " », débit " + shownAmount(field(item, 6)) +
           ", crédit " + shownAmount(field(item, 7));
}
std::string describeMatch(const Item& item) {
    return "n° " + field(item, 0) + " du " + field(item, 5);
}

// The bank's side as the records give it, against the tables, each item under a name the user knows.
void compareBank(Db& db, const Books& books, std::vector<std::string>& problems) {
    Books stored;
    for (const std::string& text : bankItems(db))
        (*bankMap(stored, ItemKind(text[0])))[bankKey(text)] = text;
    auto named = [](const std::map<std::string, std::string>& items, std::string (*name)(const Item&)) {
        std::map<std::string, std::string> out;
        for (const auto& [key, text] : items)
            out[name(*decodeItem(text))] = text;
        return out;
    };
    auto statementName = [](const Item& i) {
        return "n° " + field(i, 2) + " du compte " + field(i, 1) + " (id " + field(i, 0) + ")";
    };
    auto lineName = [](const Item& i) { return "relevé id " + field(i, 0) + ", ligne " + field(i, 1); };
    auto matchName = [](const Item& i) {
        return field(i, 1).empty() ? "relevé id " + field(i, 3) + ", ligne " + field(i, 4)
                                   : "folio " + field(i, 1) + ", ligne " + field(i, 2);
    };
    compareKeyed(named(books.statements, statementName), named(stored.statements, statementName), "Relevé ",
                 "relevé", describeStatement, problems);
    compareKeyed(named(books.statementLines, lineName), named(stored.statementLines, lineName), "Ligne de ",
                 "ligne de relevé", describeStatementLine, problems);
    compareKeyed(named(books.matches, matchName), named(stored.matches, matchName), "Rapprochement, ",
                 "rapprochement", describeMatch, problems);
}

std::map<std::string, std::string> keyed(const Items& items) {
    std::map<std::string, std::string> out;
    for (const std::string& text : items)
        out.emplace(field(*decodeItem(text), 0), text);
    return out;
}

void compareTables(Db& db, const Books& books, std::vector<std::string>& problems) {
    std::map<std::string, std::string> openings;
    Items journals, validations;
    std::optional<std::string> lock;
    if (db.query(kTables, "select numcpte,SoldeouvD,SoldeOuvC from fpcd"))
        while (db.next(kTables))
            if (hasOpening(db.text(kTables, 1), db.text(kTables, 2)))
                openings[db.text(kTables, 0)] =
                    openingItem(db.text(kTables, 0), db.text(kTables, 1), db.text(kTables, 2));
    if (db.query(kTables, "select codejl,lib from fjl"))
        while (db.next(kTables))
            journals.insert(journalItem(db.text(kTables, 0), db.text(kTables, 1)));
    db.query(kTables, "select 1 where 0");
    if (db.query(kEntries, "select folio,numero,datevalid from fvalidation"))
        while (db.next(kEntries))
            validations.insert(
                validationItem(db.text(kEntries, 0), db.text(kEntries, 1), db.text(kEntries, 2)));
    if (db.query(kEntries, "select datecloture,datenum from fverrou"))
        while (db.next(kEntries))
            lock = lockItem(db.text(kEntries, 0), db.text(kEntries, 1));
    db.query(kEntries, "select 1 where 0");

    compareKeyed(books.openings, openings, "Compte ", "solde d'ouverture", describeOpening, problems);
    compareKeyed(keyed(books.journals), keyed(journals), "Journal ", "journal", describeJournal, problems);
    compareKeyed(keyed(books.validations), keyed(validations), "Folio ", "validation", describeValidation,
                 problems);
    std::map<std::string, std::string> recordedLock, storedLock;
    if (books.lock) recordedLock[""] = *books.lock;
    if (lock) storedLock[""] = *lock;
    compareKeyed(recordedLock, storedLock, "Clôture de période", "date de clôture", describeLock, problems);

    std::map<std::string, std::string> recordedMark, storedMark;
    if (books.closed) recordedMark[""] = *books.closed;
    if (db.scalar(kEntries, "select count(*) from sqlite_master where type='table' and name=?",
                  {kClosedMarkTable}) > 0 &&
        db.query(kEntries, std::string("select exercice,datecloture from ") + kClosedMarkTable))
        while (db.next(kEntries))
            storedMark[""] = closedItem(db.text(kEntries, 0), db.text(kEntries, 1));
    db.query(kEntries, "select 1 where 0");
    compareKeyed(recordedMark, storedMark, "Clôture de l'exercice", "marque de clôture", describeMark,
                 problems);

    // The closed years' figures a record brought (a trial balance taken over), by sub-account.
    auto bySubAccount = [](const auto& items) {
        std::map<std::string, std::string> out;
        for (const std::string& text : items)
            out.emplace(field(*decodeItem(text), 1), text);
        return out;
    };
    for (const auto& [year, recorded] : books.figures) {
        const std::vector<std::string> stored =
            db.isOpen(kSheet) ? closedYearItems(db, kSheet, "main", int(leadingInteger(year)))
                              : std::vector<std::string>{};
        compareKeyed(bySubAccount(recorded), bySubAccount(stored), "Compte ", "solde de clôture " + year,
                     describeFigures, problems);
    }

    // The typed annex cells, named by exercise, schedule, row and column.
    std::map<std::string, std::string> annexes, recordedAnnexes;
    auto named = [](const std::string& text) {
        const Item item = *decodeItem(text);
        return "Exercice " + field(item, 0) + ", " + field(item, 1) + ", ligne " + field(item, 2) +
               ", colonne " + field(item, 3);
    };
    for (const std::string& text : annexItems(db))
        annexes[named(text)] = text;
    for (const auto& [key, text] : books.annexes)
        recordedAnnexes[named(text)] = text;
    compareKeyed(recordedAnnexes, annexes, "Annexe : ", "valeur", describeAnnex, problems);
}

} // namespace

namespace {

// Sub-accounts made before their numbers had to be six digits: nothing was altered, but no report range
// or statement prefix reads them as the chart means.
std::vector<std::string> nonConformingSubAccounts(Db& db) {
    std::vector<std::string> warnings;
    if (db.query(kTables, "select numcpte from fpcd order by numcpte"))
        while (db.next(kTables))
            if (!isSubAccountNumber(db.text(kTables, 0)))
                warnings.push_back(nonConformingSubAccountText(db.text(kTables, 0)));
    return warnings;
}

} // namespace

IntegrityReport checkIntegrity(Db& db) {
    IntegrityReport report;
    report.warnings = nonConformingSubAccounts(db);
    Replay replay;
    std::vector<std::string> chain;
    std::string previousHash;
    std::int64_t expected = 1;
    if (db.query(kEntries, "select seq,horodatage,operation,avant,apres,empreinte from fpiste order by seq"))
        while (db.next(kEntries)) {
            TrailRecord r{db.integer(kEntries, 0), db.text(kEntries, 1), db.text(kEntries, 2),
                          db.text(kEntries, 3),    db.text(kEntries, 4), db.text(kEntries, 5)};
            ++report.records;
            if (r.seq == 1 && r.operation != trail_op::kGenesis)
                chain.push_back("Enregistrement n° 1 : la piste d'audit ne commence pas par sa genèse.");
            if (chain.empty()) {
                if (r.seq != expected) {
                    chain.push_back("Enregistrement n° " + std::to_string(expected) +
                                    " : absent de la piste d'audit (supprimé hors du programme).");
                } else {
                    // The first record chains the previous exercise's head, which it names.
                    if (r.seq == 1)
                        if (auto head = decodeItem(r.before); head && head->kind == ItemKind::Head)
                            previousHash = field(*head, 1);
                    if (recordHash(previousHash, r) != r.hash)
                        chain.push_back("Enregistrement n° " + std::to_string(r.seq) + " (" + r.operation +
                                        ") : altéré, son empreinte ne correspond pas à son contenu.");
                }
            }
            previousHash = r.hash;
            expected = r.seq + 1;
            replay.apply(r);
        }
    db.query(kEntries, "select 1 where 0");

    if (report.records == 0) {
        const bool locked =
            db.scalar(kEntries, "select (select count(*) from fvalidation)+(select count(*) from fverrou)");
        db.query(kEntries, "select 1 where 0");
        report.problems.push_back(
            std::string("La piste d'audit est vide") +
            (locked ? " alors que des folios sont validés ou qu'une période est clôturée." : "."));
        return report;
    }
    report.problems = chain;
    report.problems.insert(report.problems.end(), replay.problems.begin(), replay.problems.end());
    compareLines(db, replay.books, report.problems);
    compareTables(db, replay.books, report.problems);
    compareBank(db, replay.books, report.problems);
    return report;
}

std::string integrityVerifiedText(std::int64_t records) {
    return "Intégrité vérifiée : " + std::to_string(records) + " enregistrement(s), aucune altération.";
}

namespace {

// A heading with its count, then at most `shown` lines and how many more.
std::string listed(const std::string& heading, const std::vector<std::string>& lines, std::size_t shown) {
    std::string text = heading + " (" + std::to_string(lines.size()) + ") :";
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i)
        text += "\n" + lines[i];
    if (lines.size() > shown) text += "\n… et " + std::to_string(lines.size() - shown) + " autre(s).";
    return text;
}

} // namespace

std::string integrityReportText(const IntegrityReport& report, std::size_t shown) {
    std::string text = report.intact() ? integrityVerifiedText(report.records)
                                       : listed("Altérations détectées", report.problems, shown);
    if (!report.warnings.empty()) text += "\n" + listed("Avertissements", report.warnings, shown);
    return text;
}

} // namespace store
