// OFX, read by our own small reader: version 1.x is SGML (an element that holds a value is not closed),
// version 2.x is XML. Both come down to a tree of elements whose leaves hold text.
#include "bank/statement_reading.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "store/text_encoding.h"

#include <memory>

namespace bank {

namespace {

// Node is one element of the parsed tree: name is in capitals because parseTree upper-cases it,
// line is the file line of its opening '<', and the children are owned. Only an element with no
// child element receives text (see addText), so text stays empty on containers.
struct Node {
    std::string name, text;
    std::string raw; // the text as it comes, in pieces (entities decoded, CDATA as it is)
    int line = 0;
    std::vector<std::unique_ptr<Node>> children;

    // The first direct child of exactly that name, or nullptr. Names compare as stored, so callers
    // pass capitals.
    const Node* child(std::string_view n) const {
        for (const auto& c : children)
            if (c->name == n) return c.get();
        return nullptr;
    }
    // Every direct child of that name, in the file's order; a statement's STMTTRN elements are
    // read this way.
    std::vector<const Node*> all(std::string_view n) const {
        std::vector<const Node*> out;
        for (const auto& c : children)
            if (c->name == n) out.push_back(c.get());
        return out;
    }
    // The first element of that name anywhere below.
    const Node* find(std::string_view n) const {
        // Depth first: a child is tested before its own descendants, and a whole earlier subtree
        // before any later sibling.
        for (const auto& c : children) {
            if (c->name == n) return c.get();
            if (const Node* f = c->find(n)) return f;
        }
        return nullptr;
    }
    // The text of the first direct child of that name. It is empty both when the child is missing
    // and when it holds nothing, and callers cannot tell the two apart.
    std::string value(std::string_view n) const {
        const Node* c = child(n);
        return c ? c->text : std::string();
    }
};

// Only the ASCII letters change; the bytes of a multi-byte UTF-8 character such as é are left as
// they are.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// Strips spaces, tabs, CR and LF at both ends only; inner whitespace is kept.
std::string trimmed(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

// Encodes one code point as 1 to 4 UTF-8 bytes. Example: 0xE9 is below 0x800, so it gives 0xC0|3 =
// 0xC3, then 0x80|0x29 = 0xA9. The only caller passes values from 1 to 0x10FFFF.
void appendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes the five XML named entities and the numeric references &#…; and &#x…;. Anything else is
// copied unchanged.
std::string decodeEntities(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // A ';' lying more than ten characters past the '&' means no entity: the '&' is copied
        // alone and scanning goes on at the next character.
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos || end - i > 10) {
            out += text[i];
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.starts_with('#') && name.size() > 1) {
            // A numeric reference is decoded only if strtoul consumes every digit, in base 16
            // after x or X and base 10 otherwise. Empty digits, trailing junk, zero or a value
            // past 0x10FFFF copy the whole reference as it was, e.g. "&#x;" stays.
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (digits.empty() || *stop != '\0' || code == 0 || code > 0x10FFFF) {
                out += text.substr(i, end - i + 1);
            } else {
                appendUtf8(out, code);
            }
        } else {
            out += text.substr(i, end - i + 1);
        }
        // The loop's ++i then resumes just after the ';'.
        i = end;
    }
    return out;
}

// The element tree. A leaf's text ends at the next tag (CDATA sections are part of it); a leaf left open
// (SGML) is closed by the next tag that is not its own closing tag, and a closing tag closes every element
// opened after its own. nullptr when the progress stopped it.
std::unique_ptr<Node> parseTree(const std::string& text, const ReadProgress& progress) {
    // The root has no name and is never popped. open[0] is always the root, so open.size() < 2
    // means no element is open.
    auto root = std::make_unique<Node>();
    std::vector<Node*> open{root.get()};
    int line = 1;
    std::size_t at = 0, counted = 0, tags = 0;
    // Lines are counted incrementally from the last counted position. This gives the right number
    // only because the positions asked for (each tag's '<') only grow; the first line is 1.
    auto lineAt = [&](std::size_t pos) {
        for (; counted < pos && counted < text.size(); ++counted)
            if (text[counted] == '\n') ++line;
        return line;
    };
    // Text goes only to an open element without child elements. Text at top level or between a
    // container's children (indentation, for example) is dropped. The text is re-trimmed from the
    // accumulated raw, so pieces joined around a CDATA section are trimmed as one: "  ab" + "cd  "
    // gives "abcd".
    auto addText = [&open](const std::string& piece) {
        if (piece.empty() || open.size() < 2 || !open.back()->children.empty()) return;
        open.back()->raw += piece;
        open.back()->text = trimmed(open.back()->raw);
    };
    while (at < text.size()) {
        // The progress callback runs once every 4096 turns of the loop with (position, size); a
        // false answer cancels, and the caller gets nullptr.
        if (progress && ++tags % 4096 == 0 && !progress(at, text.size())) return nullptr;
        const std::size_t lt = text.find('<', at);
        // The text before the next '<', or up to the end when there is none, is entity-decoded
        // before it is added.
        addText(
            decodeEntities(std::string_view(text).substr(at, lt == std::string::npos ? text.npos : lt - at)));
        if (lt == std::string::npos) break;
        // CDATA content is added undecoded; 9 is the length of "<![CDATA[". An unterminated
        // section takes the rest of the file and ends the parse.
        if (std::string_view(text).substr(lt).starts_with("<![CDATA[")) {
            const std::size_t end = text.find("]]>", lt);
            const std::size_t from = lt + 9;
            addText(text.substr(from, end == std::string::npos ? text.npos : end - from));
            if (end == std::string::npos) break;
            at = end + 3;
            continue;
        }
        const std::size_t gt = text.find('>', lt);
        // A '<' with no '>' after it ends the parse; the elements built so far are kept.
        if (gt == std::string::npos) break;
        const std::string_view tag = std::string_view(text).substr(lt + 1, gt - lt - 1);
        at = gt + 1;
        // Processing instructions, comments, DOCTYPE and "<>" are skipped.
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        // A leaf whose value was given is closed by any tag but its own closing one.
        const bool closing = tag[0] == '/';
        // Names are trimmed and upper-cased, so "</stmttrn >" closes STMTTRN.
        const std::string name = upper(trimmed(closing ? tag.substr(1) : tag));
        // Example: in "<TRNAMT>-12.50<NAME>X", TRNAMT already has text when <NAME> comes, so it is
        // popped and NAME becomes its sibling. With "</TRNAMT>" instead, TRNAMT stays open here
        // and is closed just below.
        if (open.size() > 1 && !open.back()->text.empty() && !(closing && open.back()->name == name))
            open.pop_back();
        if (closing) {
            // The search runs from the innermost element outward. It stops at k = 1, so the root
            // is never closed. A closing tag that matches no open element is ignored.
            for (std::size_t k = open.size(); k-- > 1;)
                if (open[k]->name == name) {
                    open.resize(k);
                    break;
                }
            continue;
        }
        // In "<X/>" the name ends with '/'. Attributes are cut at the first space, so "<A b='c'/>"
        // gives "A".
        const bool selfClosed = name.ends_with('/');
        auto node = std::make_unique<Node>();
        node->name = selfClosed ? trimmed(std::string_view(name).substr(0, name.size() - 1)) : name;
        if (const std::size_t space = node->name.find(' '); space != std::string::npos)
            node->name.resize(space);
        node->line = lineAt(lt);
        Node* raw = node.get();
        open.back()->children.push_back(std::move(node));
        // A self-closed element is added to the tree but never opened, so it can receive no text.
        if (!selfClosed) open.push_back(raw);
    }
    return root;
}

// YYYYMMDD, followed or not by a time and a time zone.
std::optional<std::string> ofxDate(const std::string& text) {
    // Only the first eight characters are read, so any time or time zone after them never changes
    // the day. Text shorter than eight characters gives nullopt.
    if (text.size() < 8) return std::nullopt;
    return readDate(std::string_view(text).substr(0, 8), "aaaammjj");
}

// A signed amount with a point (or, from some banks, a comma) and no thousands separator; « -.5 » is
// written so too.
std::optional<std::int64_t> ofxAmount(std::string text) {
    // The decimal is ',' as soon as the text has any comma. digits is the position after an
    // optional sign, and a "0" is put there when the number starts with its decimal: "-.5" becomes
    // "-0.5" and ".25" becomes "0.25".
    const char decimal = text.find(',') != std::string::npos ? ',' : '.';
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() > digits && text[digits] == decimal) text.insert(digits, "0");
    return readAmount(text, decimal, store::Thousands::None);
}

