// The banks' files read into statement lines: three CSV layouts, OFX (SGML and XML) and camt.053.
#include "bank/statement_reading.h"
#include "store/dates.h"
#include "store/import_profiles.h"
#include "support/statement_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bank::ReadLine;
using bank::ReadStatement;

// Returns a shipped profile by index: the cases use 0 for signed amounts, 1 for debit and credit
// columns, and 2 for files with balance lines.
const store::ImportProfile& shipped(std::size_t i) {
    return store::shippedImportProfiles().at(i);
}

// Expected lines carry the day number computed from the same date, with amounts in centimes.
ReadLine line(int fileLine, const std::string& date, const std::string& label, const std::string& reference,
              std::int64_t debit, std::int64_t credit) {
    return {fileLine, date, store::dateToDatenum(date), label, reference, debit, credit};
}

// Signed amounts, decimal comma, space and no-break space thousands, a quoted label with the separator.
const char* kSignedCsv = "Date;Libellé;Montant;Référence\r\n"
                         "02/01/2020;VIR RECU CLIENT SARL ATLAS;1 234,56;VIR0001\r\n"
                         "03/01/2020;\"CHQ 0000123; FOURNISSEUR\";-12\xC2\xA0"
                         "500,00;0000123\r\n"
                         "\r\n"
                         "5/1/2020;FRAIS TENUE DE COMPTE;-0,50;\r\n";

// Debit and credit columns, Windows-1252 with accents, thousands as points, the label in two columns.
const char* kDebitCreditCsv = "Date;Réf;Libellé;Complément;Débit;Crédit\n"
                              "06/01/2020;R1;PR\xC9L\xC8VEMENT;SONELGAZ \xC9T\xC9;1.250,00;\n"
                              "07/01/2020;R2;REMISE CH\xC8QUES;;;3.000,10\n";

// Three heading lines to skip, then the opening balance line, operations, the closing balance line.
const char* kBalancesCsv = "BANQUE EXTERIEURE\n"
                           "Compte 00200 0123456789\n"
                           "date,libelle,debit,credit\n"
                           "31-12-19,SOLDE INITIAL,,1000.00\n"
                           "08-01-20,COMMISSION,15.00,\n"
                           "09-01-20,VERSEMENT ESPECES,,200.00\n"
                           "31-01-20,SOLDE FINAL,,1185.00\n";

// Gives an OFX 1 header, then SGML whose leaf tags are not closed. The time after DTPOSTED's date
// is dropped, CHECKNUM becomes the reference, NAME and MEMO join into one label, and LEDGERBAL
// gives the closing balance of 92475 centimes.
const char* kOfxSgml = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n"
                       "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>DZD\n"
                       "<BANKACCTFROM><BANKID>00100<ACCTID>0123456789<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                       "<BANKTRANLIST><DTSTART>20200101<DTEND>20200131\n"
                       "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20200110120000<TRNAMT>-75.25<FITID>1"
                       "<CHECKNUM>0000456<NAME>CHEQUE 456</STMTTRN>\n"
                       "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20200115<TRNAMT>500<FITID>2"
                       "<NAME>VIREMENT<MEMO>FACTURE 12</STMTTRN>\n"
                       "</BANKTRANLIST><LEDGERBAL><BALAMT>924.75<DTASOF>20200131</LEDGERBAL>\n"
                       "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// Gives OFX 2 in XML with every tag closed. The name's numeric character reference is resolved, as
// the expected label shows, and a negative ledger balance stays negative.
const char* kOfxXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
    "<BANKTRANLIST><DTSTART>20200201</DTSTART><DTEND>20200229</DTEND>\n"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20200203</DTPOSTED><TRNAMT>-1000.00</TRNAMT>"
    "<FITID>9</FITID><NAME>LOYER F&#201;VRIER</NAME></STMTTRN>\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>-1000.00</BALAMT><DTASOF>20200229</DTASOF></LEDGERBAL>\n"
    "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// Gives camt.053 with an opening OPBD balance of 100.00 on the debit side, read as −10000, and a
