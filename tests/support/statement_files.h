#pragma once
// Small statement files written for the tests, each showing one trait of the files banks send. Shared by
// the readers' tests and the command line's.
#include <string>

namespace testing_support {

// camt.053: a transfer returned by the bank (DBIT, reversed), the opening as PRCD, and an available balance
// (CLAV) beside the closing: 1 000 + 500 − 100 = 1 400.
inline const std::string kCamtReversal = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">
<BkToCstmrStmt><GrpHdr><MsgId>M7</MsgId></GrpHdr>
<Stmt><Id>S-2020-07</Id><ElctrncSeqNb>7</ElctrncSeqNb>
<FrToDt><FrDtTm>2020-07-01T00:00:00</FrDtTm><ToDtTm>2020-07-31T23:59:59</ToDtTm></FrToDt>
<Bal><Tp><CdOrPrtry><Cd>PRCD</Cd></CdOrPrtry></Tp><Amt Ccy="DZD">1000.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2020-06-30</Dt></Dt></Bal>
<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="DZD">1400.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2020-07-31</Dt></Dt></Bal>
<Bal><Tp><CdOrPrtry><Cd>CLAV</Cd></CdOrPrtry></Tp><Amt Ccy="DZD">9999.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2020-07-31</Dt></Dt></Bal>
<Ntry><Amt Ccy="DZD">500.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2020-07-06</Dt></BookgDt>
<NtryDtls><TxDtls><RmtInf><Ustrd>VIR RECU SARL ATLAS</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>
<Ntry><Amt Ccy="DZD">100.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><RvslInd>true</RvslInd><BookgDt><Dt>2020-07-09</Dt></BookgDt>
<NtryDtls><TxDtls><RmtInf><Ustrd>RETOUR VIR 0042</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>
</Stmt></BkToCstmrStmt></Document>
)";

// The debit and credit profile's layout in Windows-1252, labels quoted over several lines as a large bank
// exports them: one holds the separator, one a doubled quote; the credit is on the record's first line.
inline const std::string kMultiLineCsv = "Date;Réf;Libellé;Complément;Débit;Crédit\r\n"
                                         "06/07/2020;R1;\"VIR SEPA RECU\r\n"
                                         "DE: SARL \xC9TOILE; ORAN\r\n"
                                         "MOTIF: FACT 12\";;;2.389,64\r\n"
                                         "07/07/2020;R2;\"PR\xC9L\xC8VEMENT \"\"GAZ\"\"\r\n"
                                         "\r\n"
                                         "JUILLET\";;15,00;\r\n";

// Signed amounts, newest first.
inline const std::string kNewestFirstCsv = "Date;Libellé;Montant;Réf\n"
                                           "31/08/2020;FRAIS TENUE;-5,00;\n"
                                           "14/08/2020;VIR RECU;200,00;\n"
                                           "03/08/2020;CHQ 12;-50,00;12\n";

// OFX 2 with CDATA labels (one holding « < » and « & », kept as they are) and entities outside them.
inline const std::string kOfxCdata =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?OFX OFXHEADER=\"200\" VERSION=\"220\"?>\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20200704</DTPOSTED>"
    "<TRNAMT>-40.00</TRNAMT><NAME><![CDATA[EFTPOS WDL <B&Q> ]]></NAME>"
    "<MEMO>CARTE &amp; CODE</MEMO></STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20200705</DTPOSTED>"
    "<TRNAMT>75.10</TRNAMT><NAME><![CDATA[REMISE]]> 0042</NAME></STMTTRN>\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>35.10</BALAMT><DTASOF>20200731</DTASOF>"
    "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// OFX 1 SGML: no leaf is closed; a fee with no name (its kind names it) and « -.50 »; a DEBIT written
// positive, which the sign makes a credit.
inline const std::string kOfxSgmlBare = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n"
                                        "<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n<BANKTRANLIST>\n"
                                        "<STMTTRN>\n<TRNTYPE>FEE\n<DTPOSTED>20200710\n<TRNAMT>-.50\n"
                                        "</STMTTRN>\n"
                                        "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20200711\n<TRNAMT>20.00\n"
                                        "<NAME>CORRECTION\n</STMTTRN>\n"
                                        "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";

// A debit notification, not a statement.
inline const std::string kCamt054 =
    "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\">"
    "<BkToCstmrDbtCdtNtfctn><Ntfctn><Ntry><Amt Ccy=\"DZD\">10.00</Amt></Ntry></Ntfctn>"
    "</BkToCstmrDbtCdtNtfctn></Document>\n";

// The signed profile's lines in UTF-16, with and without the byte-order mark.
inline std::string utf16(const std::u16string& text, bool mark) {
    std::string out = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}
inline const std::u16string kUtf16Csv = u"Date;Libellé;Montant;Réf\r\n02/07/2020;VIR RE\u00C7U;12,00;\r\n";

} // namespace testing_support
