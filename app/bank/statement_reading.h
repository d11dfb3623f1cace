#pragma once
// The banks' statement files read into lines, without the database: CSV through an import profile, OFX
// (SGML 1.x and XML 2.x) and ISO 20022 camt.053 as they come, told apart by their content. What cannot be
// read is said line by line; a file that is no statement, or is too large, is refused whole.
#include "store/import_profiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

// A line of a statement as read: the bank's debit takes money from the company, its credit brings some.
struct ReadLine {
    int fileLine = 0; // in the file, from 1
    std::string date; // dd/mm/yyyy
    std::int64_t datenum = 0;
    std::string label, reference;
    std::int64_t debit = 0, credit = 0;
    bool operator==(const ReadLine&) const = default;
};

struct ReadStatement {
    std::string format; // "CSV", "OFX", "camt.053"
    std::vector<ReadLine> lines;
    // « Ligne 4 : date illisible « 32/01/2020 » (jj/mm/aaaa attendu) », in the order of the file.
    std::vector<std::string> problems;
    // What the file says, when it says it. Balances are the company's position (money it has is positive).
    std::optional<std::int64_t> opening, closing;
    std::string start, end; // dd/mm/yyyy
    std::string number;
    std::string accountId; // the bank's account number or IBAN
    // Why the file is not read at all (« Format non reconnu … », « Le fichier dépasse … »): then nothing
    // above is filled.
    std::string refusal;
    bool cancelled = false; // « Annuler » during the reading
};

// What a statement file may hold: larger files are refused before they are read (a bank sends a month or
// a year of one account; beyond this it is an export of something else, and the window would freeze).
inline constexpr std::uintmax_t kMaxFileBytes = 20u * 1024 * 1024;
inline constexpr std::size_t kMaxOperations = 100000;
inline constexpr std::size_t kMaxLabelChars = 500; // longer labels are cut, with « … »
// « Le fichier dépasse 20 Mo (52.4 Mo) : demandez à la banque un relevé plus court. »
std::string tooLargeText(std::uintmax_t bytes);
// « Le fichier dépasse 100 000 opérations (617 598) : demandez à la banque un relevé plus court. »
std::string tooManyOperationsText(std::size_t operations);

// (bytes read, bytes in all); false stops the reading (« Annuler »).
using ReadProgress = std::function<bool(std::size_t done, std::size_t total)>;

enum class FileFormat { Csv, Ofx, Camt053, Refused };
struct Detected {
    FileFormat format = FileFormat::Refused;
    std::string refusal; // what the file is, when it is no statement that can be read
};
// By content: the encoding first (UTF-8, Windows-1252, UTF-16 with its byte-order mark; UTF-16 without
// one and binary files are refused), then OFX by its header or its <OFX> element, camt.053 by its message
// (camt.052 and camt.054 are named and refused, like any other XML), CSV otherwise.
Detected detectFormat(std::string_view bytes);
// The file's text in UTF-8 when it is UTF-16 with a byte-order mark; as it is otherwise.
std::string decodedText(std::string_view bytes);

ReadStatement readCsvStatement(std::string_view bytes, const store::ImportProfile& profile,
                               const ReadProgress& progress = {});
ReadStatement readOfxStatement(std::string_view bytes, const ReadProgress& progress = {});
ReadStatement readCamtStatement(std::string_view bytes, const ReadProgress& progress = {});
// The file in the format it has (the profile serves a CSV only), within the limits above; labels and
// references longer than kMaxLabelChars are cut.
ReadStatement readStatement(std::string_view bytes, const store::ImportProfile& profile,
                            const ReadProgress& progress = {});

// A line of the file as the profile editor previews it: the cells as they will be read, and what is
// wrong with them.
struct PreviewLine {
    int fileLine = 0;
    std::string kind; // "Opération", "Solde initial", "Solde final", "Ignorée"
    std::string date, label, reference, debit, credit;
    std::set<int> wrong; // which of date (0), label (1), reference (2), debit (3), credit (4) are wrong
    std::string reason;
};
// The first `count` lines of the file after the lines it skips (those skipped shown as « Ignorée »).
std::vector<PreviewLine> previewCsvStatement(std::string_view bytes, const store::ImportProfile& profile,
                                             std::size_t count = 20);

// A date written in `format` (jj, mm, aaaa, aa and the separators, as « jj/mm/aaaa » or « aaaammjj »);
// nullopt when it does not fit or the day does not exist. Two-digit years are 20yy.
std::optional<std::string> readDate(std::string_view text, std::string_view format);
// An amount as the profile writes it, in centimes: an optional sign, the decimal separator, thousands
// separators; nullopt when it is something else or has more than two decimals. Empty is nullopt too.
std::optional<std::int64_t> readAmount(std::string_view text, char decimalSeparator,
                                       store::Thousands thousands);
// What is wrong with a profile, if anything (its columns, formats and separators).
std::optional<std::string> profileProblem(const store::ImportProfile& profile);

} // namespace bank