// closing CLBD of 1900.00 on the credit side: 100 in debit plus a 2000.00 credit entry gives
// 1900.00 in credit. The entry's label joins the debtor's name and the unstructured remittance
// text with the escaped ampersand restored, and EndToEndId is its reference.
const char* kCamt = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">
<BkToCstmrStmt><GrpHdr><MsgId>M1</MsgId></GrpHdr>
<Stmt><Id>REL-2020-03</Id><ElctrncSeqNb>3</ElctrncSeqNb>
<Acct><Id><IBAN>DZ5800100123456789</IBAN></Id></Acct>
<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="DZD">100.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Dt><Dt>2020-02-29</Dt></Dt></Bal>
<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="DZD">1900.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2020-03-31</Dt></Dt></Bal>
<Ntry><Amt Ccy="DZD">2000.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2020-03-04</Dt></BookgDt>
<NtryDtls><TxDtls><Refs><EndToEndId>FAC-77</EndToEndId></Refs><RltdPties><Dbtr><Nm>SARL ATLAS</Nm></Dbtr></RltdPties>
<RmtInf><Ustrd>REGLEMENT &amp; SOLDE</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>
</Stmt></BkToCstmrStmt></Document>
)";

// Each case holds one file, the profile for CSV (null where the format is found from the bytes),
// the expected format, its lines, and the balances the file states, empty when it states none.
struct ReadingCase {
    const char* name;
    std::string bytes;
    const store::ImportProfile* profile;
    std::string format;
    std::vector<ReadLine> lines;
    std::optional<std::int64_t> opening, closing;
};

