#include "store/integrity.h"

#include "store/accounts.h"
#include "store/amounts.h"
#include "store/annexes.h"
#include "store/bank_books.h"
#include "store/dates.h"
#include "store/declarations.h"
#include "store/file_damage.h"
#include "store/keyed_digest.h"
#include "store/lettering.h"
#include "store/liasse.h"
#include "store/opening_items.h"
#include "store/tables_trail.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "store/year_state.h"

#include "files/system.h"
#include "store/exercise.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace store {

namespace {

// The check's own connection: imp.db read-only, the year's other files attached to it.
constexpr int kView = 8;

void release(Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

using Items = std::multiset<std::string>;
using Lines = std::vector<std::string>; // the line items of one folio, in no order

// The chart, the sub-accounts and the identity as the records give them, once a record of their state
// began to follow them (ETAT DES TABLES); before it, their items are not checked.
struct ReferenceTables {
    bool followed = false;
    // By number; a number an earlier version stored twice keeps both.
    std::map<std::string, std::vector<std::string>> chart, subAccounts;
    std::vector<std::string> identity; // one item per row of fsociete
    // The third parties and bank details, followed from their own state record on.
    bool thirdPartiesFollowed = false;
    bool thirdPartiesStated = false; // by an ETAT DES TIERS record
    std::map<std::string, std::vector<std::string>> thirdParties, bankDetails;
};

// The books as the records describe them, every value an encoded item.
struct Books {
    ReferenceTables reference;
    std::unordered_map<std::string, Lines> lines; // by folio
    std::map<std::string, std::string> openings;  // by account
    std::map<std::string, std::string> annexes;   // by exercise, schedule, row and column
    std::map<std::string, std::string> liasse;    // the annual declaration's cells, the same way
    std::map<std::string, std::string> filings;   // the annual declarations filed, by exercise
    // The declarations' rules by nature and key, and the months' boxes by exercise, month, nature and code.
    std::map<std::string, std::string> declarations;
    std::map<std::string, std::string> matches;  // lettered lines, by folio, line and account
    std::map<std::string, std::string> dueDates; // by folio and line
    std::map<std::string, std::string> items;    // detailed opening items, by number
    Items journals;
    Items validations;
    std::unordered_set<std::string> validatedFolios;
    std::optional<std::string> lock;
    std::int64_t lockDatenum = 0;         // the closed period's last day, 0 when none
    std::optional<std::string> closed;    // the closing's mark
    std::map<std::string, Items> figures; // closed years' figures that records carried, by year
    // The bank's side: statements by id, their lines by statement and line, match members by line.
    std::map<std::string, std::string> statements, statementLines, bankMatches;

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

// An item up to its `fields`-th field included: the key of items replaced whole.
std::string leadingFields(std::string_view text, int fields) {
    std::size_t at = 0;
    for (int bars = 0; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
            continue;
        }
        if (text[at] == '|' && ++bars == fields + 1) break;
    }
    return std::string(text.substr(0, at));
}

// The place of a typed annex cell: its item up to the value.
std::string annexKey(std::string_view text) {
    return leadingFields(text, 4);
}

// The place of a declaration rule or a month's box: its item up to its value.
std::string declarationKey(std::string_view text) {
    return leadingFields(text, ItemKind(text[0]) == ItemKind::DeclarationSetting ? 2 : 4);
}

// The keyed items' maps of the books, by kind.
std::map<std::string, std::string>* keyedItems(Books& books, ItemKind kind, std::string& key,
                                               std::string_view text) {
    switch (kind) {
    case ItemKind::Match:
        key = leadingFields(text, 3);
        return &books.matches;
    case ItemKind::DueDate:
        key = leadingFields(text, 2);
        return &books.dueDates;
    case ItemKind::OpeningItem:
        key = leadingFields(text, 1);
        return &books.items;
    default:
        return nullptr;
    }
}

// The key of a bank item: statements by id, their lines by statement and line, a match member by the
// line it names (entry or statement).
std::string bankKey(std::string_view text) {
    const std::optional<Item> item = decodeItem(text);
    if (!item) return std::string(text);
    switch (item->kind) {
    case ItemKind::StatementLine:
        return field(*item, 0) + "|" + field(*item, 1);
    case ItemKind::BankMatch:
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
    case ItemKind::BankMatch:
        return &books.bankMatches;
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

// What a record of one kind may carry and touch, judged on the books as the records before it left
// them: a record that is well formed and well chained is still an alteration when the program could
// not have written it.
struct ReplayRule {
    std::string_view items; // the item kinds its before and after may hold
    // Lines of a validated folio or of the closed period may not be among its items.
    bool openLinesOnly = false;
    // Opening balances may change only while no period is closed (they come before every line).
    bool openingsBeforeLock = false;
    bool noValidatedFolio = false; // refused once any folio is validated
    bool firstOnly = false;        // only the trail's first record
};

const std::unordered_map<std::string_view, ReplayRule>& replayRules() {
    using namespace trail_op;
    static const std::unordered_map<std::string_view, ReplayRule> rules = {
        {kGenesis, {"HJOLANMEBQRZW", false, false, false, true}},
        {kLineAdded, {"LE", true}},
        {kLineReplaced, {"LE", true}},
        {kLineDeleted, {"LE", true}},
        {kFolioCancelled, {"LE", true}},
        {kReversal, {"LE", true}},
        {kFolioValidated, {"V"}},
        {kPeriodClosed, {"P"}},
        {kOpening, {"O", false, true}},
        {trail_op::kJournal, {"J"}},
        {kYearEnd, {"HSCF"}},
        // The openings carried from the previous year's closing, also into a closed period.
        {kCarriedForward, {"HOFNMBQRK"}},
        {kRestore, {"H"}},
        {kInitialisation, {"DOMENBQRKTX", false, true, true}},
        {kBalanceImport, {"OKF", false, true}},
        {kAnnex, {"A"}},
        {kSavedFigures, {"F"}},
        // Lettrage and due dates lie beside the lines: a validated folio or a closed period takes them.
        {kLettering, {"M"}},
        {kUnlettering, {"M"}},
        {kDueDate, {"E"}},
        // Bank statements and their matches lie beside the lines too.
        {kStatementImported, {"BQ"}},
        {kStatementDeleted, {"BQ"}},
        {kMatched, {"R"}},
        {kMatchUndone, {"R"}},
        // The reference tables: their state once, then each change.
        {kTablesState, {"GKITX"}},
        {kChart, {"G"}},
        {kSubAccount, {"K"}},
        {kIdentity, {"I"}},
        {trail_op::kThirdPartiesState, {"TX"}},
        {trail_op::kThirdParty, {"TX"}},
        // The same books, their files rewritten: nothing to carry.
        {trail_op::kPagesChecked, {""}},
        // The annual declaration lies beside the books: also after the closing, until it is filed.
        {trail_op::kLiasse, {"Y"}},
        {trail_op::kLiasseFiled, {"UY"}},
        // The declarations' rules, then the months' typed boxes and filed figures (judgeDeclaration).
        {trail_op::kDeclarationSettings, {"Z"}},
        {trail_op::kG50Typed, {"W"}},
        {trail_op::kG50Filed, {"W"}},
    };
    return rules;
}

// The key of a chart or sub-account item: its number.
std::string referenceKey(std::string_view text) {
    return firstField(text);
}

std::map<std::string, std::vector<std::string>>* referenceMap(ReferenceTables& tables, ItemKind kind) {
    return kind == ItemKind::ChartAccount  ? &tables.chart
           : kind == ItemKind::Account     ? &tables.subAccounts
           : kind == ItemKind::ThirdParty  ? &tables.thirdParties
           : kind == ItemKind::BankDetails ? &tables.bankDetails
                                           : nullptr;
}

bool isThirdPartyKind(std::string_view text) {
    return ItemKind(text[0]) == ItemKind::ThirdParty || ItemKind(text[0]) == ItemKind::BankDetails;
}

bool removeReference(ReferenceTables& tables, std::string_view text) {
    if (isThirdPartyKind(text) ? !tables.thirdPartiesFollowed : !tables.followed) return true;
    std::vector<std::string>& items = ItemKind(text[0]) == ItemKind::Identity
                                          ? tables.identity
                                          : (*referenceMap(tables, ItemKind(text[0])))[referenceKey(text)];
    auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

void addReference(ReferenceTables& tables, std::string_view text) {
    if (isThirdPartyKind(text) ? !tables.thirdPartiesFollowed : !tables.followed) return;
    if (ItemKind(text[0]) == ItemKind::Identity)
        tables.identity.emplace_back(text);
    else
        (*referenceMap(tables, ItemKind(text[0])))[referenceKey(text)].emplace_back(text);
}

// The state record starts following the reference tables, once; a closing names the head it follows.
template <class Name>
void judgeReference(const Name& name, const TrailRecord& r, const TrailHead& previous,
                    ReferenceTables& tables, std::vector<std::string>& problems) {
    if (r.operation == trail_op::kTablesState) {
        if (tables.followed)
            problems.push_back(name() +
                               " : l'état des tables était déjà enregistré (sa note dans imp.db a été "
                               "effacée hors du programme).");
        // The third parties too: the state a trail got before they were recorded has none of them, and
        // the ETAT DES TIERS record that such a trail gets next takes them as they are.
        tables = {};
        tables.followed = true;
        tables.thirdPartiesFollowed = true;
    }
    if (r.operation == trail_op::kThirdPartiesState) {
        // A state of the tables from before the third parties were recorded holds none of them: only
        // one that held some, or an earlier state of the third parties, makes this one a second.
        auto any = [](const std::map<std::string, std::vector<std::string>>& items) {
            return std::any_of(items.begin(), items.end(), [](const auto& e) { return !e.second.empty(); });
        };
        if (tables.thirdPartiesStated || any(tables.thirdParties) || any(tables.bankDetails))
            problems.push_back(name() +
                               " : l'état des tiers était déjà enregistré (sa note dans imp.db a été "
                               "effacée hors du programme).");
        tables.thirdParties.clear();
        tables.bankDetails.clear();
        tables.thirdPartiesFollowed = true;
        tables.thirdPartiesStated = true;
    }
    if (r.operation != trail_op::kYearEnd) return;
    forEachItem(r.before, [&](std::string_view text) {
        if (text.empty() || ItemKind(text[0]) != ItemKind::Head) return;
        const Item head = *decodeItem(text);
        if (field(head, 0) != std::to_string(previous.seq) || field(head, 1) != previous.hash)
            problems.push_back(name() + " : suivait l'enregistrement n° " + field(head, 0) + " (" +
                               fingerprintText({0, field(head, 1)}) +
                               "), que la piste ne contient plus à sa place : des enregistrements d'avant la "
                               "clôture ont été retirés ou refaits.");
    });
}

// What the streaming check keeps of each line: its keyed digest. The key is drawn once per process
// and never leaves it: lines can be compared by the sum of their digests (LineSum) only because nobody
// can choose lines whose digests cancel without knowing it.
class ItemDigests {
  public:
    ItemDigests() : key_(processDigestKey()) {}
    Digest of(std::string_view item) const { return keyedDigest(key_, item); }

  private:
    const DigestKey& key_;
};

// A multiset of lines as its count and the sum of its lines' keyed digests (each half modulo 2^64):
// two multisets are the same when these are, whatever order their lines were read in.
struct LineSum {
    std::uint64_t count = 0, low = 0, high = 0;
    void add(const Digest& d) {
        ++count;
        low += d[0];
        high += d[1];
    }
    bool operator==(const LineSum&) const = default;
};

// A line added (odd order) or removed (even) by record order / 2; removals of a record come first.
// The digest covers the whole item, its folio included: 24 bytes an event.
struct LineEvent {
    Digest digest;
    std::int64_t order;
    bool sameLine(const LineEvent& o) const { return digest == o.digest; }
    bool before(const LineEvent& o) const {
        if (digest[0] != o.digest[0]) return digest[0] < o.digest[0];
        if (digest[1] != o.digest[1]) return digest[1] < o.digest[1];
        return order < o.order;
    }
};

// The records replayed. With `digests`, the lines are kept as their digests only (the check of books
// that match their records, in little memory); whatever that cannot settle (lines that differ, an
// initialisation's digest of every line, records after a closing's seal) asks for the replay that keeps
// every line (`needsLines`), which also names what differs.
class Replay {
  public:
    // `keyedDigests`: the lettering, due dates and opening items as digests too.
    Replay(bool digests, bool keyedDigests) : digests_(digests), keyedDigests_(keyedDigests) {}
    Books books;
    std::vector<std::string> problems;
    std::vector<LineEvent> events;      // with digests: every line added or removed
    std::vector<LineEvent> keyedEvents; // with digests: every lettering, due date and opening item too
    std::optional<std::string> sealed;  // with digests: the closing's seal, settled against the stored lines
    bool needsLines = false;

    void apply(const TrailRecord& r) {
        auto name = [&] { return "Enregistrement n° " + std::to_string(r.seq) + " (" + r.operation + ")"; };
        // The two heads swap their buffers: no copy of a hash per record.
        previous_.seq = std::exchange(last_.seq, r.seq);
        previous_.hash.swap(last_.hash);
        last_.hash.assign(r.hash);
        const TrailHead& previous = previous_;
        // A closed year's trail ends with its closing, but for its annual declaration, which the seal of
        // its lines does not cover.
        const bool declaration = r.operation == trail_op::kLiasse || r.operation == trail_op::kLiasseFiled;
        if (sealed && !declaration) needsLines = true;
        if (books.closed && !declaration)
            problems.push_back(name() + " : ajouté après la clôture de l'exercice.");
        const auto rule = replayRules().find(r.operation);
        if (rule == replayRules().end()) {
            problems.push_back(name() + " : opération inconnue du programme.");
            return;
        }
        judge(name, r, rule->second);
        judgeDeclaration(name, r);
        if (r.operation == trail_op::kGenesis) {
            books = {};
            events.clear();
            keyedEvents.clear();
        }
        judgeReference(name, r, previous, books.reference, problems);
        seq_ = r.seq;
        bool consistent = true, sealedOk = true;
        forEachItem(r.before, [&](std::string_view text) { consistent = remove(text) && consistent; });
        forEachItem(r.after, [&](std::string_view text) { sealedOk = add(text) && sealedOk; });
        if (!consistent)
            problems.push_back(
                name() + " : les valeurs avant ne correspondent pas aux enregistrements qui le précèdent.");
        if (!sealedOk)
            problems.push_back(
                name() + " : les lignes scellées ne correspondent pas aux enregistrements qui le précèdent.");
    }

    // With digests: what the records leave of `events` (a multiset: the lines, or the keyed items),
    // sorted by digest (order unused); empty and needsLines when a record removed one that was not there.
    std::vector<LineEvent> live(std::vector<LineEvent>& events) {
        std::sort(events.begin(), events.end(),
                  [](const LineEvent& a, const LineEvent& b) { return a.before(b); });
        std::size_t out = 0;
        for (std::size_t i = 0; i < events.size();) {
            std::size_t end = i, count = 0;
            for (; end < events.size() && events[end].sameLine(events[i]); ++end) {
                if (events[end].order % 2) {
                    ++count;
                } else if (count == 0) {
                    needsLines = true;
                    return {};
                } else {
                    --count;
                }
            }
            for (; count > 0; --count)
                events[out++] = events[i];
            i = end;
        }
        events.resize(out);
        return std::move(events);
    }

  private:
    bool digests_, keyedDigests_;
    std::int64_t seq_ = 0;
    TrailHead last_;     // the record applied before
    TrailHead previous_; // the one before it, while a record is applied
    ItemDigests hashes_;

    // A filed month is never rewritten: only its filing adds its figures, and typing touches typed boxes.
    template <class Name> void judgeDeclaration(const Name& name, const TrailRecord& r) {
        if (r.operation != trail_op::kG50Typed && r.operation != trail_op::kG50Filed) return;
        const bool filing = r.operation == trail_op::kG50Filed;
        bool rewritten = false;
        auto nature = [](std::string_view text) { return field(*decodeItem(text), 2); };
        forEachItem(r.before, [&](std::string_view text) {
            if (!text.empty() && ItemKind(text[0]) == ItemKind::MonthlyBox &&
                (filing || nature(text) != kTypedBoxes))
                rewritten = true;
        });
        forEachItem(r.after, [&](std::string_view text) {
            if (!text.empty() && ItemKind(text[0]) == ItemKind::MonthlyBox &&
                nature(text) != (filing ? kFiledBoxes : kTypedBoxes))
                rewritten = true;
        });
        if (rewritten) problems.push_back(name() + " : change une déclaration déposée.");
    }

    template <class Name> void judge(const Name& name, const TrailRecord& r, const ReplayRule& rule) {
        if (rule.firstOnly && r.seq != 1)
            problems.push_back(name() + " : une genèse au milieu de la piste d'audit.");
        if (rule.noValidatedFolio && !books.validatedFolios.empty())
            problems.push_back(name() + " : des folios étaient validés.");
        bool foreign = false, validated = false, closedPeriod = false, openings = false;
        std::set<std::string> folios;
        auto look = [&](std::string_view text) {
            if (text.empty() || rule.items.find(text[0]) == std::string_view::npos) {
                foreign = true;
                return;
            }
            if (ItemKind(text[0]) == ItemKind::Opening) openings = true;
            if (!rule.openLinesOnly || ItemKind(text[0]) != ItemKind::Line) return;
            if (books.validatedFolios.empty() && !books.lock) return; // nothing to refuse yet
            const Item line = *decodeItem(text);
            if (books.validatedFolios.count(field(line, kFolio))) {
                validated = true;
                folios.insert(field(line, kFolio));
            }
            if (books.lock && leadingInteger(field(line, kDatenum)) <= books.lockDatenum) closedPeriod = true;
        };
        forEachItem(r.before, look);
        forEachItem(r.after, look);
        // The program refuses to validate a validated folio.
        forEachItem(r.after, [&](std::string_view text) {
            if (!text.empty() && ItemKind(text[0]) == ItemKind::Validation &&
                books.validatedFolios.count(firstField(text)))
                problems.push_back(name() + " : valide de nouveau le folio " + firstField(text) + ".");
        });
        if (r.operation == trail_op::kLiasse || r.operation == trail_op::kLiasseFiled)
            judgeLiasse(name, r, foreign);
        if (foreign) problems.push_back(name() + " : contient des éléments étrangers à cette opération.");
        for (const std::string& folio : folios)
            problems.push_back(name() + " : change le folio " + folio + ", qui était validé.");
        if (closedPeriod)
            problems.push_back(name() + " : change une ligne de la période clôturée (jusqu'au " + lockText() +
                               ").");
        if (rule.openingsBeforeLock && openings && books.lock)
            problems.push_back(name() + " : change les soldes d'ouverture d'une période clôturée (jusqu'au " +
                               lockText() + ").");
    }

    // Typed cells change until the liasse is filed, never its filed copy; a liasse is filed once.
    template <class Name> void judgeLiasse(const Name& name, const TrailRecord& r, bool& foreign) {
        const bool filing = r.operation == trail_op::kLiasseFiled;
        std::set<std::string> exercises;
        auto look = [&](std::string_view text) {
            if (text.empty()) return;
            const Item item = *decodeItem(text);
            exercises.insert(field(item, 0));
            if (ItemKind(text[0]) == ItemKind::LiasseCell &&
                field(item, 1).starts_with(kFiledPrefix) != filing)
                foreign = true;
        };
        forEachItem(r.before, look);
        forEachItem(r.after, look);
        if (filing && !r.before.empty()) foreign = true;
        for (const std::string& exercise : exercises)
            if (books.filings.count(exercise))
                problems.push_back(name() + " : la liasse fiscale " + exercise + " était déposée.");
    }

    std::string lockText() const { return books.lock ? field(*decodeItem(*books.lock), 0) : std::string(); }

    bool remove(std::string_view text) {
        if (text.empty()) return false;
        switch (ItemKind(text[0])) {
        case ItemKind::Line:
            if (digests_) {
                events.push_back({hashes_.of(text), seq_ * 2});
                return true; // settled once every record is read (live)
            }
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
            if (!eraseOne(books.validations, text)) return false;
            books.validatedFolios.erase(firstField(text));
            return true;
        case ItemKind::Lock:
            if (books.lock != text) return false;
            books.lock.reset();
            books.lockDatenum = 0;
            return true;
        case ItemKind::Lines: {
            if (digests_) {
                needsLines = true; // their digest needs every line's text
                return true;
            }
            // Every line goes at once; they must be those the records gave.
            const bool same = linesDigest(books.allLines()) == text;
            books.lines.clear();
            return same;
        }
        case ItemKind::Figures:
            return eraseOne(books.figures[firstField(text)], text);
        case ItemKind::Head:
            return true;
        case ItemKind::Account:
        case ItemKind::ChartAccount:
        case ItemKind::Identity:
        case ItemKind::ThirdParty:
        case ItemKind::BankDetails:
            return removeReference(books.reference, text);
        case ItemKind::Sealed:
        case ItemKind::Closed:
            break; // never removed
        case ItemKind::Annex: {
            auto it = books.annexes.find(annexKey(text));
            if (it == books.annexes.end() || it->second != text) return false;
            books.annexes.erase(it);
            return true;
        }
        case ItemKind::LiasseCell: {
            auto it = books.liasse.find(annexKey(text));
            if (it == books.liasse.end() || it->second != text) return false;
            books.liasse.erase(it);
            return true;
        }
        case ItemKind::LiasseFiled:
            return false; // a filing stays
        case ItemKind::DeclarationSetting:
        case ItemKind::MonthlyBox: {
            auto it = books.declarations.find(declarationKey(text));
            if (it == books.declarations.end() || it->second != text) return false;
            books.declarations.erase(it);
            return true;
        }
        case ItemKind::Match:
        case ItemKind::DueDate:
        case ItemKind::OpeningItem: {
            if (keyedDigests_) {
                keyedEvents.push_back({hashes_.of(text), seq_ * 2});
                return true; // settled against the stored items (an item replaced without its removal too)
            }
            std::string key;
            auto* items = keyedItems(books, ItemKind(text[0]), key, text);
            auto it = items->find(key);
            if (it == items->end() || it->second != text) return false;
            items->erase(it);
            return true;
        }
        case ItemKind::Statement:
        case ItemKind::StatementLine:
        case ItemKind::BankMatch: {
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
            if (digests_)
                events.push_back({hashes_.of(text), seq_ * 2 + 1});
            else
                books.lines[firstField(text)].emplace_back(text);
            break;
        case ItemKind::Opening:
            books.openings[firstField(text)] = std::string(text);
            break;
        case ItemKind::Journal:
            books.journals.emplace(text);
            break;
        case ItemKind::Validation:
            books.validatedFolios.insert(firstField(text));
            books.validations.emplace(text);
            break;
        case ItemKind::Lock: {
            books.lock = std::string(text);
            books.lockDatenum = leadingInteger(field(*decodeItem(text), 1));
            break;
        }
        case ItemKind::Sealed:
            if (digests_) {
                sealed = std::string(text); // against the stored lines, when they match the records
                return true;
            }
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
        case ItemKind::LiasseCell:
            books.liasse[annexKey(text)] = std::string(text);
            break;
        case ItemKind::LiasseFiled:
            books.filings[firstField(text)] = std::string(text);
            break;
        case ItemKind::DeclarationSetting:
        case ItemKind::MonthlyBox:
            books.declarations[declarationKey(text)] = std::string(text);
            break;
        case ItemKind::Match:
        case ItemKind::DueDate:
        case ItemKind::OpeningItem: {
            if (keyedDigests_) {
                keyedEvents.push_back({hashes_.of(text), seq_ * 2 + 1});
                break;
            }
            std::string key;
            (*keyedItems(books, ItemKind(text[0]), key, text))[key] = std::string(text);
            break;
        }
        case ItemKind::Statement:
        case ItemKind::StatementLine:
        case ItemKind::BankMatch:
            (*bankMap(books, ItemKind(text[0])))[bankKey(text)] = std::string(text);
            break;
        case ItemKind::Account:
        case ItemKind::ChartAccount:
        case ItemKind::Identity:
        case ItemKind::ThirdParty:
        case ItemKind::BankDetails:
            addReference(books.reference, text);
            break;
        case ItemKind::Lines:
        case ItemKind::Head:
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
    if (db.query(kView, std::string("select ") + kLineColumns + " from fimp order by folio")) {
        bool first = true;
        while (db.next(kView)) {
            for (int c = 0; c < 10; ++c)
                fields[std::size_t(c)] = db.text(kView, c);
            if (first || fields[0] != folio) {
                if (!first) flush();
                folio = fields[0];
                first = false;
            }
            stored.push_back(encodeItem(ItemKind::Line, fields));
        }
        if (!first) flush();
    }
    db.query(kView, "select 1 where 0");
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
                           what.starts_with("lettrage") || what.starts_with("à-nouveau") ||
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
std::string describeLiasse(const Item& item) {
    return "« " + field(item, item.kind == ItemKind::LiasseFiled ? 1 : 4) + " »";
}
std::string describeDeclaration(const Item& item) {
    if (item.kind == ItemKind::MonthlyBox) return "« " + field(item, 4) + " »";
    return "« " + field(item, 2) + " », « " + field(item, 3) + " », taux " + field(item, 4) + ", choix " +
           field(item, 5);
}
std::string describeMatch(const Item& item) {
    return "code " + shownCode(field(item, 3), field(item, 4) == "1") + " du " + field(item, 5);
}
std::string describeDueDate(const Item& item) {
    return field(item, 2);
}
std::string describeOpeningItem(const Item& item) {
    return "compte " + field(item, 1) + ", " + field(item, 5) + ", « " + field(item, 9) + " », débit " +
           shownAmount(field(item, 11)) + ", crédit " + shownAmount(field(item, 12));
}

// Where a line is, as the problems name it: « Folio 12, ligne 3 », « À-nouveau n° 4 ».
std::string placeName(const std::string& folio, const std::string& ligne) {
    return folio == "0" ? (ligne == "0" ? std::string("Solde d'ouverture") : "À-nouveau n° " + ligne)
                        : "Folio " + folio + ", ligne " + ligne;
}

std::string describeStatement(const Item& item) {
    return "du " + field(item, 3) + " au " + field(item, 4) + ", solde initial " +
           shownAmount(field(item, 6)) + ", solde final " + shownAmount(field(item, 7));
}
std::string describeStatementLine(const Item& item) {
    return field(item, 2) + " « " + field(item, 4) + " », débit " + shownAmount(field(item, 6)) +
           ", crédit " + shownAmount(field(item, 7));
}
std::string describeBankMatch(const Item& item) {
    return "n° " + field(item, 0) + " du " + field(item, 5);
}

// The bank's side as the records give it, against the tables, each item under a name the user knows.
void compareBank(Db& db, const Books& books, std::vector<std::string>& problems) {
    Books stored;
    for (const std::string& text : bankItems(db, TrailPlace{kView, "main"}))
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
    compareKeyed(named(books.bankMatches, matchName), named(stored.bankMatches, matchName), "Rapprochement, ",
                 "rapprochement", describeBankMatch, problems);
}

std::map<std::string, std::string> keyed(const Items& items) {
    std::map<std::string, std::string> out;
    for (const std::string& text : items)
        out.emplace(field(*decodeItem(text), 0), text);
    return out;
}

bool tableExists(Db& db, int conn, const char* name) {
    const bool found =
        db.scalar(conn, "select count(*) from sqlite_master where type='table' and name=?", {name}) > 0;
    db.query(conn, "select 1 where 0");
    return found;
}

// Every lettering match, due date and detailed opening item stored, as the records give them (`each`
// gets the kind and the item's text).
template <class Each> void forEachStoredKeyedItem(Db& db, int conn, Each each) {
    std::string text;
    if (tableExists(db, conn, kLetteringTable) &&
        db.query(conn, "select folio,ligne,numcpte,code,partiel,datelettrage from flettrage"))
        while (db.next(conn)) {
            text = matchItem({{db.integer(conn, 0), db.integer(conn, 1)},
                              db.text(conn, 2),
                              db.text(conn, 3),
                              db.integer(conn, 4) != 0,
                              db.text(conn, 5)});
            each(ItemKind::Match, text);
        }
    db.query(conn, "select 1 where 0");
    if (tableExists(db, conn, kDueDateTable) && db.query(conn, "select folio,ligne,echeance from fecheance"))
        while (db.next(conn)) {
            text = dueDateItem({db.integer(conn, 0), db.integer(conn, 1)}, db.text(conn, 2));
            each(ItemKind::DueDate, text);
        }
    db.query(conn, "select 1 where 0");
    if (const auto stored = openingItemsOf(db, TrailPlace{conn, "main"}))
        for (const OpeningItem& item : *stored) {
            text = openingItemItem(item);
            each(ItemKind::OpeningItem, text);
        }
}

// The lettrage, the due dates and the detailed opening items, against the records (when `books` kept
// them: not when their digests already agreed); and the items of each account against its opening
// balance.
void compareLettering(Db& db, const Books& books, bool withRecords, std::vector<std::string>& problems) {
    using Keyed = std::map<std::string, std::string>;
    auto byPlace = [](const Keyed& items, bool withAccount) {
        Keyed out;
        for (const auto& [key, text] : items) {
            const Item item = *decodeItem(text);
            out[placeName(field(item, 0), field(item, 1)) +
                (withAccount ? " (compte " + field(item, 2) + ")" : std::string())] = text;
        }
        return out;
    };
    auto byNumber = [](const Keyed& items) {
        Keyed out;
        for (const auto& [key, text] : items)
            out["À-nouveau n° " + field(*decodeItem(text), 0)] = text;
        return out;
    };
    if (withRecords) {
        Keyed matches, dueDates, items;
        forEachStoredKeyedItem(db, kView, [&](ItemKind kind, const std::string& text) {
            if (kind == ItemKind::Match)
                matches[leadingFields(text, 3)] = text;
            else if (kind == ItemKind::DueDate)
                dueDates[leadingFields(text, 2)] = text;
            else
                items[leadingFields(text, 1)] = text;
        });
        // Named by place only when they differ: a year holds a due date for every other line.
        if (books.matches != matches)
            compareKeyed(byPlace(books.matches, true), byPlace(matches, true), "", "lettrage", describeMatch,
                         problems);
        if (books.dueDates != dueDates)
            compareKeyed(byPlace(books.dueDates, false), byPlace(dueDates, false), "", "échéance",
                         describeDueDate, problems);
        if (books.items != items)
            compareKeyed(byNumber(books.items), byNumber(items), "", "à-nouveau", describeOpeningItem,
                         problems);
    }
    std::map<std::string, std::int64_t> itemSums;
    if (const auto stored = openingItemsOf(db, TrailPlace{kView, "main"}))
        for (const OpeningItem& item : *stored)
            itemSums[item.account] += item.debit - item.credit;
    for (const auto& [account, sum] : itemSums) {
        std::int64_t opening = 0;
        if (db.query(kView, "select SoldeouvD,SoldeOuvC from tab.fpcd where numcpte=?", {account}) &&
            db.next(kView))
            opening = parseCentimes(db.text(kView, 0)) - parseCentimes(db.text(kView, 1));
        db.query(kView, "select 1 where 0");
        if (opening != sum)
            problems.push_back("Compte " + account + " : ses à-nouveaux détaillés font " +
                               formatCentimes(sum) + ", son solde d'ouverture " + formatCentimes(opening) +
                               ".");
    }
}

void compareTables(Db& db, bool hasSheet, const Books& books, bool withKeyedItems,
                   std::vector<std::string>& problems) {
    std::map<std::string, std::string> openings;
    Items journals, validations;
    std::optional<std::string> lock;
    if (db.query(kView, "select numcpte,SoldeouvD,SoldeOuvC from tab.fpcd"))
        while (db.next(kView))
            if (hasOpening(db.text(kView, 1), db.text(kView, 2)))
                openings[db.text(kView, 0)] =
                    openingItem(db.text(kView, 0), db.text(kView, 1), db.text(kView, 2));
    if (db.query(kView, "select codejl,lib from tab.fjl"))
        while (db.next(kView))
            journals.insert(journalItem(db.text(kView, 0), db.text(kView, 1)));
    db.query(kView, "select 1 where 0");
    if (db.query(kView, "select folio,numero,datevalid from fvalidation"))
        while (db.next(kView))
            validations.insert(validationItem(db.text(kView, 0), db.text(kView, 1), db.text(kView, 2)));
    if (db.query(kView, "select datecloture,datenum from fverrou"))
        while (db.next(kView))
            lock = lockItem(db.text(kView, 0), db.text(kView, 1));
    db.query(kView, "select 1 where 0");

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
    if (db.scalar(kView, "select count(*) from sqlite_master where type='table' and name=?",
                  {kClosedMarkTable}) > 0 &&
        db.query(kView, std::string("select exercice,datecloture from ") + kClosedMarkTable))
        while (db.next(kView))
            storedMark[""] = closedItem(db.text(kView, 0), db.text(kView, 1));
    db.query(kView, "select 1 where 0");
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
            hasSheet ? closedYearItems(db, kView, "bil", int(leadingInteger(year)))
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
    for (const std::string& text : hasSheet ? annexItems(db, {kView, "bil"}) : std::vector<std::string>{})
        annexes[named(text)] = text;
    for (const auto& [key, text] : books.annexes)
        recordedAnnexes[named(text)] = text;
    compareKeyed(recordedAnnexes, annexes, "Annexe : ", "valeur", describeAnnex, problems);

    // The annual declarations: typed and filed cells by exercise, table, row and column, and the filings.
    std::map<std::string, std::string> liasse, recordedLiasse;
    auto cellName = [](const std::string& text) {
        const Item item = *decodeItem(text);
        if (item.kind == ItemKind::LiasseFiled) return "Exercice " + field(item, 0) + ", dépôt";
        return "Exercice " + field(item, 0) + ", tableau " + field(item, 1) + ", ligne " + field(item, 2) +
               ", colonne " + field(item, 3);
    };
    for (const std::string& text : hasSheet ? liasseItems(db, {kView, "bil"}) : std::vector<std::string>{})
        liasse[cellName(text)] = text;
    for (const auto& [key, text] : books.liasse)
        recordedLiasse[cellName(text)] = text;
    for (const auto& [key, text] : books.filings)
        recordedLiasse[cellName(text)] = text;
    compareKeyed(recordedLiasse, liasse, "Liasse fiscale : ", "valeur", describeLiasse, problems);
    // The declarations' rules (table.db) and the months' boxes (bil.db), named as the user knows them.
    std::map<std::string, std::string> declarations, recordedDeclarations;
    auto declarationName = [](const std::string& text) {
        const Item item = *decodeItem(text);
        if (item.kind == ItemKind::DeclarationSetting)
            return "Paramètres des déclarations, " + field(item, 0) + " " + field(item, 1);
        return "G50 " + field(item, 1) + "/" + field(item, 0) +
               (field(item, 2) == kFiledBoxes ? " déposée, " : " saisie, ") + field(item, 3);
    };
    for (const std::string& text : declarationSettingItems(db, kView, "tab"))
        declarations[declarationName(text)] = text;
    for (const std::string& text : hasSheet ? monthlyBoxItems(db, kView, "bil") : std::vector<std::string>{})
        declarations[declarationName(text)] = text;
    for (const auto& [key, text] : books.declarations)
        recordedDeclarations[declarationName(text)] = text;
    compareKeyed(recordedDeclarations, declarations, "", "valeur", describeDeclaration, problems);
    compareLettering(db, books, withKeyedItems, problems);
}

} // namespace

namespace {

std::string quoted(const std::string& text) {
    return "« " + text + " »";
}

// "intitulé « B » au lieu de « A »" for each field that differs; `names` in the item's field order.
std::string fieldChanges(const Item& stored, const Item& recorded, std::initializer_list<const char*> names) {
    std::string text;
    std::size_t i = 0;
    for (const char* name : names) {
        if (name && field(stored, i) != field(recorded, i))
            text += (text.empty() ? "" : ", ") + std::string(name) + " " + quoted(field(stored, i)) +
                    " au lieu de " + quoted(field(recorded, i));
        ++i;
    }
    return text;
}

// Chart accounts or sub-accounts by number: those the records give against those stored.
void compareAccounts(const std::map<std::string, std::vector<std::string>>& recordedByNumber,
                     const std::vector<std::string>& storedItems,
                     std::string (*name)(const std::string& number),
                     std::initializer_list<const char*> fields, std::vector<std::string>& problems,
                     int shownField = 1) {
    std::map<std::string, std::vector<std::string>> recorded, stored;
    for (const auto& [number, items] : recordedByNumber)
        if (!items.empty()) recorded[number] = items;
    for (const std::string& text : storedItems)
        stored[referenceKey(text)].push_back(text);
    std::set<std::string> numbers;
    for (const auto* side : {&recorded, &stored})
        for (const auto& [number, items] : *side)
            numbers.insert(number);
    for (const std::string& number : numbers) {
        std::vector<std::string> was =
            recorded.count(number) ? recorded.at(number) : std::vector<std::string>{};
        std::vector<std::string> now = stored.count(number) ? stored.at(number) : std::vector<std::string>{};
        std::sort(was.begin(), was.end());
        std::sort(now.begin(), now.end());
        if (was == now) continue;
        if (now.size() > was.size())
            problems.push_back(name(number) + " : ajouté hors du programme (" +
                               quoted(field(*decodeItem(now.back()), shownField)) + ").");
        else if (now.size() < was.size())
            problems.push_back(name(number) + " : supprimé hors du programme (" +
                               quoted(field(*decodeItem(was.back()), shownField)) + ").");
        else
            for (std::size_t i = 0; i < was.size(); ++i)
                if (was[i] != now[i])
                    problems.push_back(name(number) + " : modifié hors du programme (" +
                                       fieldChanges(*decodeItem(now[i]), *decodeItem(was[i]), fields) + ").");
    }
}

// The chart, the sub-accounts and the identity against the records, once these follow them.
void compareReferenceTables(Db& db, const ReferenceTables& tables, std::vector<std::string>& problems) {
    if (tables.thirdPartiesFollowed) {
        std::vector<std::string> parties, banks;
        for (std::string& item : thirdPartyItems(db, kView, "tab"))
            (ItemKind(item[0]) == ItemKind::ThirdParty ? parties : banks).push_back(std::move(item));
        compareAccounts(
            tables.thirdParties, parties, [](const std::string& n) { return "Tiers " + n; },
            {nullptr, "lettrable", "raison sociale", "adresse", "NIF", "NIS", "RC", "article d'imposition",
             "téléphone", "e-mail", "délai de paiement"},
            problems, 2);
        compareAccounts(
            tables.bankDetails, banks,
            [](const std::string& n) { return "Coordonnées bancaires du compte " + n; },
            {nullptr, "banque", "agence", "RIB"}, problems);
    }
    if (!tables.followed) return;
    compareAccounts(
        tables.chart, chartItems(db, kView, "tab"),
        [](const std::string& n) { return "Compte " + n + " du plan comptable"; },
        {nullptr, "intitulé", "solde d'ouverture débit", "solde d'ouverture crédit"}, problems);
    compareAccounts(
        tables.subAccounts, subAccountItems(db, kView, "tab"),
        [](const std::string& n) { return "Sous-compte " + n; }, {nullptr, "intitulé"}, problems);
    const std::vector<std::string> identity = identityItems(db, kView, "tab");
    if (identity == tables.identity) return;
    const std::string name = "Identité de la société : ";
    if (identity.empty())
        problems.push_back(name + "supprimée hors du programme.");
    else if (tables.identity.empty() || identity.size() != tables.identity.size())
        problems.push_back(name + "ajoutée hors du programme (" + std::to_string(identity.size()) +
                           " fiche(s) au lieu de " + std::to_string(tables.identity.size()) + ").");
    else
        problems.push_back(name + "modifiée hors du programme (" +
                           fieldChanges(*decodeItem(identity[0]), *decodeItem(tables.identity[0]),
                                        {"raison sociale", "activité", "adresse", "téléphone", "RC", "NIF",
                                         "NIS", "article d'imposition"}) +
                           ").");
}

} // namespace

namespace {

// Sub-accounts made before their numbers had to be six digits: nothing was altered, but no report range
// or statement prefix reads them as the chart means.
std::vector<std::string> nonConformingSubAccounts(Db& db) {
    std::vector<std::string> warnings;
    if (db.query(kView, "select numcpte from tab.fpcd order by numcpte"))
        while (db.next(kView))
            if (!isSubAccountNumber(db.text(kView, 0)))
                warnings.push_back(nonConformingSubAccountText(db.text(kView, 0)));
    return warnings;
}

} // namespace

namespace {

std::function<void()>& betweenReads() {
    static std::function<void()> hook;
    return hook;
}

// SQLite's check of each file. Only the full one compares every index with its table (a damaged index
// reads as other figures without an error), but it costs tens of seconds on a big year: by default the
// quick one, with the reports' index compared with the table by the account totals beside it. One
// sentence per damaged file, naming the index or table SQLite names; a page too damaged for the check
// itself to go on is told in SQLite's words.
void checkFiles(Db& db, const std::vector<std::pair<std::string, std::string>>& files, FileCheck depth,
                std::vector<std::string>& problems) {
    const char* pragma = depth == FileCheck::Full ? ".integrity_check" : ".quick_check";
    for (const auto& [schema, file] : files) {
        std::vector<std::string> found;
        const std::uint64_t failures = db.failures();
        if (db.query(kView, "pragma " + schema + pragma))
            while (db.next(kView))
                if (const std::string text = db.text(kView, 0); text != "ok") found.push_back(text);
        release(db, kView);
        if (db.failures() != failures && db.lastFailureDamaged()) found.push_back(db.lastFailureText());
        // A page whose check fails stops SQLite's check: the page is found on the disk, and what holds it
        // named from its content taken as it is.
        const long page = found.empty() ? 0 : db.firstDamagedPage(kView, schema);
        if (page > 0) found = {"Page " + std::to_string(page) + ": contenu altéré (contrôle de la page)"};
        const std::vector<std::string> findings = damageFindings(found);
        if (findings.empty()) continue;
        const std::string detail = damageDetail(db, kView, schema, found);
        const bool named = detail.starts_with("index ") || detail.starts_with("table ");
        problems.push_back(
            "Fichier " + file + " endommagé" + (named ? " (" + detail + ")" : "") + " : " + findings.front() +
            (findings.size() > 1
                 ? " (et " + std::to_string(findings.size() - 1) + " autre(s) constat(s) de SQLite)"
                 : "") +
            ".");
    }
}

struct Totals {
    std::int64_t debit = 0, credit = 0, lines = 0;
    bool operator==(const Totals&) const = default;
};

// Each account's totals read through the index the reports use, against a full scan of the table: what
// the check says when that index does not give the table's lines.
void compareAccountTotals(Db& db, std::vector<std::string>& problems) {
    std::map<std::string, Totals> indexed, scanned;
    if (db.query(kView, "select numcpte,sum(debit),sum(credit),count(*) from fimp indexed by fimp_account "
                        "group by numcpte"))
        while (db.next(kView))
            indexed[db.text(kView, 0)] = {db.integer(kView, 1), db.integer(kView, 2), db.integer(kView, 3)};
    // Summed here rather than grouped by SQLite: one pass in table order, no sort.
    std::unordered_map<std::string, Totals> byAccount;
    if (db.query(kView, "select numcpte,debit,credit from fimp not indexed"))
        while (db.next(kView)) {
            Totals& t = byAccount[std::string(db.textView(kView, 0))];
            t.debit += db.integer(kView, 1);
            t.credit += db.integer(kView, 2);
            ++t.lines;
        }
    release(db, kView);
    scanned.insert(byAccount.begin(), byAccount.end());
    if (indexed == scanned) return;
    std::set<std::string> accounts;
    for (const auto& [a, t] : indexed)
        accounts.insert(a);
    for (const auto& [a, t] : scanned)
        accounts.insert(a);
    for (const std::string& a : accounts) {
        const Totals i = indexed.count(a) ? indexed.at(a) : Totals{};
        const Totals s = scanned.count(a) ? scanned.at(a) : Totals{};
        if (i == s) continue;
        problems.push_back("Compte " + a + " : l'index fimp_account donne " + std::to_string(i.lines) +
                           " ligne(s), débit " + formatCentimes(i.debit) + ", crédit " +
                           formatCentimes(i.credit) + " ; la table " + std::to_string(s.lines) +
                           " ligne(s), débit " + formatCentimes(s.debit) + ", crédit " +
                           formatCentimes(s.credit) + ".");
    }
}

// Every index of the lines against the table: SQLite's quick check reads their pages but does not
// compare their entries with the rows, and a damaged leaf would pass it. One read of the table gives each
// index's keyed digest of its columns and row number (the read that sums the stored lines, or one of its
// own); each index then gives its own by a scan of its pages alone. The reports' index, when it differs,
// is named with the account totals it gives.
struct LineIndexes {
    struct Index {
        std::string name;
        std::vector<std::string> columns; // the index's, then rowid
    };
    std::vector<Index> indexes;
    // The table's read: the line's columns (kLineColumns) first, then any other an index takes, then
    // rowid; each index's columns by their places in it.
    std::vector<std::string> read;
    std::vector<std::vector<int>> places;
    std::uint64_t key = 0;
};

std::optional<LineIndexes> lineIndexes(Db& db) {
    LineIndexes out;
    std::vector<std::string> names;
    if (db.query(kView,
                 "select name from sqlite_master where type='index' and tbl_name='fimp' and sql is not null "
                 "order by name"))
        while (db.next(kView))
            names.push_back(db.text(kView, 0));
    for (const std::string& name : names) {
        LineIndexes::Index index{name, {}};
        bool plain = true;
        if (db.query(kView, "select name from pragma_index_info(?) order by seqno", {name}))
            while (db.next(kView)) {
                const std::string column(db.textView(kView, 0));
                plain = plain && !column.empty();
                index.columns.push_back("[" + column + "]");
            }
        index.columns.push_back("rowid");
        if (plain && index.columns.size() > 1) out.indexes.push_back(std::move(index));
    }
    release(db, kView);
    const DigestKey& key = processDigestKey();
    std::memcpy(&out.key, key.data() + 8, sizeof out.key);
    if (out.indexes.empty() || !db.addDigestFunction(kView, out.key)) return std::nullopt;
    for (std::string_view columns = kLineColumns; !columns.empty();) {
        const std::size_t comma = columns.find(',');
        out.read.push_back("[" + std::string(columns.substr(0, comma)) + "]");
        columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 1);
    }
    for (const LineIndexes::Index& index : out.indexes) {
        std::vector<int> places;
        for (const std::string& column : index.columns) {
            auto at = std::find(out.read.begin(), out.read.end(), column);
            if (at == out.read.end()) at = out.read.insert(out.read.end(), column);
            places.push_back(int(at - out.read.begin()));
        }
        out.places.push_back(std::move(places));
    }
    return out;
}

std::string selectedColumns(const LineIndexes& plan) {
    std::string out;
    for (const std::string& column : plan.read)
        out += (out.empty() ? "" : ",") + column;
    return out;
}

// The scans of the indexes, shared by the threads that read in the check's snapshot: each takes the next
// index nobody took yet. Every result is read once those threads are joined.
class IndexScans {
  public:
    explicit IndexScans(const LineIndexes& plan) : plan_(plan), results_(plan.indexes.size()) {
        // The widest first: the last ones taken are the shortest, and the two threads end together.
        for (std::size_t i = 0; i < results_.size(); ++i)
            order_.push_back(i);
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return plan.indexes[a].columns.size() > plan.indexes[b].columns.size();
        });
    }
    // False when a scan failed (its index then stays not done).
    bool run(Db& db) {
        for (std::size_t taken; (taken = next_++) < results_.size();) {
            const std::size_t i = order_[taken];
            std::string columns;
            for (const std::string& column : plan_.indexes[i].columns)
                columns += (columns.empty() ? "" : ",") + column;
            const bool read = db.query(kView, "select count(*),vx_digest(" + columns +
                                                  ") from fimp indexed by [" + plan_.indexes[i].name + "]") &&
                              db.next(kView);
            if (read) results_[i] = {db.integer(kView, 0), db.integer(kView, 1), true};
            release(db, kView);
            if (!read) return false;
        }
        return true;
    }
    bool done() const {
        return std::all_of(results_.begin(), results_.end(), [](const Result& r) { return r.done; });
    }
    // Each index's sum against the table's (`count` lines, `table` a sum per index).
    void compare(Db& db, std::int64_t count, const std::vector<std::int64_t>& table,
                 std::vector<std::string>& problems) const {
        std::vector<std::string> accounts;
        for (std::size_t i = 0; i < results_.size() && i < table.size(); ++i) {
            const Result& r = results_[i];
            if (r.lines == count && r.digest == table[i]) continue;
            const std::string& name = plan_.indexes[i].name;
            problems.push_back("Fichier imp.db endommagé (index " + name +
                               ") : l'index ne donne pas les lignes de la table fimp (" +
                               std::to_string(r.lines) + " entrée(s) pour " + std::to_string(count) +
                               " ligne(s)).");
            // The reports' index: the accounts whose totals it changes.
            if (name == "fimp_account") compareAccountTotals(db, accounts);
        }
        problems.insert(problems.end(), accounts.begin(), accounts.end());
    }

  private:
    struct Result {
        std::int64_t lines = 0, digest = 0;
        bool done = false;
    };
    const LineIndexes& plan_;
    std::vector<std::size_t> order_;
    std::atomic<std::size_t> next_{0};
    std::vector<Result> results_;
};

// The whole comparison on one connection: the table's side read here, then every index.
void compareLineIndexes(Db& db, std::vector<std::string>& problems) {
    const std::optional<LineIndexes> plan = lineIndexes(db);
    if (!plan) return;
    Db::DigestSums table(plan->key, plan->places);
    std::int64_t count = 0;
    const std::uint64_t failures = db.failures();
    if (db.query(kView, "select " + selectedColumns(*plan) + " from fimp not indexed"))
        while (db.next(kView)) {
            table.add(db.row(kView));
            ++count;
        }
    release(db, kView);
    if (db.failures() != failures) return;
    IndexScans scans(*plan);
    if (scans.run(db)) scans.compare(db, count, table.sums(), problems);
}

// The trail read once: its chain checked, its records replayed.
struct TrailPass {
    std::vector<std::string> chain;
    std::int64_t records = 0, last = 0;
    std::map<std::int64_t, std::string> hashAt; // the hashes of the records the register names
};

TrailPass replayTrail(Db& db, Replay& replay, const std::optional<RegisterEntry>& registered) {
    const std::vector<std::int64_t> named =
        registered ? seqsToCompare(*registered) : std::vector<std::int64_t>{};
    TrailPass pass;
    std::string previousHash;
    std::int64_t expected = 1;
    forEachTrailRecord(db, TrailPlace{kView, "main"}, 1, [&](const TrailRecord& r) {
        ++pass.records;
        if (r.seq == 1 && r.operation != trail_op::kGenesis)
            pass.chain.push_back("Enregistrement n° 1 : la piste d'audit ne commence pas par sa genèse.");
        if (pass.chain.empty()) {
            if (r.seq != expected) {
                pass.chain.push_back("Enregistrement n° " + std::to_string(expected) +
                                     " : absent de la piste d'audit (supprimé hors du programme).");
            } else {
                // The first record chains the previous exercise's head, which it names.
                if (r.seq == 1)
                    if (auto head = decodeItem(r.before); head && head->kind == ItemKind::Head)
                        previousHash = field(*head, 1);
                if (!hasRecordHash(previousHash, r))
                    pass.chain.push_back("Enregistrement n° " + std::to_string(r.seq) + " (" + r.operation +
                                         ") : altéré, son empreinte ne correspond pas à son contenu.");
            }
        }
        previousHash = r.hash;
        expected = r.seq + 1;
        pass.last = r.seq;
        if (std::find(named.begin(), named.end(), r.seq) != named.end()) pass.hashAt[r.seq] = r.hash;
        replay.apply(r);
        return true;
    });
    return pass;
}

// What the check keeps of the books, stored or recorded, to compare them: the lines, and the lettering,
// due dates and opening items.
struct BookSums {
    LineSum lines, keyed;
};

// The stored books as sums, the lines read in the table's own order: no index followed, no folio
// gathered. With `plan`, the same read gives the table's side of the indexes' comparison (`table`),
// then this connection scans indexes too. False when a read failed.
bool sumStoredBooks(Db& db, BookSums& sums, const LineIndexes* plan = nullptr,
                    std::optional<Db::DigestSums>* table = nullptr, IndexScans* scans = nullptr) {
    const std::uint64_t failures = db.failures();
    if (plan && !db.addDigestFunction(kView, plan->key)) return false;
    if (plan) table->emplace(plan->key, plan->places);
    ItemDigests hashes;
    std::string item;
    if (db.query(kView, "select " + (plan ? selectedColumns(*plan) : std::string(kLineColumns)) +
                            " from fimp not indexed"))
        while (db.next(kView)) {
            const Db::Row row = db.row(kView);
            item.clear();
            appendLineItem(item, row, 0);
            sums.lines.add(hashes.of(item));
            if (plan) (*table)->add(row);
        }
    release(db, kView);
    forEachStoredKeyedItem(db, kView,
                           [&](ItemKind, const std::string& text) { sums.keyed.add(hashes.of(text)); });
    if (scans && db.failures() == failures) scans->run(db);
    return db.failures() == failures;
}

// A read-only connection of the check's own, opened here and read in a thread of its own (start): it
// is opened before the check's connection takes its locks, for an open reads the file's header
// through a handle of its own, and closing that handle would release every lock this process holds on
// the file. Its statements' failures are kept, not reported from that thread.
class Beside {
  public:
    Beside(const std::string& imp, const std::vector<std::pair<std::string, std::string>>& attached,
           int busyWaitMs) {
        db_.setErrorReporter([this](const std::string& text) {
            if (db_.lastFailureDamaged())
                damaged_ = true;
            else
                errors_.push_back(text);
        });
        db_.setBusyWait(busyWaitMs);
        open_ = db_.openReadOnly(kView, imp);
        touch_ = "select (select count(*) from main.sqlite_master)";
        for (const auto& [schema, file] : attached) {
            open_ = open_ && db_.update(kView, "attach database ? as " + schema, {file});
            touch_ += "+(select count(*) from " + schema + ".sqlite_master)";
        }
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    ~Beside() {
        if (work_.valid()) work_.wait();
    }
    // Runs `read` on the connection inside one read transaction, in a thread of its own.
    // Its read transaction and shared locks are taken here, before the caller reads on: a writer that
    // comes to commit meanwhile waits for this reading too, rather than this reading for the writer (a
    // thread started late would otherwise find the writer's pending lock and give up).
    void start(std::function<bool(Db&)> read) {
        if (!open_) return;
        const bool begun = db_.update(kView, "begin");
        if (begun) db_.scalar(kView, touch_);
        work_ = std::async(std::launch::async, [this, begun, read = std::move(read)] {
            if (begun) {
                done_ = read(db_);
                db_.update(kView, "commit");
            }
            db_.close(kView);
        });
    }
    // Waits for the reading; false when it did not run or did not read everything.
    bool finish() {
        if (!work_.valid()) return false;
        work_.wait();
        return done_ && errors_.empty() && db_.failures() == 0;
    }
    const std::vector<std::string>& errors() const { return errors_; }
    // A read broke off on a damaged page (told as the check's finding, not as an error).
    bool damaged() const { return damaged_; }

  private:
    Db db_;
    std::string touch_; // reads every file once
    std::future<void> work_;
    std::vector<std::string> errors_;
    bool open_ = false, done_ = false, damaged_ = false;
};

// What the digest replay settles: the lines (and the closing's seal against them), and the keyed items.
struct Agreement {
    bool lines = false, keyed = false;
};

// With digests: what the records leave, as sums (not settled when a record removed a line, or an item,
// that was not there).
struct Recorded {
    BookSums sums;
    bool linesSettled = false, keyedSettled = false;
};

Recorded recordedSums(Replay& replay) {
    Recorded out;
    if (replay.needsLines) return out;
    for (const LineEvent& e : replay.live(replay.events))
        out.sums.lines.add(e.digest);
    if (replay.needsLines) return out;
    out.linesSettled = true;
    for (const LineEvent& e : replay.live(replay.keyedEvents))
        out.sums.keyed.add(e.digest);
    out.keyedSettled = !replay.needsLines;
    return out;
}

// With digests: the stored books against the records'. What differs is replayed again in full, to be
// named.
Agreement booksMatch(Db& db, const Replay& replay, const Recorded& recorded,
                     const std::optional<BookSums>& beside) {
    if (!recorded.linesSettled) return {};
    std::optional<BookSums> stored = beside;
    if (!stored) {
        stored.emplace();
        sumStoredBooks(db, *stored);
    }
    Agreement agreement;
    agreement.keyed = recorded.keyedSettled && recorded.sums.keyed == stored->keyed;
    agreement.lines =
        recorded.sums.lines == stored->lines &&
        (!replay.sealed ||
         sealedLinesItem(db, kView, std::string("select ") + kLineColumns + " from fimp order by folio") ==
             *replay.sealed);
    return agreement;
}

// `storedLines`, when given, reads the stored books' sums beside the trail's walk, and compares the
// indexes with the table (`indexProblems`); else (or when it could not read) this connection does.
IntegrityReport checkView(Db& db, bool hasSheet, bool withRegister,
                          const std::optional<RegisterEntry>& registered, Beside* storedLines,
                          std::vector<std::string>& indexProblems) {
    IntegrityReport report;
    BookSums besideSums;
    // The indexes are scanned by both connections, each after its own reading.
    const std::optional<LineIndexes> plan = storedLines ? lineIndexes(db) : std::nullopt;
    std::optional<IndexScans> scans;
    std::optional<Db::DigestSums> table;
    if (plan) scans.emplace(*plan);
    if (storedLines)
        storedLines->start([&](Db& own) {
            return sumStoredBooks(own, besideSums, plan ? &*plan : nullptr, &table, plan ? &*scans : nullptr);
        });
    report.warnings = nonConformingSubAccounts(db);
    // First the lines as digests only; books that differ from their records are replayed again with
    // every line, to name what differs.
    auto replay = std::make_unique<Replay>(true, true);
    // Room for as many lines as are stored, at once: not twice it while the vector grows.
    replay->events.reserve(std::size_t(db.scalar(kView, "select count(*) from fimp")));
    release(db, kView);
    TrailPass pass = replayTrail(db, *replay, registered);
    report.records = pass.records;
    if (betweenReads()) betweenReads()();
    if (withRegister) {
        RegisterFindings found = judgeRegister(registered, pass.last, pass.hashAt);
        report.problems.insert(report.problems.end(), found.problems.begin(), found.problems.end());
        report.warnings.insert(report.warnings.end(), found.warnings.begin(), found.warnings.end());
    }
    // Settled before this connection takes index scans: the sort of every line's event runs while the
    // other connection still scans.
    const Recorded recorded = recordedSums(*replay);
    if (scans) scans->run(db);
    const bool besideRead = storedLines && storedLines->finish();
    if (besideRead && plan && scans->done() && table)
        scans->compare(db, std::int64_t(besideSums.lines.count), table->sums(), indexProblems);
    else
        compareLineIndexes(db, indexProblems);

    if (pass.records == 0) {
        const bool locked =
            db.scalar(kView, "select (select count(*) from fvalidation)+(select count(*) from fverrou)");
        release(db, kView);
        report.problems.push_back(
            std::string("La piste d'audit est vide") +
            (locked ? " alors que des folios sont validés ou qu'une période est clôturée." : "."));
        return report;
    }
    // The other connection's sums when it could read them at once, else the books read here. What does
    // not agree is replayed again in full, to be named.
    const Agreement agreement =
        booksMatch(db, *replay, recorded, besideRead ? std::optional(besideSums) : std::nullopt);
    if (!agreement.lines || !agreement.keyed) {
        replay = std::make_unique<Replay>(agreement.lines, agreement.keyed);
        pass = replayTrail(db, *replay, registered);
    }
    report.problems.insert(report.problems.end(), pass.chain.begin(), pass.chain.end());
    report.problems.insert(report.problems.end(), replay->problems.begin(), replay->problems.end());
    if (!agreement.lines) compareLines(db, replay->books, report.problems);
    compareTables(db, hasSheet, replay->books, !agreement.keyed, report.problems);
    compareReferenceTables(db, replay->books.reference, report.problems);
    compareBank(db, replay->books, report.problems);
    return report;
}

} // namespace

IntegrityReport checkIntegrity(Db& db, FileCheck fileCheck) {
    // Every file is read through one connection in one read transaction: a line another process
    // records meanwhile is either wholly seen (with its record) or not at all.
    const std::string imp = db.fileName(kEntries);
    IntegrityReport report;
    const std::uint64_t failures = db.failures();
    std::vector<std::pair<std::string, std::string>> files{{"main", "imp.db"}}, paths;
    bool hasSheet = false, withRegister = false, ok = db.openReadOnly(kView, imp);
    if (ok) {
        const std::filesystem::path folder = files::utf8Path(imp).parent_path();
        static const std::pair<int, const char*> attached[] = {{kTables, "tab"},
                                                               {kSheet, "bil"},
                                                               {kBalance, "bal"},
                                                               {kLastSolde, "lastsolde"},
                                                               {kLedgerPrint, "glprint"}};
        for (const auto& [conn, schema] : attached) {
            const std::string file = db.fileName(conn);
            // The windows' scratch files are checked when they are the year's own (the exporter's are
            // its work files).
            if (file.empty() ||
                (conn != kTables && conn != kSheet && files::utf8Path(file).parent_path() != folder))
                continue;
            if (!db.update(kView, std::string("attach database ? as ") + schema, {file})) {
                ok = false;
                break;
            }
            files.emplace_back(schema, kExerciseFiles[conn]);
            paths.emplace_back(schema, file);
            hasSheet = hasSheet || conn == kSheet;
        }
        ok = ok && files.size() > 1 && files[1].first == "tab";
        // The register of trail heads of this machine, beside the program folder's company files.
        const std::filesystem::path param = folder.parent_path().parent_path() / "param.db";
        std::error_code ec;
        if (ok && std::filesystem::is_regular_file(param, ec))
            ok = db.update(kView, std::string("attach database ? as ") + kRegisterSchema, {param.string()});
        withRegister = ok && std::filesystem::is_regular_file(param, ec);
    }
    // A read that breaks off on a damaged page is the check's finding, told once with the file it lies
    // in, not a box per statement; other failures are told as they come.
    bool damagedRead = false;
    std::vector<std::string> otherFailures;
    Db::ErrorReporter told = db.exchangeErrorReporter([&](const std::string& text) {
        if (db.lastFailureDamaged())
            damagedRead = true;
        else
            otherFailures.push_back(text);
    });
    // SQLite's check of the files compares nothing with the trail: it reads on a connection of its own, in
    // a snapshot of its own, beside the trail's walk. The stored books' sums are read beside it too, with
    // the indexes' comparison with the table (the same read of the table gives both), on a connection that
    // joins the check's snapshot: started while the check holds its shared locks, nothing can be committed
    // until both have read (a rollback journal, the program's mode; not a file someone put in WAL), and it
    // never waits for a lock (a writer already waiting to commit waits for the check): when it cannot read
    // at once, the check reads them itself.
    std::optional<Beside> fileChecks, storedLines;
    if (ok) {
        fileChecks.emplace(imp, paths, kBusyTimeoutMs);
        storedLines.emplace(imp, std::vector<std::pair<std::string, std::string>>{}, 0);
    }
    if (ok && db.update(kView, "begin")) {
        // Read once from every file now: each holds its shared lock from here to the end.
        std::string touch = "select 0";
        for (const auto& [schema, file] : files)
            touch += "+(select count(*) from " + schema + ".sqlite_master)";
        db.scalar(kView, touch);
        release(db, kView);
        std::vector<std::string> found, indexFound;
        fileChecks->start([&found, &files, fileCheck](Db& own) {
            checkFiles(own, files, fileCheck, found);
            return true;
        });
        const bool wal =
            db.query(kView, "pragma main.journal_mode") && db.next(kView) && db.textView(kView, 0) == "wal";
        release(db, kView);
        const std::optional<RegisterEntry> registered =
            withRegister ? registerEntry(db, kView, kRegisterSchema, yearKeyOf(imp)) : std::nullopt;
        report = checkView(db, hasSheet, withRegister, registered, wal ? nullptr : &*storedLines, indexFound);
        db.update(kView, "commit");
        // Waited for once this connection's locks are gone: the other one may be queued behind a writer
        // that waited for them.
        ok = fileChecks->finish();
        damagedRead = damagedRead || fileChecks->damaged();
        for (const std::string& text : fileChecks->errors())
            db.fail(text);
        found.insert(found.end(), indexFound.begin(), indexFound.end());
        report.problems.insert(report.problems.begin(), found.begin(), found.end());
    }
    if (damagedRead) {
        // What the broken reads gave is not compared: the damaged file is the finding. When SQLite's quick
        // check passed every file, its full check finds the one the read broke off in.
        std::vector<std::string> damaged;
        for (const std::string& problem : report.problems)
            if (problem.starts_with("Fichier ")) damaged.push_back(problem);
        if (damaged.empty()) checkFiles(db, files, FileCheck::Full, damaged);
        if (damaged.empty()) {
            std::string names;
            for (const auto& [schema, file] : files)
                names += (names.empty() ? "" : ", ") + file;
            damaged.push_back("Fichier endommagé (l'un de " + names + ") : " + db.lastFailureText() + ".");
        }
        report.problems = damaged;
    }
    db.close(kView);
    db.exchangeErrorReporter(told);
    if (!damagedRead && told)
        for (const std::string& text : otherFailures)
            told(text);
    if (!damagedRead && (!ok || db.failures() != failures))
        report.problems.insert(report.problems.begin(),
                               "Les fichiers de l'exercice n'ont pas pu être lus en entier : le contrôle est "
                               "incomplet.");
    return report;
}

void setIntegrityPauseForTests(std::function<void()> pause) {
    betweenReads() = std::move(pause);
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