// The kind of a transaction, for a line the bank left without a name: the amount's sign says its side.
std::string transactionKind(const std::string& type) {
    // TRNTYPE is matched exactly, already in capitals. An unknown code is returned unchanged, and
    // an empty one stays empty.
    static const std::pair<const char*, const char*> kinds[] = {
        {"CREDIT", "CRÉDIT"},
        {"DEBIT", "DÉBIT"},
        {"INT", "INTÉRÊTS"},
        {"DIV", "DIVIDENDE"},
        {"FEE", "FRAIS"},
        {"SRVCHG", "FRAIS DE SERVICE"},
        {"DEP", "VERSEMENT"},
        {"ATM", "RETRAIT DAB"},
        {"POS", "PAIEMENT PAR CARTE"},
        {"XFER", "VIREMENT"},
        {"CHECK", "CHÈQUE"},
        {"PAYMENT", "PAIEMENT"},
        {"CASH", "ESPÈCES"},
        {"DIRECTDEP", "VIREMENT REÇU"},
        {"DIRECTDEBIT", "PRÉLÈVEMENT"},
        {"REPEATPMT", "PAIEMENT PÉRIODIQUE"},
    };
    for (const auto& [code, name] : kinds)
        if (type == code) return name;
    return type;
}

std::string problem(int line, const std::string& text) {
    return "Ligne " + std::to_string(line) + " : " + text;
}

} // namespace