// Reads each case's bytes through readStatement, which finds the format itself, then checks the
// format, the lines and both balances.
TEST(StatementReading, EachLayoutGivesItsLines) {
    const std::vector<ReadingCase> cases = {
        {"signed amount, decimal comma, space thousands",
         kSignedCsv,
         &shipped(0),
         "CSV",
         {line(2, "02/01/2020", "VIR RECU CLIENT SARL ATLAS", "VIR0001", 0, 123456),
          line(3, "03/01/2020", "CHQ 0000123; FOURNISSEUR", "0000123", 1250000, 0),
          line(5, "05/01/2020", "FRAIS TENUE DE COMPTE", "", 50, 0)},
         {},
         {}},
        {"debit and credit columns in Windows-1252",
         kDebitCreditCsv,
         &shipped(1),
         "CSV",
         {line(2, "06/01/2020", "PRÉLÈVEMENT SONELGAZ ÉTÉ", "R1", 125000, 0),
          line(3, "07/01/2020", "REMISE CHÈQUES", "R2", 0, 300010)},
         {},
         {}},
        {"balance lines after a heading",
         kBalancesCsv,
         &shipped(2),
         "CSV",
         {line(5, "08/01/2020", "COMMISSION", "", 1500, 0),
          line(6, "09/01/2020", "VERSEMENT ESPECES", "", 0, 20000)},
         100000,
         118500},
        {"OFX SGML",
         kOfxSgml,
         nullptr,
         "OFX",
         {line(0, "10/01/2020", "CHEQUE 456", "0000456", 7525, 0),
          line(0, "15/01/2020", "VIREMENT FACTURE 12", "", 0, 50000)},
         {},
         92475},
        {"OFX XML",
         kOfxXml,
         nullptr,
         "OFX",
         {line(0, "03/02/2020", "LOYER FÉVRIER", "", 100000, 0)},
         {},
         -100000},
        {"camt.053",
         kCamt,
         nullptr,
         "camt.053",
         {line(0, "04/03/2020", "SARL ATLAS REGLEMENT & SOLDE", "FAC-77", 0, 200000)},
         -10000,
         190000},
        {"camt.053: a reversal keeps its side, PRCD opens, CLAV is not the closing",
         testing_support::kCamtReversal,
         nullptr,
         "camt.053",
         {line(0, "06/07/2020", "VIR RECU SARL ATLAS", "", 0, 50000),
          line(0, "09/07/2020", "RETOUR VIR 0042 (CONTREPASSATION)", "", 10000, 0)},
         100000,
         140000},
        {"labels quoted over several lines, in Windows-1252",
         testing_support::kMultiLineCsv,
         &shipped(1),
         "CSV",
         {line(2, "06/07/2020", "VIR SEPA RECU DE: SARL ÉTOILE; ORAN MOTIF: FACT 12", "R1", 0, 238964),
          line(5, "07/07/2020", "PRÉLÈVEMENT \"GAZ\" JUILLET", "R2", 1500, 0)},
         {},
         {}},
        {"OFX 2 with CDATA labels",
         testing_support::kOfxCdata,
         nullptr,
         "OFX",
         {line(0, "04/07/2020", "EFTPOS WDL <B&Q> CARTE & CODE", "", 4000, 0),
          line(0, "05/07/2020", "REMISE 0042", "", 0, 7510)},
         {},
         3510},
        {"OFX 1 without closing tags: the sign decides, the kind names a nameless line",
         testing_support::kOfxSgmlBare,
         nullptr,
         "OFX",
         {line(0, "10/07/2020", "FRAIS", "", 50, 0), line(0, "11/07/2020", "CORRECTION", "", 0, 2000)},
         {},
         {}},
        {"UTF-16 with its byte-order mark",
         testing_support::utf16(testing_support::kUtf16Csv, true),
         &shipped(0),
         "CSV",
         {line(2, "02/07/2020", "VIR REÇU", "", 0, 1200)},
         {},
         {}},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // When a case has no profile, a default-constructed one is passed; the detected format
        // comes back in read.format.
        const ReadStatement read =
            bank::readStatement(c.bytes, c.profile ? *c.profile : store::ImportProfile{});
        EXPECT_EQ(read.format, c.format);
        // Prints the first problem when any is reported.
        EXPECT_TRUE(read.problems.empty()) << (read.problems.empty() ? "" : read.problems.front());
        ASSERT_EQ(read.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            ReadLine got = read.lines[i];
            if (c.lines[i].fileLine == 0) got.fileLine = 0; // XML lines are where the element starts
            EXPECT_EQ(got, c.lines[i]) << "line " << i << ": " << got.date << " " << got.label << " "
                                       << got.reference << " " << got.debit << " " << got.credit;
        }
        // Balances are optional, so a file that states none must give none.
        EXPECT_EQ(read.opening, c.opening);
        EXPECT_EQ(read.closing, c.closing);
    }
}

