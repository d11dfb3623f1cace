/*
 * Reads back a workbook in separate steps. unzipFile finds the zip's end record, walks the central
 * directory and takes each member from its local header, either stored or inflated with zlib.
 * sheetCells and styleFormats pull cells and number formats out of the XML with regular
 * expressions, which match only the attribute layout they spell out, such as numFmtId written
 * first in an xf element. A test joins the two: a cell's style number indexes the map that
 * styleFormats returns.
 */
#include "support/xlsx_reader.h"

#include "files/system.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>

namespace testing_support {

namespace {

// Little-endian: the loop starts at the highest byte and shifts each lower one in, so the two
// bytes 0x34 0x12 read as 0x1234.
std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + std::size_t(i)]);
    return v;
}

// Negative window bits select raw deflate, as zip members carry no zlib header. The output is
// sized to the uncompressed size the directory gives and filled by one Z_FINISH call. A result is
// returned only when the stream ends and exactly that many bytes came out.
std::optional<std::string> inflateRaw(const std::string& data, std::size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (result != Z_STREAM_END || z.total_out != size) return std::nullopt;
    return out;
}

// &amp; is replaced last, so "&amp;lt;" becomes the text "&lt;" and not "<". Only these five named
// entities are replaced.
std::string unescape(std::string text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string(entity).size(), plain);
    return text;
}

} // namespace

std::optional<std::map<std::string, std::string>> unzipFile(const std::string& path) {
    // By its path as UTF-8: on Windows a narrow name would be read in the ANSI code page.
    std::ifstream in(files::utf8Path(path), std::ios::binary);
    // The whole file is read at once; a file that cannot be opened gives an empty string, which
    // the size check below turns into nullopt.
    const std::string zip((std::istreambuf_iterator<char>(in)), {});
    // The end of the central directory: its signature, searched from the end (a comment may follow).
    const std::size_t end = zip.size() < 22 ? std::string::npos : zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) return std::nullopt;
    // From the end record: the count of entries at offset 10 and the offset of the central
    // directory at offset 16.
    const std::uint32_t count = le(zip, end + 10, 2);
    std::size_t at = le(zip, end + 16, 4);
    std::map<std::string, std::string> members;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each central header has 46 fixed bytes, then the name, the extra field and the comment;
        // at steps over all of them to reach the next header.
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) return std::nullopt;
        const std::uint32_t method = le(zip, at + 10, 2), packed = le(zip, at + 20, 4),
                            size = le(zip, at + 24, 4), nameLength = le(zip, at + 28, 2),
                            extra = le(zip, at + 30, 2), comment = le(zip, at + 32, 2),
                            local = le(zip, at + 42, 4);
        const std::string name = zip.substr(at + 46, nameLength);
        at += 46 + nameLength + extra + comment;
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50) return std::nullopt;
        // The data starts after the local header's own 30 bytes, name and extra field, whose
        // lengths at offsets 26 and 28 may differ from the central header's.
        const std::size_t data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + packed > zip.size()) return std::nullopt;
        const std::string bytes = zip.substr(data, packed);
        // Method 0 is stored and 8 deflated; any other method, or a member that does not inflate,
        // fails the whole read. A name that comes twice keeps its last member.
        if (method == 0) {
            members[name] = bytes;
        } else if (method == 8) {
            auto inflated = inflateRaw(bytes, size);
            if (!inflated) return std::nullopt;
            members[name] = *inflated;
        } else {
            return std::nullopt;
        }
    }
    return members;
}

std::map<std::string, SheetCell> sheetCells(const std::string& sheetXml) {
    std::map<std::string, SheetCell> cells;
    // A cell's reference, then its attributes, each a lower-case name and a quoted value after one
    // space; the cell either closes itself or its content runs to the first </c>.
    static const std::regex cell(R"re(<c r="([A-Z]+[0-9]+)"((?: [a-z]+="[^"]*")*)(?:/>|>(.*?)</c>))re");
    static const std::regex attribute(R"re( ([a-z]+)="([^"]*)")re");
    static const std::regex value(R"re(<v>(.*?)</v>|<t(?: [^>]*)?>(.*?)</t>)re");
    for (std::sregex_iterator it(sheetXml.begin(), sheetXml.end(), cell), end; it != end; ++it) {
        SheetCell c;
        const std::string attributes = (*it)[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a) {
            if ((*a)[1] == "t") c.type = (*a)[2];
            if ((*a)[1] == "s") c.style = std::stoi((*a)[2]);
        }
        const std::string inside = (*it)[3];
        std::smatch v;
        // The first <v> or <t> in the cell: <c r="A1" t="inlineStr"><is><t>A &amp; B</t></is></c>
        // gives type "inlineStr" and value "A & B"; a cell with neither keeps an empty value.
        if (std::regex_search(inside, v, value)) c.value = unescape(v[1].matched ? v[1].str() : v[2].str());
        cells[(*it)[1]] = c;
    }
    return cells;
}

std::map<int, std::string> styleFormats(const std::string& stylesXml) {
    // The built-in formats a workbook names by number only.
    std::map<int, std::string> formats = {{0, "General"}, {2, "0.00"}, {4, "#,##0.00"}, {14, "mm-dd-yy"}};
    static const std::regex custom(R"re(<numFmt numFmtId="([0-9]+)" formatCode="([^"]*)")re");
    for (std::sregex_iterator it(stylesXml.begin(), stylesXml.end(), custom), end; it != end; ++it)
        formats[std::stoi((*it)[1])] = unescape((*it)[2]);
    std::map<int, std::string> styles;
    const std::size_t xfs = stylesXml.find("<cellXfs");
    if (xfs == std::string::npos) return styles;
    static const std::regex xf(R"re(<xf numFmtId="([0-9]+)")re");
    // Only the cellXfs list is searched, so the xf entries of other lists are not counted; a
    // style's index is its place in this list. Without a closing tag the part runs to the end of
    // the text.
    const std::string part = stylesXml.substr(xfs, stylesXml.find("</cellXfs>", xfs) - xfs);
    int index = 0;
    for (std::sregex_iterator it(part.begin(), part.end(), xf), end; it != end; ++it, ++index) {
        const int id = std::stoi((*it)[1]);
        // A built-in number missing from the map is shown as, for example, "numFmtId 22", so that
        // a failing test names it.
        styles[index] = formats.count(id) ? formats[id] : "numFmtId " + std::to_string(id);
    }
    return styles;
}

} // namespace testing_support
