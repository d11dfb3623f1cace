/*
 * Turns the rows of SQLite's integrity check on a damaged file into one thing to show the user.
 * damageFindings splits the rows into single findings and drops SQLite's headings. damageDetail
 * then tries each finding in order for an index or table it can name, and falls back on the first
 * finding.
 */
#include "store/file_damage.h"

#include <algorithm>

namespace store {

// Each row may hold several findings separated by newlines. Empty pieces and pieces starting with
// « *** » are dropped. For example "a\n" gives only "a": after the newline the remaining piece is
// empty, so nothing more is kept.
std::vector<std::string> damageFindings(const std::vector<std::string>& rows) {
    std::vector<std::string> lines;
    for (const std::string& row : rows)
        for (std::size_t from = 0; from <= row.size();) {
            const std::size_t end = std::min(row.find('\n', from), row.size());
            if (end > from && row.compare(from, 3, "***") != 0) lines.push_back(row.substr(from, end - from));
            from = end + 1;
        }
    return lines;
}

// For « Page 34: … » or « On tree page 34 … », the number starts after « age », and the lookup
// uses dbstat to find the b-tree that holds page 34. The first finding that resolves to a name
// wins. When none resolves, the first raw finding is returned, or an empty string when there is
// none.
std::string damageDetail(Db& db, int conn, const std::string& schema, const std::vector<std::string>& rows) {
    // The tree that holds a page, or the tree of a root page; nothing when the lookup itself fails.
    // A page that fails its check is read as it is for the lookup.
    const auto treeOf = [&](const std::string& sql, const std::string& page) {
        std::string named;
        // Page checking is turned off for the lookup so that it can read the damaged page. The
        // read is then released and checking turned back on.
        db.verifyPages(conn, schema, false);
        if (db.query(conn, sql, {page}) && db.next(conn)) named = db.text(conn, 0) + " " + db.text(conn, 1);
        db.releaseReads();
        db.verifyPages(conn, schema, true);
        return named;
    };
    const std::vector<std::string> lines = damageFindings(rows);
    for (const std::string& line : lines) {
        std::string named;
        // « row 3 missing from index fimp_account » gives « index fimp_account ». The name runs
        // from after " index " to the next space, or to the end of the line.
        if (const auto at = line.find(" index "); at != std::string::npos)
            named = "index " + line.substr(at + 7, line.find(' ', at + 7) - at - 7);
        else if (line.starts_with("Tree "))
            named =
                treeOf("select type,name from " + schema + ".sqlite_master where rootpage=cast(? as integer)",
                       line.substr(5, line.find(' ', 5) - 5));
        else if (line.starts_with("Page ") || line.starts_with("On tree page ")) {
            const std::size_t from = line.find("age ") + 4;
            named = treeOf("select m.type,m.name from dbstat('" + schema + "') d join " + schema +
                               ".sqlite_master m on m.name=d.name where d.pageno=cast(? as integer)",
                           line.substr(from, line.find_first_of(": ", from) - from));
        }
        if (!named.empty()) return named;
    }
    return lines.empty() ? std::string() : lines.front();
}

} // namespace store