// Files that are no statement, or too large, are refused whole and by name, whatever the profile.
TEST(StatementReading, WhatIsNoStatementIsRefusedByName) {
    // Builds the head, then the line repeated, then the tail, for files just over or exactly at a
    // limit.
    auto repeated = [](const std::string& head, const std::string& line, std::size_t times,
                       const std::string& tail) {
        std::string text = head;
        for (std::size_t i = 0; i < times; ++i)
            text += line;
        return text + tail;
    };
    struct RefusalCase {
        const char* name;
        std::string bytes;
        std::string refusal;
    };
    // The count in brackets is the number of operations found, one past the 100 000 limit.
    const std::string tooMany = "Le fichier dépasse 100 000 opérations (100 001) : demandez à la banque un "
                                "relevé plus court.";
    // In the binary case, the explicit length keeps the embedded zero bytes that a plain literal
    // constructor would stop at.
    const std::vector<RefusalCase> cases = {
        {"camt.054", testing_support::kCamt054,
         "Ce fichier est un avis camt.054, pas un relevé : demandez à la banque le relevé camt.053 du "
         "compte."},
        {"camt.052",
         "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\">"
         "<BkToCstmrAcctRpt/></Document>",
         "Ce fichier est un état de compte camt.052 (en cours de journée), pas un relevé : demandez à la "
         "banque le relevé camt.053 du compte."},
        {"UTF-16 without its mark", testing_support::utf16(testing_support::kUtf16Csv, false),
         "Format non reconnu : le fichier est en UTF-16 sans marque d'ordre des octets (BOM). "
         "Enregistrez-le en UTF-8 ou en UTF-16 avec BOM."},
        {"binary junk", std::string("\x7F\x45\x4C\x46\x02\x01\x01\x00\x00\x00 02/01/2020;X;1,00\n", 30),
         "Format non reconnu : ce fichier n'est pas un texte (ni CSV, ni OFX, ni camt.053)."},
        {"a web page", "<!DOCTYPE html>\n<html><body>Relevé</body></html>\n",
         "Format non reconnu : ce fichier XML (ou HTML) n'est ni un relevé OFX ni un relevé camt.053."},
        {"a PDF", "%PDF-1.7\n%\xE2\xE3\n1 0 obj\n",
         "Format non reconnu : ce fichier est un PDF. Demandez à la banque le relevé en CSV, OFX ou "
         "camt.053."},
        {"over 20 Mo", std::string(bank::kMaxFileBytes + 1, '1'),
         "Le fichier dépasse 20 Mo (20.0 Mo) : demandez à la banque un relevé plus court."},
        {"CSV over 100 000 operations", repeated("Date;L;M\n", "02/01/2020;X;1,00\n", 100001, ""), tooMany},
        {"OFX over 100 000 operations",
         repeated("OFXHEADER:100\n<OFX><STMTRS><BANKTRANLIST>\n",
                  "<STMTTRN><DTPOSTED>20200102<TRNAMT>1</STMTTRN>\n", 100001,
                  "</BANKTRANLIST></STMTRS></OFX>\n"),
         tooMany},
        {"camt.053 over 100 000 operations",
         repeated("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>",
                  "<Ntry><Amt>1.00</Amt></Ntry>", 100001, "</Stmt></BkToCstmrStmt></Document>"),
         tooMany},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file is tried with profile 0, so the refusal does not depend on a CSV layout, and
        // nothing is read.
        const ReadStatement read = bank::readStatement(c.bytes, shipped(0));
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_TRUE(read.lines.empty());
    }
    // At the limit, everything is read.
    const ReadStatement full =
        bank::readStatement(repeated("Date;L;M\n", "02/01/2020;X;1,00\n", 100000, ""), shipped(0));
    EXPECT_EQ(full.refusal, "");
    EXPECT_EQ(full.lines.size(), 100000u);
}

// « Annuler » stops each reader and leaves nothing read.
TEST(StatementReading, AReadingCancelledStopsWithNothing) {
    std::string
        csv = "Date;L;M\n",
        ofx = "OFXHEADER:100\n<OFX><STMTRS><BANKTRANLIST>\n",
        camt = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>";
    // Adds 5000 operations in each format, enough for each reader to call its callback at least
    // twice.
    for (int i = 0; i < 5000; ++i) {
        csv += "02/01/2020;X;1,00\n";
        ofx += "<STMTTRN><DTPOSTED>20200102<TRNAMT>1<NAME>X</STMTTRN>\n";
        camt +=
            "<Ntry><Amt>1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2020-01-02</Dt></BookgDt></Ntry>";
    }
    ofx += "</BANKTRANLIST></STMTRS></OFX>\n";
    camt += "</Stmt></BkToCstmrStmt></Document>";
    // Tries each of the three files in turn, each with a fresh call count.
    for (const std::string& bytes : {csv, ofx, camt}) {
        std::size_t calls = 0;
        // The callback returns true on its first call and false on its second, so each reader must
        // stop at that second call and keep nothing. Its two arguments are ignored here.
        const ReadStatement read = bank::readStatement(
            bytes, shipped(0), [&calls](std::size_t, std::size_t) { return ++calls < 2; });
        EXPECT_TRUE(read.cancelled) << bytes.substr(0, 20);
        EXPECT_EQ(calls, 2u);
        EXPECT_TRUE(read.lines.empty());
        // Read to its end otherwise.
        EXPECT_EQ(bank::readStatement(bytes, shipped(0), [](std::size_t, std::size_t) { return true; })
                      .lines.size(),
                  5000u);
    }
}

