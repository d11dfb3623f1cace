// A statement file as a whole: what it is (by its content, whatever profile is chosen), its encoding,
// and the limits it must keep before its lines are read.
#include "bank/statement_reading.h"

#include "store/text_encoding.h"

#include <algorithm>
#include <cstdio>

namespace bank {

namespace {

// The two mark tests look only at the first two bytes, and decodedText converts only a file that
// starts with one of them.
bool startsUtf16Le(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE");
}
bool startsUtf16Be(std::string_view bytes) {
    return bytes.starts_with("\xFE\xFF");
}

// Text in UTF-16 without its mark shows as every other byte zero (ASCII is most of a statement).
bool looksUtf16WithoutMark(std::string_view head) {
    // Zero bytes at even and at odd positions are counted apart, since the zero half of each ASCII
    // character falls on one side only, depending on byte order.
    std::size_t even = 0, odd = 0;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (head[i] == '\0') ++(i % 2 ? odd : even);
    const std::size_t half = head.size() / 2;
    // True when zeros fill at least 80% of either side's positions, and only from 8 bytes up (half
    // ≥ 4): for a 4096-byte head, half is 2048 and one side needs 1639 zeros.
    return half >= 4 && (even * 10 >= half * 8 || odd * 10 >= half * 8);
}

// Zero bytes, or many control characters, are no text.
bool looksBinary(std::string_view head) {
    std::size_t controls = 0;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        // A single zero byte decides at once, before any counting.
        if (c == 0) return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') ++controls;
    }
    // Tab, line feed, carriage return and form feed are not counted; more than 5% of the head in
    // other control bytes means binary, e.g. 205 or more in 4096 bytes.
    return controls * 20 > head.size();
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// An opening tag of that name, with or without a namespace prefix (« <Ntry> », « <ns:Ntry ...> »).
std::size_t countOpeningTags(std::string_view text, std::string_view name, bool anyCase) {
    std::size_t count = 0;
    // Each '<' is looked at in turn; closing tags, declarations and comments ('/', '?', '!' right
    // after it) are skipped, and the name ends at whitespace, '/' or '>'.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lt = text.find('<', at);
        if (lt == text.npos) break;
        at = lt + 1;
        std::size_t nameAt = lt + 1;
        if (nameAt < text.size() && (text[nameAt] == '/' || text[nameAt] == '?' || text[nameAt] == '!'))
            continue;
        const std::size_t stop = text.find_first_of(" \t\r\n/>", nameAt);
        std::string_view tag = text.substr(nameAt, (stop == text.npos ? text.size() : stop) - nameAt);
        // Only the part after the first colon is compared, so a prefixed tag counts as the bare
        // name.
        if (const std::size_t colon = tag.find(':'); colon != tag.npos) tag.remove_prefix(colon + 1);
        if (tag.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < tag.size() && same; ++k) {
            char a = tag[k], b = name[k];
            // With anyCase only the tag is upper-cased, so the name passed must already be in
            // capitals, as « STMTTRN » is.
            if (anyCase && a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
            same = a == b;
        }
        if (same) ++count;
    }
    return count;
}

// Digits are grouped by three from the right with a space: 1234567 has 7 digits, spaces go before
// positions 1 and 4, giving « 1 234 567 ».
std::string thousandsGrouped(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

} // namespace

std::string tooManyOperationsText(std::size_t operations) {
    return "Le fichier dépasse " + thousandsGrouped(kMaxOperations) + " opérations (" +
           thousandsGrouped(operations) + ") : demandez à la banque un relevé plus court.";
}

namespace {

// A text cut to `limit` characters (UTF-8 code points), « … » after it.
void cut(std::string& text) {
    // Continuation bytes (10xxxxxx) are skipped so only the first byte of each character is
    // counted; the cut falls at the start of the first character past kMaxLabelChars, never inside
    // a multi-byte sequence, and a text of exactly kMaxLabelChars characters is left whole.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++chars > kMaxLabelChars) {
            text.resize(i);
            text += "…";
            return;
        }
    }
}

// A result holding only the refusal text, with no lines, for readStatement's early returns.
ReadStatement refused(std::string text) {
    ReadStatement out;
    out.refusal = std::move(text);
    return out;
}

} // namespace

std::string tooLargeText(std::uintmax_t bytes) {
    char size[32];
    // Bytes are shown in mebibytes with one decimal (52428800 bytes give « 50.0 »), while the
    // limit is shown whole, truncated by integer division.
    std::snprintf(size, sizeof size, "%.1f", double(bytes) / (1024.0 * 1024.0));
    return "Le fichier dépasse " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " Mo (" + size +
           " Mo) : demandez à la banque un relevé plus court.";
}

std::string decodedText(std::string_view bytes) {
    // Any content without one of the two marks is passed on byte for byte, its charset left to the
    // readers.
    if (startsUtf16Le(bytes) || startsUtf16Be(bytes)) return store::asUtf8(bytes);
    return std::string(bytes);
}

