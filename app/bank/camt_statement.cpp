// ISO 20022 camt.053 (bank to customer statement), read with Qt Core's stream reader: element names
// are taken without their namespace, which differs between versions of the message.
#include "bank/statement_reading.h"

#include "store/dates.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <map>

namespace bank {

namespace {

std::string problem(int line, const std::string& text) {
    return "Ligne " + std::to_string(line) + " : " + text;
}

// 2020-03-31, or a date and time.
std::optional<std::string> isoDate(const std::string& text) {
    // Keeps only the first ten characters, so "2020-03-31T08:15:00+01:00" is read as 2020-03-31;
    // anything shorter is refused. readDate then requires those ten characters to match the format
    // exactly.
    if (text.size() < 10) return std::nullopt;
    return readDate(std::string_view(text).substr(0, 10), "aaaa-mm-jj");
}

// One Ntry's leaf texts, kept raw until the whole document has been read; line is where the Ntry
// starts, for its problem messages.
struct Entry {
    int line = 0;
    std::string amount, indicator, reversal, booked, value;
    std::string info, unstructured, name, cheque, endToEnd, entryRef;
};

// One Bal's type code (such as OPBD or CLBD), amount, CdtDbtInd side and date, all as raw text.
struct Balance {
    std::string code, amount, indicator, date;
};

} // namespace

// Streams the XML once, keeping the local names of the open elements on a stack and filling the
// open entry or balance from the leaves below it. Conversion to amounts and dates waits until the
// end, so each problem can name the entry's line.
ReadStatement readCamtStatement(std::string_view bytes, const ReadProgress& progress) {
    ReadStatement out;
    out.format = "camt.053";
    QXmlStreamReader xml(QByteArray(bytes.data(), qsizetype(bytes.size())));
    std::vector<std::string> path;
    int statements = 0;
    std::optional<Entry> entry;
    std::optional<Balance> balance;
    std::string number, legalNumber, id, from, to;
    std::vector<Entry> entries;
    std::vector<Balance> balances;
    // True when the open elements end with the given names, compared from the innermost outwards:
    // the path Document, BkToCstmrStmt, Stmt, Ntry, Amt matches {"Ntry", "Amt"} but not {"Stmt",
    // "Amt"}.
    auto under = [&path](std::initializer_list<const char*> names) {
        std::size_t at = path.size();
        for (auto it = std::rbegin(names); it != std::rend(names); ++it) {
            if (at == 0 || path[--at] != *it) return false;
        }
        return true;
    };
    // A leaf's whole text (entities may split it into several pieces).
    auto leaf = [&xml] { return xml.readElementText().trimmed().toStdString(); };
    std::size_t tokens = 0;
    while (!xml.atEnd()) {
        // Progress is reported every 4096 tokens, as a character offset against the byte size. A
        // false answer stops reading and returns what was gathered, marked cancelled.
        if (progress && ++tokens % 4096 == 0 && !progress(std::size_t(xml.characterOffset()), bytes.size())) {
            out.cancelled = true;
            return out;
        }
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path.push_back(xml.name().toString().toStdString());
            const std::string& name = path.back();
            // Only a Stmt directly under BkToCstmrStmt counts as a statement. The Stmt element
            // itself fills no field.
            if (name == "Stmt" && under({"BkToCstmrStmt", "Stmt"})) {
                ++statements;
                continue;
            }
            // Only the first statement's elements are read. Later ones are only counted, for the
            // warning below.
            if (statements != 1) continue;
            std::string* into = nullptr; // the field this leaf fills, if any
            bool append = false;
            if (name == "Ntry" && under({"Stmt", "Ntry"})) {
                entry = Entry{};
                entry->line = int(xml.lineNumber());
            } else if (name == "Bal" && under({"Stmt", "Bal"})) {
                balance = Balance{};
            } else if (entry) {
                if (under({"Ntry", "Amt"}))
                    into = &entry->amount;
                else if (under({"Ntry", "CdtDbtInd"}))
                    into = &entry->indicator;
                else if (under({"Ntry", "RvslInd"}))
                    into = &entry->reversal;
                else if (under({"Ntry", "BookgDt", "Dt"}) || under({"Ntry", "BookgDt", "DtTm"}))
                    into = &entry->booked;
                else if (under({"Ntry", "ValDt", "Dt"}) || under({"Ntry", "ValDt", "DtTm"}))
                    into = &entry->value;
                else if (under({"Ntry", "NtryRef"}))
                    into = &entry->entryRef;
                else if (under({"Ntry", "AddtlNtryInf"}))
                    into = &entry->info;
                else if (name == "Ustrd")
                    into = &entry->unstructured, append = true;
                else if (name == "ChqNb")
                    into = &entry->cheque;
                else if (name == "EndToEndId")
                    into = &entry->endToEnd;
                else if (name == "Nm" && entry->name.empty())
                    into = &entry->name;
            } else if (balance) {
                if (under({"Bal", "Tp", "CdOrPrtry", "Cd"}))
                    into = &balance->code;
                else if (under({"Bal", "Amt"}))
                    into = &balance->amount;
                else if (under({"Bal", "CdtDbtInd"}))
                    into = &balance->indicator;
                else if (under({"Bal", "Dt", "Dt"}) || under({"Bal", "Dt", "DtTm"}))
                    into = &balance->date;
            } else if (under({"Stmt", "Id"})) {
                into = &id;
            } else if (under({"Stmt", "ElctrncSeqNb"})) {
                into = &number;
            } else if (under({"Stmt", "LglSeqNb"})) {
                into = &legalNumber;
            } else if (under({"Stmt", "Acct", "Id", "IBAN"}) || under({"Stmt", "Acct", "Id", "Othr", "Id"})) {
                // Either account identifier is written straight into the result.
                into = &out.accountId;
            } else if (under({"Stmt", "FrToDt", "FrDtTm"})) {
                into = &from;
            } else if (under({"Stmt", "FrToDt", "ToDtTm"})) {
                into = &to;
            }
            // leaf() consumes the element up to its end tag, so the loop never sees that
            // EndElement. The path is popped here to keep it in step.
            if (into) {
                const std::string text = leaf(); // reads up to the element's end
                path.pop_back();
                // Ustrd pieces are joined with a space: "FACT 12" then "LOYER" give "FACT 12
                // LOYER".
                if (append && !into->empty()) *into += " ";
                *into = append ? *into + text : text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The name is read before popping, so under() still sees the closing element on the
            // path.
            const std::string name = path.empty() ? std::string() : path.back();
            if (name == "Ntry" && entry && under({"Stmt", "Ntry"})) {
                entries.push_back(std::move(*entry));
                entry.reset();
            } else if (name == "Bal" && balance && under({"Stmt", "Bal"})) {
                balances.push_back(std::move(*balance));
                balance.reset();
            }
            // Guards the pop, in case the path is already empty.
            if (!path.empty()) path.pop_back();
        }
    }
    // An XML error ends the import with this single problem and no lines.
    if (xml.hasError()) {
        out.problems.push_back(problem(int(xml.lineNumber()),
                                       "fichier XML illisible (" + xml.errorString().toStdString() + ")"));
        return out;
    }
    if (statements == 0) {
        out.problems.push_back("Le fichier camt.053 ne contient aucun relevé (élément Stmt) !");
        return out;
    }
    // The first statement is still returned, along with this problem.
    if (statements > 1)
        out.problems.push_back("Le fichier camt.053 contient " + std::to_string(statements) +
                               " relevés : importez-les un par un.");
    // The statement number comes from ElctrncSeqNb, then LglSeqNb, then the statement Id.
    out.number = !number.empty() ? number : !legalNumber.empty() ? legalNumber : id;
    // FrToDt's dates come first; balance dates below only fill a start or end that is still empty.
    if (auto d = isoDate(from)) out.start = *d;
    if (auto d = isoDate(to)) out.end = *d;

    // The side is CdtDbtInd's, a reversal's too: RvslInd only says that the entry undoes an earlier one
    // (a returned transfer is a debit marked reversed), so the balances hold without it.
    auto signedAmount = [](const std::string& amount,
                           const std::string& indicator) -> std::optional<std::int64_t> {
        // Amounts are read with a point as the decimal mark and no thousands separator. A negative
        // text is refused, because the side comes only from the indicator. For example, "125.50"
        // with DBIT gives -12550 centimes.
        const auto value = readAmount(amount, '.', store::Thousands::None);
        if (!value || *value < 0 || (indicator != "CRDT" && indicator != "DBIT")) return std::nullopt;
        return indicator == "CRDT" ? *value : -*value;
    };
    bool booked = false; // an OPBD seen: a PRCD (the previous statement's closing) does not replace it
    for (const Balance& b : balances) {
        const auto value = signedAmount(b.amount, b.indicator);
        // An OPBD always sets the opening. A PRCD sets it only while no OPBD has been seen, so a
        // later OPBD overrides a PRCD, but not the other way round. booked is set even when the
        // OPBD amount is unreadable.
        if (b.code == "OPBD" || (b.code == "PRCD" && !booked)) {
            if (value) out.opening = *value;
            booked = booked || b.code == "OPBD";
            // A PRCD is dated the previous statement's last day: not this one's first.
            if (auto d = isoDate(b.date); d && out.start.empty() && b.code == "OPBD") out.start = *d;
        } else if (b.code == "CLBD") {
            // CLAV and the other available balances are what may be spent, never the closing.
            if (value) out.closing = *value;
            // A later CLBD replaces an earlier closing amount.
            if (auto d = isoDate(b.date); d && out.end.empty()) out.end = *d;
        }
    }
    for (const Entry& e : entries) {
        // The booking date is preferred and the value date is the fallback, though the message
        // names BookgDt.
        const std::string when = !e.booked.empty() ? e.booked : e.value;
        const auto date = isoDate(when);
        if (!date) {
            out.problems.push_back(problem(e.line, "date illisible « " + when + " » (BookgDt)"));
            continue;
        }
        const auto amount = signedAmount(e.amount, e.indicator);
        // A zero amount is refused as well as an unreadable one.
        if (!amount || *amount == 0) {
            out.problems.push_back(
                problem(e.line, "montant illisible « " + e.amount + " " + e.indicator + " »"));
            continue;
        }
        ReadLine line;
        line.fileLine = e.line;
        line.date = *date;
        line.datenum = store::dateToDatenum(line.date);
        // The label is AddtlNtryInf, or else the first Nm. Ustrd is added unless it repeats the
        // label: info "VIREMENT" and Ustrd "LOYER MARS" give "VIREMENT LOYER MARS".
        line.label = !e.info.empty() ? e.info : e.name;
        if (!e.unstructured.empty() && e.unstructured != line.label)
            line.label += (line.label.empty() ? "" : " ") + e.unstructured;
        // A reversal keeps its CdtDbtInd side and only gets the tag in its label.
        if (e.reversal == "true")
            line.label += (line.label.empty() ? "" : " ") + std::string("(CONTREPASSATION)");
        // The reference is the cheque number, then the end-to-end id unless it is NOTPROVIDED,
        // then NtryRef.
        const std::string endToEnd = e.endToEnd == "NOTPROVIDED" ? std::string() : e.endToEnd;
        line.reference = !e.cheque.empty() ? e.cheque : !endToEnd.empty() ? endToEnd : e.entryRef;
        // The signed centimes are split into two non-negative columns; at most one of them is
        // non-zero.
        line.debit = *amount < 0 ? -*amount : 0;
        line.credit = *amount > 0 ? *amount : 0;
        out.lines.push_back(std::move(line));
    }
    return out;
}

} // namespace bank