TEST(StatementReading, LongLabelsAreCutAndAnUnclosedQuoteStaysOnItsLine) {
    // A 600-character label is cut to 500 characters followed by an ellipsis.
    const std::string label(600, 'A');
    const ReadStatement read =
        bank::readStatement("Date;Libellé;Montant\n02/01/2020;" + label +
                                ";1,00\n03/01/2020;\"NON FERMÉ;2,00\n04/01/2020;B;3,00\n",
                            shipped(0));
    ASSERT_EQ(read.lines.size(), 2u);
    EXPECT_EQ(read.lines[0].label, std::string(500, 'A') + "…");
    EXPECT_EQ(read.lines[1].label, "B");
    EXPECT_EQ(read.problems, std::vector<std::string>{"Ligne 3 : guillemet ouvert jamais fermé"});
}

TEST(StatementReading, FilesSayTheirPeriodNumberAndAccount) {
    // OFX takes its period from DTSTART and DTEND and its account from ACCTID.
    const ReadStatement ofx = bank::readOfxStatement(kOfxSgml);
    EXPECT_EQ(ofx.start, "01/01/2020");
    EXPECT_EQ(ofx.end, "31/01/2020");
    EXPECT_EQ(ofx.accountId, "0123456789");
    // camt.053 takes its number from ElctrncSeqNb, its period from the opening and closing balance
    // dates, and its account from the IBAN.
    const ReadStatement camt = bank::readCamtStatement(kCamt);
    EXPECT_EQ(camt.number, "3");
    EXPECT_EQ(camt.start, "29/02/2020");
    EXPECT_EQ(camt.end, "31/03/2020");
    EXPECT_EQ(camt.accountId, "DZ5800100123456789");
    // A PRCD balance is dated the day before the period: the period is the file's own.
    const ReadStatement reversal = bank::readCamtStatement(testing_support::kCamtReversal);
    EXPECT_EQ(reversal.start, "01/07/2020");
    EXPECT_EQ(reversal.end, "31/07/2020");
    EXPECT_EQ(reversal.number, "7");
}

TEST(StatementReading, UnreadableLinesAreListedWithTheirNumbers) {
    // Of the four operations only D is readable. Day 32, three decimals and an empty amount are
    // each listed with their file line.
    const std::string csv = "Date;Libellé;Montant;Réf\n"
                            "32/01/2020;A;10,00;\n"
                            "02/01/2020;B;12,345;\n"
                            "03/01/2020;C;;\n"
                            "04/01/2020;D;1 000,00;\n";
    const ReadStatement read = bank::readCsvStatement(csv, shipped(0));
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].label, "D");
    ASSERT_EQ(read.problems.size(), 3u);
    EXPECT_EQ(read.problems[0], "Ligne 2 : date illisible « 32/01/2020 » (jj/mm/aaaa attendu)");
    // starts_with leaves the rest of the message free.
    EXPECT_TRUE(read.problems[1].starts_with("Ligne 3 : montant illisible « 12,345 »")) << read.problems[1];
    EXPECT_EQ(read.problems[2], "Ligne 4 : montant absent");

    // A UTF-8 profile given Windows-1252 bytes says so instead of guessing.
    const ReadStatement latin = bank::readCsvStatement("Date;L;M\n02/01/2020;CAF\xC9;1,00\n", shipped(0));
    ASSERT_EQ(latin.problems.size(), 1u);
    EXPECT_NE(latin.problems[0].find("Windows-1252"), std::string::npos) << latin.problems[0];

    // A seven-digit DTPOSTED is unreadable, and the problem gives both the file line, 3, and the
    // tag.
    const ReadStatement ofx = bank::readOfxStatement(
        "OFXHEADER:100\n<OFX><STMTRS><BANKTRANLIST>\n<STMTTRN><DTPOSTED>2020011<TRNAMT>5</STMTTRN>\n"
        "</BANKTRANLIST></STMTRS></OFX>");
    ASSERT_EQ(ofx.problems.size(), 1u);
    EXPECT_EQ(ofx.problems[0], "Ligne 3 : date illisible « 2020011 » (DTPOSTED)");
    // A camt.053 document cut short must report at least one problem.
    EXPECT_FALSE(bank::readCamtStatement("<Document><BkToCstmrStmt><Stmt>").problems.empty());
}