Detected detectFormat(std::string_view bytes) {
    const bool utf16 = startsUtf16Le(bytes) || startsUtf16Be(bytes);
    // Only the first 8192 bytes are examined, converted first when marked, so the tests below see
    // UTF-8 text for a marked UTF-16 file.
    const std::string decodedHead = decodedText(bytes.substr(0, 8192));
    std::string_view head = decodedHead;
    // Without a mark, head is the raw bytes; the markless UTF-16 test comes before looksBinary so
    // such a file gets its own message instead of being called binary for its zero bytes.
    if (!utf16) {
        if (looksUtf16WithoutMark(head.substr(0, 4096)))
            return {FileFormat::Refused, "Format non reconnu : le fichier est en UTF-16 sans marque d'ordre "
                                         "des octets (BOM). Enregistrez-le en UTF-8 ou en UTF-16 avec BOM."};
        if (head.starts_with("%PDF"))
            return {FileFormat::Refused, "Format non reconnu : ce fichier est un PDF. Demandez à la banque "
                                         "le relevé en CSV, OFX ou camt.053."};
        if (head.starts_with("PK\x03\x04") || head.starts_with("\xD0\xCF\x11\xE0"))
            return {FileFormat::Refused, "Format non reconnu : ce fichier est un classeur. Enregistrez-le "
                                         "en CSV (séparateur point-virgule)."};
    }
    // Applied to every file, marked ones included, on the first 4096 bytes of the decoded head.
    if (looksBinary(head.substr(0, 4096)))
        return {FileFormat::Refused,
                "Format non reconnu : ce fichier n'est pas un texte (ni CSV, ni OFX, ni camt.053)."};
    // The three-byte prefix is dropped so the XML/HTML test below finds '<' as the first non-blank
    // character.
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    // The order settles mixed heads: OFX markers first, then camt.053, and only then the notice
    // and intraday types, so a head naming camt.053 is read as a statement.
    if (contains(head, "OFXHEADER") || contains(head, "<OFX>") || contains(head, "<ofx>"))
        return {FileFormat::Ofx, {}};
    if (contains(head, "camt.053") || contains(head, "BkToCstmrStmt")) return {FileFormat::Camt053, {}};
    if (contains(head, "camt.054") || contains(head, "BkToCstmrDbtCdtNtfctn"))
        return {FileFormat::Refused, "Ce fichier est un avis camt.054, pas un relevé : demandez à la banque "
                                     "le relevé camt.053 du compte."};
    if (contains(head, "camt.052") || contains(head, "BkToCstmrAcctRpt"))
        return {FileFormat::Refused,
                "Ce fichier est un état de compte camt.052 (en cours de journée), pas un "
                "relevé : demandez à la banque le relevé camt.053 du compte."};
    // Any other file whose first non-blank character is '<' is refused; whatever is left is taken
    // as CSV, its profile checked by the caller.
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first != head.npos && head.substr(first).starts_with("<"))
        return {FileFormat::Refused, "Format non reconnu : ce fichier XML (ou HTML) n'est ni un relevé OFX "
                                     "ni un relevé camt.053."};
    return {FileFormat::Csv, {}};
}

ReadStatement readStatement(std::string_view bytes, const store::ImportProfile& profile,
                            const ReadProgress& progress) {
    // The size is checked here as well as in readFile, so bytes passed straight in keep the same
    // limit.
    if (bytes.size() > kMaxFileBytes) return refused(tooLargeText(bytes.size()));
    const Detected detected = detectFormat(bytes);
    if (detected.format == FileFormat::Refused) return refused(detected.refusal);
    // camt.053 goes to the XML reader as it is: its own declaration names its encoding.
    const std::string text = detected.format == FileFormat::Camt053 ? std::string() : decodedText(bytes);
    std::size_t operations = 0;
    switch (detected.format) {
    case FileFormat::Ofx:
        // OFX and camt.053 entries are counted from their opening tags before any parsing, so an
        // oversized file is refused without being read; OFX names match in any case, camt names
        // exactly.
        operations = countOpeningTags(text, "STMTTRN", true);
        break;
    case FileFormat::Camt053:
        // Converted here only for the count; the camt reader below still gets the raw bytes.
        operations = countOpeningTags(decodedText(bytes), "Ntry", false);
        break;
    default:
        break;
    }
    if (operations > kMaxOperations) return refused(tooManyOperationsText(operations));

    ReadStatement out;
    switch (detected.format) {
    case FileFormat::Ofx:
        out = readOfxStatement(text, progress);
        break;
    case FileFormat::Camt053:
        out = readCamtStatement(bytes, progress);
        break;
    default: {
        // Decoded from UTF-16 already, whatever the profile says.
        store::ImportProfile p = profile;
        // Only a copy of the profile is changed; the caller's profile stays as chosen.
        if (startsUtf16Le(bytes) || startsUtf16Be(bytes)) p.charset = store::Charset::Utf8;
        out = readCsvStatement(text, p, progress);
        break;
    }
    }
    if (out.cancelled) { // nothing half read is shown
        ReadStatement cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    // A CSV is counted as read: its records only are known before.
    if (out.lines.size() + out.problems.size() > kMaxOperations)
        return refused(tooManyOperationsText(out.lines.size() + out.problems.size()));
    // Labels and references are cut only once every refusal has passed, each to kMaxLabelChars
    // characters with « … » after it.
    for (ReadLine& line : out.lines) {
        cut(line.label);
        cut(line.reference);
    }
    return out;
}

} // namespace bank