ReadStatement readOfxStatement(std::string_view bytes, const ReadProgress& progress) {
    ReadStatement out;
    out.format = "OFX";
    // The bytes are converted to UTF-8 before parsing. A cancelled parse returns with only format
    // and cancelled set.
    const std::unique_ptr<Node> root = parseTree(store::asUtf8(bytes), progress);
    if (!root) {
        out.cancelled = true;
        return out;
    }
    const Node* ofx = root->find("OFX");
    std::vector<const Node*> statements;
    if (ofx) {
        // Bank accounts, and card accounts laid out the same way.
        std::vector<const Node*> pending{ofx};
        // Explicit stack walk: every element is searched except STMTRS and CCSTMTRS, which are
        // collected and not searched inside.
        while (!pending.empty()) {
            const Node* n = pending.back();
            pending.pop_back();
            for (const auto& c : n->children) {
                if (c->name == "STMTRS" || c->name == "CCSTMTRS")
                    statements.push_back(c.get());
                else
                    pending.push_back(c.get());
            }
        }
    }
    // With no statement the result has this one problem and no lines.
    if (statements.empty()) {
        out.problems.push_back("Le fichier OFX ne contient aucun relevé (élément STMTRS) !");
        return out;
    }
    // With several statements only statements.front() is read; the count becomes a problem for the
    // user.
    if (statements.size() > 1)
        out.problems.push_back("Le fichier OFX contient " + std::to_string(statements.size()) +
                               " relevés : importez-les un par un.");
    const Node& s = *statements.front();
    // ACCTID is searched anywhere below the statement, not only among its direct children.
    if (const Node* account = s.find("ACCTID")) out.accountId = account->text;
    if (const Node* list = s.child("BANKTRANLIST")) {
        // An unreadable DTSTART or DTEND leaves start or end empty, without a problem.
        if (auto d = ofxDate(list->value("DTSTART"))) out.start = *d;
        if (auto d = ofxDate(list->value("DTEND"))) out.end = *d;
        // fileLine is the line of the STMTTRN opening tag, so problems point to the transaction.
        for (const Node* t : list->all("STMTTRN")) {
            ReadLine line;
            line.fileLine = t->line;
            const std::string posted = t->value("DTPOSTED");
            const auto date = ofxDate(posted);
            const auto amount = ofxAmount(t->value("TRNAMT"));
            // The date is checked first, so a transaction with both a bad date and a bad amount
            // reports only the date. A rejected transaction is left out of lines.
            if (!date) {
                out.problems.push_back(problem(t->line, "date illisible « " + posted + " » (DTPOSTED)"));
                continue;
            }
            // A zero amount is reported as unreadable too and skipped.
            if (!amount || *amount == 0) {
                out.problems.push_back(
                    problem(t->line, "montant illisible « " + t->value("TRNAMT") + " » (TRNAMT)"));
                continue;
            }
            line.date = *date;
            line.datenum = store::dateToDatenum(line.date);
            std::string name = t->value("NAME");
            // NAME falls back to PAYEE's NAME.
            if (name.empty())
                if (const Node* payee = t->child("PAYEE")) name = payee->value("NAME");
            const std::string memo = t->value("MEMO");
            line.label = name;
            // The memo is appended after a space unless it is empty or equals the name: NAME
            // "SHOP" with MEMO "CARD 12" gives "SHOP CARD 12".
            if (!memo.empty() && memo != name) line.label += (line.label.empty() ? "" : " ") + memo;
            // With neither a name nor a memo, the label is the transaction's kind from TRNTYPE.
            if (line.label.empty()) line.label = transactionKind(upper(t->value("TRNTYPE")));
            // CHECKNUM is preferred; REFNUM is used when it is empty.
            line.reference = t->value("CHECKNUM");
            if (line.reference.empty()) line.reference = t->value("REFNUM");
            // The sign picks the side: "-12.50" becomes a debit of the value readAmount gives for
            // 12.50, and the credit stays 0.
            line.debit = *amount < 0 ? -*amount : 0;
            line.credit = *amount > 0 ? *amount : 0;
            out.lines.push_back(std::move(line));
        }
    }
    // A zero closing balance is accepted here, unlike a zero transaction. DTASOF fills end only
    // when DTEND gave none.
    if (const Node* ledger = s.child("LEDGERBAL")) {
        if (auto amount = ofxAmount(ledger->value("BALAMT")))
            out.closing = *amount;
        else
            out.problems.push_back(
                problem(ledger->line, "solde final illisible « " + ledger->value("BALAMT") + " »"));
        if (auto d = ofxDate(ledger->value("DTASOF")); d && out.end.empty()) out.end = *d;
    }
    return out;
}

} // namespace bank