TEST(StatementReading, DatesAndAmountsInEachWriting) {
    struct DateCase {
        const char* text;
        const char* format;
        std::optional<std::string> date;
    };
    // Formats are named with French letters: jj for the day, mm for the month, aa or aaaa for the
    // year. 05-03-21 gives 2021, while 29 February 2019 and 31 April do not exist. A trailing
    // space or a separator other than the format's own is refused.
    for (const DateCase& c : std::vector<DateCase>{{"31/01/2020", "jj/mm/aaaa", "31/01/2020"},
                                                   {"2020-02-29", "aaaa-mm-jj", "29/02/2020"},
                                                   {"05-03-21", "jj-mm-aa", "05/03/2021"},
                                                   {"20200105", "aaaammjj", "05/01/2020"},
                                                   {"2019-02-29", "aaaa-mm-jj", std::nullopt},
                                                   {"31/04/2020", "jj/mm/aaaa", std::nullopt},
                                                   {"01/01/2020 ", "jj/mm/aaaa", std::nullopt},
                                                   {"2020/01/01", "jj/mm/aaaa", std::nullopt}}) {
        SCOPED_TRACE(std::string(c.text) + " as " + c.format);
        // readDate returns the date as dd/mm/yyyy, or nothing when it is not valid in the given
        // format.
        EXPECT_EQ(bank::readDate(c.text, c.format), c.date);
    }
    using store::Thousands;
    struct AmountCase {
        const char* text;
        char decimal;
        Thousands thousands;
        std::optional<std::int64_t> centimes;
    };
    // Amounts come back in centimes, given a decimal character and a kind of thousands separator.
    // 1 234,5 gives 123450, a trailing minus as in 12,00- gives −1200, and the three-byte
    // separator of the third case is accepted under Space. A thousands separator the kind does not
    // allow, three decimals, a comma with no decimals, letters and a sixteen-digit amount are each
    // refused.
    for (const AmountCase& c : std::vector<AmountCase>{
             {"1 234,56", ',', Thousands::Space, 123456},
             {"1\xC2\xA0"
              "234,5",
              ',', Thousands::NoBreakSpace, 123450},
             {"1\xE2\x80\xAF"
              "234",
              ',', Thousands::Space, 123400},
             {"1.234.567,89", ',', Thousands::Point, 123456789},
             {"-1234.5", '.', Thousands::None, -123450},
             {"12,00-", ',', Thousands::None, -1200},
             {"1 234,56", ',', Thousands::None, std::nullopt},
             {"1,234", ',', Thousands::None, std::nullopt},
             {"12,", ',', Thousands::None, std::nullopt},
             {"abc", ',', Thousands::None, std::nullopt},
             {"1234567890123456", '.', Thousands::None, std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bank::readAmount(c.text, c.decimal, c.thousands), c.centimes);
    }
}

} // namespace
