#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"

#include "store/dates.h"
#include "store/exercise.h"
#include "store/year_state.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace store;
using testing_support::ProgramFolder;

namespace {

// A line written the way the program writes one: with its record, in one transaction.
void recordLine(Db& db, int folio, int ligne, const std::string& account, long long debit, long long credit,
                const std::string& date = "15/03/2020") {
    ASSERT_TRUE(db.update(kEntries, "begin immediate"));
    const Params values{std::to_string(folio),
                        date,
                        std::to_string(dateToDatenum(date)),
                        "VTE",
                        "F1",
                        std::to_string(ligne),
                        account,
                        "VENTE | LOT \\ 1",
                        std::to_string(debit),
                        std::to_string(credit)};
    ASSERT_TRUE(db.update(kEntries,
                          std::string("insert into fimp (") + kLineColumns + ") values (?,?,?,?,?,?,?,?,?,?)",
                          values));
    ASSERT_TRUE(appendTrail(db, trail_op::kLineAdded, "", encodeItem(ItemKind::Line, values)));
    ASSERT_TRUE(db.update(kEntries, "commit"));
}

void validate(Db& db, const std::string& folio) {
    ASSERT_TRUE(db.update(kEntries, "begin immediate"));
    ASSERT_TRUE(recordValidation(db, folio));
    ASSERT_TRUE(db.update(kEntries, "commit"));
}

// Statements run on the exercise's files from outside the program, as the sqlite3 shell would.
void tamper(const ProgramFolder& folder, int conn, const std::vector<std::string>& statements) {
    Db outside;
    ASSERT_TRUE(outside.open(conn, (folder.session().exercisePath() / kExerciseFiles[conn]).string()));
    for (const std::string& sql : statements)
        ASSERT_TRUE(outside.update(conn, sql)) << sql;
}

// Books from before the trail: no trail, and no entry in the register of trail heads.
void dropTrail(const ProgramFolder& folder, std::vector<std::string> statements = {"drop table fpiste"}) {
    tamper(folder, kEntries, statements);
    Db param;
    ASSERT_TRUE(param.open(kParams, (folder.session().programDir / "param.db").string()));
    ASSERT_TRUE(param.update(kParams, std::string("delete from ") + kRegisterTable));
}

// Every record of the open year's trail, in order.
std::vector<TrailRecord> recordsOf(Db& db) {
    std::vector<TrailRecord> records;
    db.query(kEntries,
             "select seq,horodatage,operation,avant,apres,empreinte from fpiste_texte order by seq");
    while (db.next(kEntries))
        records.push_back({db.integer(kEntries, 0), db.text(kEntries, 1), db.text(kEntries, 2),
                           db.text(kEntries, 3), db.text(kEntries, 4), db.text(kEntries, 5)});
    db.query(kEntries, "select 1 where 0");
    return records;
}

IntegrityReport check(const ProgramFolder& folder, FileCheck files = FileCheck::Quick) {
    Db db;
    std::string error;
    EXPECT_TRUE(openExerciseDatabases(db, folder.session(), error)) << error;
    return checkIntegrity(db, files);
}

// Two folios of sales, folio 1 validated, the period closed at its date, folio 2 after it.
void writeBooks(const ProgramFolder& folder) {
    Db db;
    folder.openExercise(db);
    testing_support::addJournal(db, "VTE", "VENTES");
    testing_support::addSubAccount(db, "411001", "CLIENT A");
    testing_support::addSubAccount(db, "707000", "VENTES");
    // The reference rows above were written directly: the genesis of the trail is made over them.
    db.closeAll();
    dropTrail(folder);
    folder.openExercise(db);
    recordLine(db, 1, 1, "411001", 100000, 0);
    recordLine(db, 1, 2, "707000", 0, 100000);
    validate(db, "1");
    ASSERT_TRUE(db.update(kEntries, "begin immediate"));
    ASSERT_TRUE(recordLockDate(db, {}, "15/03/2020"));
    ASSERT_TRUE(db.update(kEntries, "commit"));
    recordLine(db, 2, 1, "411001", 50000, 0, "20/03/2020");
}

} // namespace

TEST(Trail, Sha256IsLibcryptos) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Trail, ItemsKeepAnyTextOfTheirFields) {
    const std::vector<std::string> fields = {"", "a|b", "c\\d", "e\nf\r", "|\\|", "ÉCRITURE"};
    const std::string text = encodeItem(ItemKind::Line, fields);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto item = decodeItem(text);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, ItemKind::Line);
    EXPECT_EQ(item->fields, fields);
    EXPECT_EQ(splitItems(joinItems({text, "P|x"})), (std::vector<std::string>{text, "P|x"}));
    // A digest does not depend on the order the lines come in.
    EXPECT_EQ(linesDigest({"L|1", "L|2"}), linesDigest({"L|2", "L|1"}));
    EXPECT_NE(linesDigest({"L|1", "L|2"}), linesDigest({"L|1", "L|3"}));
}

TEST(Trail, EachRecordChainsThePreviousOne) {
    ProgramFolder folder;
    writeBooks(folder);
    Db db;
    folder.openExercise(db);
    const std::vector<TrailRecord> records = recordsOf(db);
    ASSERT_EQ(records.size(), 6u);
    // The view an auditor reads gives what the program reads.
    const std::vector<TrailRecord> read = readTrail(db);
    ASSERT_EQ(read.size(), records.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(std::tie(read[i].seq, read[i].when, read[i].operation, read[i].before, read[i].after,
                           read[i].hash),
                  std::tie(records[i].seq, records[i].when, records[i].operation, records[i].before,
                           records[i].after, records[i].hash));
    EXPECT_EQ(records[0].operation, "GENESE");
    EXPECT_EQ(records[0].after, "J|VTE|VENTES"); // no opening balance, no line yet
    EXPECT_EQ(records[3].operation, "VALIDATION");
    EXPECT_EQ(records[3].after, "V|1|1|" + formatDate(today()));
    EXPECT_EQ(records[4].after, "P|15/03/2020|" + std::to_string(dateToDatenum("15/03/2020")));
    std::string previous;
    for (const TrailRecord& r : records) {
        EXPECT_EQ(r.hash, recordHash(previous, r)) << r.seq;
        EXPECT_EQ(r.when.size(), 19u);
        previous = r.hash;
    }
    EXPECT_EQ(fingerprintText(trailHead(db)), "Empreinte : " + records.back().hash.substr(0, 16));
    // The program itself cannot rewrite its trail.
    EXPECT_FALSE(db.update(kEntries, "update fpiste set operation='X' where seq=2"));
    EXPECT_FALSE(db.update(kEntries, "delete from fpiste where seq=6"));
}

// A trail written in the first format keeps its records and their hashes; the records appended after
// them are compact, the chain runs across both, and a change to either kind is caught.
TEST(Trail, AnOlderTrailKeepsVerifyingWithCompactRecordsAfterIt) {
    ProgramFolder folder;
    writeBooks(folder);
    tamper(folder, kEntries,
           {"create table vieille as select seq,horodatage,operation,avant,apres,empreinte from fpiste_texte",
            "drop view fpiste_texte", "drop table fpiste",
            "create table fpiste (seq integer primary key, horodatage text, operation text, avant text,"
            " apres text, empreinte text)",
            "insert into fpiste select * from vieille", "drop table vieille"});
    {
        Db db;
        folder.openExercise(db);
        recordLine(db, 2, 2, "707000", 0, 50000, "20/03/2020");
        std::vector<std::string> formats;
        db.query(kEntries, "select coalesce(version,1)||typeof(empreinte)||length(empreinte) from fpiste "
                           "order by seq");
        while (db.next(kEntries))
            formats.push_back(db.text(kEntries, 0));
        EXPECT_EQ(formats, (std::vector<std::string>{"1text64", "1text64", "1text64", "1text64", "1text64",
                                                     "1text64", "2blob32"}));
        // The compact record reads back as the text it was hashed from.
        const std::vector<TrailRecord> records = readTrail(db);
        ASSERT_EQ(records.size(), 7u);
        EXPECT_EQ(records[6].operation, "SAISIE");
        EXPECT_EQ(records[6].after,
                  encodeItem(ItemKind::Line, {"2", "20/03/2020", std::to_string(dateToDatenum("20/03/2020")),
                                              "VTE", "F1", "2", "707000", "VENTE | LOT \\ 1", "0", "50000"}));
        EXPECT_EQ(records[6].hash, recordHash(records[5].hash, records[6]));
    }
    EXPECT_EQ(check(folder).problems, std::vector<std::string>{});
    EXPECT_EQ(check(folder).records, 7);
    // An old record rewritten to match a changed line.
    tamper(folder, kEntries,
           {"drop trigger fpiste_sans_modification",
            "update fpiste set apres=replace(apres,'|50000|','|50001|') where seq=6",
            "update fimp set debit=50001 where folio=2 and ligne=1"});
    EXPECT_EQ(check(folder).problems,
              std::vector<std::string>{
                  "Enregistrement n° 6 (SAISIE) : altéré, son empreinte ne correspond pas à son contenu."});
}

// Records appended where the register was not attached (a new year made from this one): the next opening
// moves the register on to them along the same chain, compact hashes included.
TEST(Trail, TheRegisterFollowsRecordsAppendedWithoutIt) {
    ProgramFolder folder;
    writeBooks(folder);
    {
        Db outside;
        ASSERT_TRUE(outside.open(kEntries, (folder.session().exercisePath() / "imp.db").string()));
        ASSERT_TRUE(outside.update(kEntries, "begin immediate"));
        ASSERT_TRUE(appendTrail(outside, trail_op::kJournal, "", journalItem("ACH", "ACHATS")));
        ASSERT_TRUE(outside.update(kEntries, "commit"));
    }
    Db db;
    folder.openExercise(db);
    const auto entry = registeredHead(db, kEntries, kRegisterSchema, yearKeyOf(db.fileName(kEntries)));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->seq, 7);
    EXPECT_EQ(entry->hash, trailHead(db).hash);
}

TEST(Trail, TheProgramsOwnChangesVerify) {
    ProgramFolder folder;
    writeBooks(folder);
    const IntegrityReport report = check(folder);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    EXPECT_EQ(integrityReportText(report), "Intégrité vérifiée : 6 enregistrement(s), aucune altération.");
    // The digest read straight from the rows is the digest of their items (labels with "|" and "\").
    Db db;
    std::string error;
    ASSERT_TRUE(openExerciseDatabases(db, folder.session(), error)) << error;
    const std::string lines = std::string("select ") + kLineColumns + " from fimp";
    EXPECT_EQ(linesDigest(db, kEntries, lines), linesDigest(queryLineItems(db, kEntries, lines)));
    EXPECT_EQ(linesDigest(db, kEntries, lines).rfind("D|3|", 0), 0u);
}

// Each change made outside the program is named by the check.
TEST(Trail, ChangesMadeOutsideTheProgramAreNamed) {
    const struct {
        int conn;
        std::vector<std::string> statements;
        std::vector<std::string> problems;
    } cases[] = {
        {kEntries,
         {"update fimp set debit=debit+1 where folio=2"},
         {"Folio 2, ligne 1 (compte 411001) : modifiée hors du programme (débit 500.01 au lieu de 500.00)."}},
        {kEntries,
         {"update fimp set numcpte='707000', datefolio='16/03/2020' where folio=1 and ligne=1"},
         {"Folio 1, ligne 1 (compte 411001) : modifiée hors du programme (date 16/03/2020 au lieu de "
          "15/03/2020, compte 707000 au lieu de 411001)."}},
        // Changes that keep the count of lines and the sum of every amount: only each line's own digest
        // shows them.
        {kEntries,
         {"update fimp set folio=3 where folio=2"},
         {"Folio 3, ligne 1 (compte 411001) : ajoutée hors du programme.",
          "Folio 2, ligne 1 (compte 411001) : supprimée hors du programme."}},
        {kEntries,
         {"update fimp set debit=150000-debit where numcpte='411001'"},
         {"Folio 1, ligne 1 (compte 411001) : modifiée hors du programme (débit 500.00 au lieu de 1 000.00).",
          "Folio 2, ligne 1 (compte 411001) : modifiée hors du programme (débit 1 000.00 au lieu de "
          "500.00)."}},
        {kEntries,
         {"delete from fimp where folio=1 and ligne=2"},
         {"Folio 1, ligne 2 (compte 707000) : supprimée hors du programme."}},
        {kEntries,
         {"insert into fimp select folio,datefolio,datenum,jl,piece,7,numcpte,libop,debit,credit from fimp "
          "where folio=2"},
         {"Folio 2, ligne 7 (compte 411001) : ajoutée hors du programme."}},
        // Due dates are compared by their digests first: one added is still named.
        {kEntries,
         {"insert into fecheance (folio,ligne,echeance) values (1,2,'30/04/2020')"},
         {"Folio 1, ligne 2 : échéance ajoutée hors du programme (30/04/2020)."}},
        {kTables,
         {"update fpcd set SoldeouvD=12345 where numcpte='411001'"},
         {"Compte 411001 : solde d'ouverture ajouté hors du programme (débit 123.45, crédit 0.00)."}},
        {kTables,
         {"update fjl set lib='VENTES DIVERSES'"},
         {"Journal VTE : journal modifié hors du programme (VENTES DIVERSES au lieu de VENTES)."}},
        {kEntries, {"delete from fvalidation"}, {"Folio 1 : validation supprimée hors du programme."}},
        {kEntries,
         {"update fverrou set datecloture='31/03/2020'"},
         {"Clôture de période : date de clôture modifiée hors du programme (31/03/2020 au lieu de "
          "15/03/2020)."}},
        // The last record gone: the chain still holds, but the line it recorded is no longer explained.
        {kEntries,
         {"drop trigger fpiste_sans_suppression", "delete from fpiste where seq=6"},
         {"Registre des pistes d'audit : la piste s'arrête à l'enregistrement n° 5, le registre en connaît 6 "
          ": "
          "sa fin a été coupée hors du programme.",
          "Folio 2, ligne 1 (compte 411001) : ajoutée hors du programme."}},
        {kEntries,
         {"drop trigger fpiste_sans_suppression", "delete from fpiste where seq=3"},
         {"Enregistrement n° 3 : absent de la piste d'audit (supprimé hors du programme).",
          "Folio 1, ligne 2 (compte 707000) : ajoutée hors du programme."}},
        // A record rewritten to match a changed line: its hash gives it away.
        {kEntries,
         {"drop trigger fpiste_sans_modification", "update fpiste set l_debit=50001 where seq=6",
          "update fimp set debit=50001 where folio=2"},
         {"Enregistrement n° 6 (SAISIE) : altéré, son empreinte ne correspond pas à son contenu."}},
        // The same in the record's other columns: its date and time, its operation.
        {kEntries,
         {"drop trigger fpiste_sans_modification", "update fpiste set instant=instant+1 where seq=6"},
         {"Enregistrement n° 6 (SAISIE) : altéré, son empreinte ne correspond pas à son contenu."}},
        {kEntries,
         {"drop trigger fpiste_sans_modification", "update fpiste set code=3 where seq=6"},
         {"Enregistrement n° 6 (MODIFICATION) : altéré, son empreinte ne correspond pas à son contenu."}},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        writeBooks(folder);
        tamper(folder, c.conn, c.statements);
        const IntegrityReport report = check(folder);
        EXPECT_EQ(report.problems, c.problems) << c.statements.back();
        EXPECT_EQ(integrityReportText(report).rfind("Altérations détectées (", 0), 0u);
    }
}

// An emptied trail is not made good by a new genesis at the next opening: beside validated folios, nor
// in a year the register of trail heads knows.
TEST(Trail, AnEmptiedTrailStaysAnAlteration) {
    const std::string cut =
        "Registre des pistes d'audit : la piste s'arrête à l'enregistrement n° 0, le registre "
        "en connaît 6 : sa fin a été coupée hors du programme.";
    const struct {
        std::vector<std::string> statements;
        std::vector<std::string> problems;
    } cases[] = {
        {{"drop table fpiste"},
         {cut,
          "La piste d'audit est vide alors que des folios sont validés ou qu'une période est clôturée."}},
        {{"drop trigger fpiste_sans_suppression", "delete from fpiste", "delete from fvalidation",
          "delete from fverrou", "update fimp set debit=debit+1 where folio=2"},
         {cut, "La piste d'audit est vide."}},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        writeBooks(folder);
        tamper(folder, kEntries, c.statements);
        const IntegrityReport report = check(folder); // opened as the program opens it first
        EXPECT_EQ(report.records, 0);
        EXPECT_EQ(report.problems, c.problems);
    }
}

// Books kept before the trail existed get a genesis over their lines at their first opening.
TEST(Trail, BooksWithoutATrailStartOneOverTheirLines) {
    ProgramFolder folder;
    {
        Db db;
        folder.openExercise(db);
        testing_support::addSubAccount(db, "411001", "CLIENT A", 7000, 0);
        testing_support::addLine(db, 4, "02/02/2020", "VTE", "", 1, "411001", "OLD", 300, 0);
    }
    dropTrail(folder, {"drop table fpiste", "drop table fvalidation", "drop table fverrou"});
    Db db;
    folder.openExercise(db);
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fpiste"), 1);
    db.query(kEntries, "select avant,apres from fpiste_texte");
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.text(kEntries, 0), "");
    EXPECT_EQ(db.text(kEntries, 1), "O|411001|7000|0\nL|4|02/02/2020|" +
                                        std::to_string(dateToDatenum("02/02/2020")) +
                                        "|VTE||1|411001|OLD|300|0");
    EXPECT_TRUE(checkIntegrity(db).intact());
}

// A new year starts its own trail, chained to the previous year's last record, without the previous
// year's validations and closed period.
TEST(Trail, ANewYearChainsThePreviousYearsHead) {
    ProgramFolder folder;
    writeBooks(folder);
    TrailHead previous;
    {
        Db db;
        folder.openExercise(db);
        previous = trailHead(db);
    }
    Db db;
    std::string error, information;
    const Session next = folder.session("1", "2021");
    ASSERT_TRUE(prepareExerciseFolder(next, error, &information)) << error;
    ASSERT_TRUE(openExerciseDatabases(db, next, error)) << error;
    EXPECT_NE(information, ""); // the lines of 2020 are still there: provisional openings
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fvalidation"), 0);
    EXPECT_FALSE(lockDate(db));
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fpiste"), 3); // then ETAT DES TABLES
    db.query(kEntries, "select operation,avant from fpiste_texte order by seq");
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.text(kEntries, 0), "GENESE");
    EXPECT_EQ(db.text(kEntries, 1), "H|6|" + previous.hash);
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.text(kEntries, 0), "REPORT");
    const IntegrityReport report = checkIntegrity(db);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
}

namespace {

// writeBooks, then closed as the closing closes a year: every folio validated, its records and mark, the
// lines sealed with `seal` (their own seal when empty).
void closeBooks(const ProgramFolder& folder, std::string seal = "") {
    writeBooks(folder);
    Db db;
    folder.openExercise(db);
    validate(db, "2");
    if (seal.empty())
        seal = sealedLinesItem(db, kEntries,
                               std::string("select ") + kLineColumns + " from fimp order by folio");
    ASSERT_TRUE(db.update(kEntries, "begin immediate"));
    ASSERT_TRUE(recordYearClosed(db, {}, 2020, "04/01/2021", seal));
    ASSERT_TRUE(db.update(kEntries, "commit"));
}

} // namespace

// A closed year verifies; its seal is the replayed lines' own, its mark is the record's, and its trail
// ends with its closing.
TEST(Trail, ClosedYearVerifiesAndItsClosingCannotBeUndoneOrForged) {
    {
        ProgramFolder folder;
        closeBooks(folder);
        const IntegrityReport report = check(folder);
        EXPECT_EQ(report.problems, std::vector<std::string>{});
        EXPECT_EQ(report.records, 9);
    }
    {
        ProgramFolder folder;
        closeBooks(folder, "S|3|" + std::string(64, '0'));
        EXPECT_EQ(
            check(folder).problems,
            std::vector<std::string>{"Enregistrement n° 9 (CLOTURE) : les lignes scellées ne correspondent "
                                     "pas aux enregistrements qui le précèdent."});
    }
    {
        ProgramFolder folder;
        closeBooks(folder);
        tamper(folder, kEntries, {"delete from fexercice"});
        EXPECT_EQ(check(folder).problems,
                  std::vector<std::string>{
                      "Clôture de l'exercice : marque de clôture supprimée hors du programme."});
    }
    {
        ProgramFolder folder;
        closeBooks(folder);
        Db db;
        folder.openExercise(db);
        recordLine(db, 3, 1, "411001", 100, 0,
                   "20/03/2020"); // past the closing, as a program that ignored it would
        EXPECT_EQ(checkIntegrity(db).problems,
                  (std::vector<std::string>{
                      "Enregistrement n° 10 (SAISIE) : ajouté après la clôture de l'exercice.",
                      "Enregistrement n° 10 (SAISIE) : change une ligne de la période clôturée (jusqu'au "
                      "31/12/2020)."}));
    }
}

// The closing names the record it follows. Records taken out before it, the closing chained again to
// what is left and the register of this machine rewritten too: the name still gives the cut away.
TEST(Trail, TheClosingNamesTheRecordItFollows) {
    ProgramFolder folder;
    closeBooks(folder);
    Db db;
    folder.openExercise(db);
    const std::vector<TrailRecord> records = recordsOf(db);
    db.closeAll();
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[8].operation, "CLOTURE");
    EXPECT_EQ(records[8].before, "H|8|" + records[7].hash);

    // Record 8 (the period closed at the year's end) goes; the closing becomes record 8 after record 7.
    TrailRecord closing = records[8];
    closing.seq = 8;
    closing.hash = recordHash(records[6].hash, closing);
    tamper(folder, kEntries,
           {"drop trigger fpiste_sans_suppression", "delete from fpiste where seq>=8",
            "update fverrou set datecloture='15/03/2020', datenum=" +
                std::to_string(dateToDatenum("15/03/2020")),
            "insert into fpiste (seq,horodatage,operation,avant,apres,empreinte) values (8,'" + closing.when +
                "','CLOTURE','" + closing.before + "','" + closing.after + "','" + closing.hash + "')"});
    Db param; // the register's entry goes too
    ASSERT_TRUE(param.open(kParams, (folder.session().programDir / "param.db").string()));
    ASSERT_TRUE(param.update(kParams, std::string("delete from ") + kRegisterTable));
    param.closeAll();
    EXPECT_EQ(check(folder).problems,
              std::vector<std::string>{"Enregistrement n° 8 (CLOTURE) : suivait l'enregistrement n° 8 (" +
                                       fingerprintText({8, records[7].hash}) +
                                       "), que la piste ne contient plus à sa place : des enregistrements "
                                       "d'avant la clôture ont été retirés ou refaits."});
}

namespace {

// A record appended from outside the program the way the program appends one: well formed, well chained.
void forge(const ProgramFolder& folder, const std::vector<std::string>& statements,
           const std::string& operation, const std::string& before, const std::string& after) {
    Db outside;
    ASSERT_TRUE(outside.open(kEntries, (folder.session().exercisePath() / "imp.db").string()));
    ASSERT_TRUE(outside.update(kEntries, "begin immediate"));
    for (const std::string& sql : statements)
        ASSERT_TRUE(outside.update(kEntries, sql)) << sql;
    ASSERT_TRUE(appendTrail(outside, operation, before, after));
    ASSERT_TRUE(outside.update(kEntries, "commit"));
}

std::string line(int folio, const std::string& date, int ligne, const std::string& account, long long debit,
                 long long credit) {
    return encodeItem(ItemKind::Line, {std::to_string(folio), date, std::to_string(dateToDatenum(date)),
                                       "VTE", "F1", std::to_string(ligne), account, "VENTE | LOT \\ 1",
                                       std::to_string(debit), std::to_string(credit)});
}

} // namespace

// Records whose chain holds but that the program could not have written: the replay applies its rules.
TEST(Trail, WellChainedRecordsThatBreakTheRulesAreAlterations) {
    const std::string folio1 = line(1, "15/03/2020", 1, "411001", 100000, 0);
    const struct {
        std::vector<std::string> statements;
        std::string operation, before, after;
        std::vector<std::string> problems;
    } cases[] = {
        {{"update fimp set debit=100001 where folio=1 and ligne=1"},
         "MODIFICATION",
         folio1,
         line(1, "15/03/2020", 1, "411001", 100001, 0),
         {"Enregistrement n° 7 (MODIFICATION) : change le folio 1, qui était validé.",
          "Enregistrement n° 7 (MODIFICATION) : change une ligne de la période clôturée (jusqu'au "
          "15/03/2020)."}},
        {{"insert into fimp values (3,'01/03/2020'," + std::to_string(dateToDatenum("01/03/2020")) +
          ",'VTE','F1',1,'411001','VENTE | LOT \\ 1',7,0)"},
         "SAISIE",
         "",
         line(3, "01/03/2020", 1, "411001", 7, 0),
         {"Enregistrement n° 7 (SAISIE) : change une ligne de la période clôturée (jusqu'au 15/03/2020)."}},
        {{"delete from fvalidation"},
         "SAISIE",
         validationItem("1", "1", formatDate(today())),
         "",
         {"Enregistrement n° 7 (SAISIE) : contient des éléments étrangers à cette opération."}},
        {{"update fpcd set SoldeouvD=5"}, "SOLDE OUVERTURE", "", openingItem("411001", "5", "0"), {}},
        {{},
         "VALIDATION",
         "",
         validationItem("1", "2", "01/04/2020"),
         {"Enregistrement n° 7 (VALIDATION) : valide de nouveau le folio 1."}},
        {{}, "RETOUCHE", "", "", {"Enregistrement n° 7 (RETOUCHE) : opération inconnue du programme."}},
        // A second genesis would start the books over from what it says.
        {{"delete from fimp", "delete from fvalidation", "delete from fverrou"},
         "GENESE",
         "",
         "J|VTE|VENTES",
         {"Enregistrement n° 7 (GENESE) : une genèse au milieu de la piste d'audit."}},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        writeBooks(folder);
        if (c.operation == "SOLDE OUVERTURE") {
            // The openings live in table.db; only their record is forged here, the change itself too.
            tamper(folder, kTables, {"update fpcd set SoldeouvD=5 where numcpte='411001'"});
            forge(folder, {}, c.operation, c.before, c.after);
            EXPECT_EQ(check(folder).problems,
                      std::vector<std::string>{"Enregistrement n° 7 (SOLDE OUVERTURE) : change les soldes "
                                               "d'ouverture d'une période clôturée (jusqu'au 15/03/2020)."});
            continue;
        }
        forge(folder, c.statements, c.operation, c.before, c.after);
        EXPECT_EQ(check(folder).problems, c.problems) << c.operation;
    }
}

// A line recorded by another process while the check reads is seen whole or not at all.
TEST(Trail, TheCheckReadsInOneTransactionBesideAWriter) {
    ProgramFolder folder;
    writeBooks(folder);
    Db writer;
    folder.openExercise(writer);
    bool written = true;
    setIntegrityPauseForTests([&] {
        // Between the trail and the lines: the check's shared locks hold the commit back.
        Db::ErrorReporter quiet = [](const std::string&) {};
        writer.setErrorReporter(quiet);
        ASSERT_TRUE(writer.update(kEntries, "begin immediate"));
        const std::string item = line(2, "20/03/2020", 2, "707000", 0, 50000);
        ASSERT_TRUE(writer.update(kEntries, "insert into fimp values (2,'20/03/2020'," +
                                                std::to_string(dateToDatenum("20/03/2020")) +
                                                ",'VTE','F1',2,'707000','VENTE | LOT \\ 1',0,50000)"));
        ASSERT_TRUE(appendTrail(writer, trail_op::kLineAdded, "", item));
        written = writer.update(kEntries, "commit");
        if (!written) writer.update(kEntries, "rollback");
    });
    const IntegrityReport during = check(folder);
    setIntegrityPauseForTests({});
    EXPECT_FALSE(written);
    EXPECT_EQ(during.problems, std::vector<std::string>{});
    EXPECT_EQ(during.records, 6);
}

// A damaged leaf of the reports' index: the check names the file and the index, and the totals that differ.
TEST(Trail, ADamagedIndexIsNamedWithTheTotalsItGives) {
    ProgramFolder folder;
    writeBooks(folder);
    const auto imp = folder.session().exercisePath() / "imp.db";
    std::int64_t page = 0, size = 0;
    {
        Db db;
        ASSERT_TRUE(db.open(kEntries, imp.string()));
        page = db.scalar(kEntries, "select rootpage from sqlite_master where name='fimp_account'");
        size = db.scalar(kEntries, "pragma page_size");
    }
    // The index's only page holds folio 2's debit, 50000 (0x00C350 as a 3-byte integer): it becomes 50001.
    std::string bytes;
    {
        std::ifstream in(imp, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t start = std::size_t((page - 1) * size);
    const std::size_t at = bytes.find(std::string("\x00\xC3\x50", 3), start);
    ASSERT_LT(at, start + std::size_t(size));
    bytes[at + 2] = '\x51';
    {
        std::ofstream out(imp, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    const std::string totals =
        "Compte 411001 : l'index fimp_account donne 2 ligne(s), débit 1 500.01, crédit "
        "0.00 ; la table 2 ligne(s), débit 1 500.00, crédit 0.00.";
    // SQLite's quick check passes such a page: the index's digest names it, its totals the account.
    EXPECT_EQ(
        check(folder).problems,
        (std::vector<std::string>{"Fichier imp.db endommagé (index fimp_account) : l'index ne donne pas les "
                                  "lignes de la table fimp (3 entrée(s) pour 3 ligne(s)).",
                                  totals}));
    const IntegrityReport report = check(folder, FileCheck::Full);
    ASSERT_GE(report.problems.size(), 2u);
    EXPECT_EQ(report.problems[0].rfind("Fichier imp.db endommagé (index fimp_account) : ", 0), 0u)
        << report.problems[0];
    EXPECT_NE(std::find(report.problems.begin(), report.problems.end(), totals), report.problems.end())
        << integrityReportText(report);
}

// The forger who recomputes the chain after changing a line: every hash holds, the replay agrees, and
// only the register of this machine (or a printed « Empreinte ») still knows the head that was.
TEST(Trail, ARecomputedChainIsCaughtByTheRegisterAlone) {
    ProgramFolder folder;
    writeBooks(folder);
    std::string forgedHash;
    {
        Db outside;
        ASSERT_TRUE(outside.open(kEntries, (folder.session().exercisePath() / "imp.db").string()));
        TrailRecord r;
        std::string previous;
        outside.query(kEntries,
                      "select seq,horodatage,operation,avant,apres,empreinte from fpiste_texte where seq>=5 "
                      "order by seq");
        ASSERT_TRUE(outside.next(kEntries));
        previous = outside.text(kEntries, 5);
        ASSERT_TRUE(outside.next(kEntries));
        r = {outside.integer(kEntries, 0), outside.text(kEntries, 1), outside.text(kEntries, 2),
             outside.text(kEntries, 3),    outside.text(kEntries, 4), outside.text(kEntries, 5)};
        outside.query(kEntries, "select 1 where 0");
        const std::string was = r.hash;
        r.after = line(2, "20/03/2020", 1, "411001", 50001, 0);
        forgedHash = recordHash(previous, r);
        ASSERT_TRUE(outside.update(kEntries, "drop trigger fpiste_sans_modification"));
        // Written back in the first format, as an older program would have.
        ASSERT_TRUE(outside.update(kEntries,
                                   "update fpiste set version=null,horodatage=?,operation=?,avant=?,apres=?,"
                                   "empreinte=? where seq=6",
                                   {r.when, r.operation, r.before, r.after, forgedHash}));
        ASSERT_TRUE(outside.update(kEntries, "update fimp set debit=50001 where folio=2"));
        EXPECT_EQ(
            check(folder).problems,
            std::vector<std::string>{"Registre des pistes d'audit : l'enregistrement n° 6 n'est plus celui "
                                     "que le registre a gardé (Empreinte : " +
                                     forgedHash.substr(0, 16) + " au lieu de " + was.substr(0, 16) +
                                     ") : la piste a été réécrite hors du programme."});
    }
    // The register rewritten too: nothing on this machine can tell any more.
    Db param;
    ASSERT_TRUE(param.open(kParams, (folder.session().programDir / "param.db").string()));
    ASSERT_TRUE(
        param.update(kParams, std::string("update ") + kRegisterTable + " set empreinte=?", {forgedHash}));
    EXPECT_EQ(check(folder).problems, std::vector<std::string>{});
}

// The end of the trail cut with its lines, the way a forger would: caught, and still caught once the
// program has signed in again and written after the cut.
TEST(Trail, ACutTrailStaysReportedAfterTheNextWrite) {
    ProgramFolder folder;
    writeBooks(folder);
    tamper(folder, kEntries,
           {"drop trigger fpiste_sans_suppression",
            "delete from fpiste where seq>=(select max(seq)-1 from fpiste)", "delete from fimp where folio=2",
            "delete from fverrou"});
    const std::string cut = "Registre des pistes d'audit : la piste s'arrête à l'enregistrement n° 4, le "
                            "registre en connaît 6 : sa fin a été coupée hors du programme.";
    EXPECT_EQ(check(folder).problems, std::vector<std::string>{cut});
    {
        Db db;
        folder.openExercise(db);
        recordLine(db, 3, 1, "411001", 700, 0, "25/03/2020");
    }
    EXPECT_EQ(check(folder).problems,
              std::vector<std::string>{"Registre des pistes d'audit : piste coupée : enregistrements 5 à 6 "
                                       "manquants."});
    // A second cut keeps the first one said.
    tamper(folder, kEntries,
           {"drop trigger fpiste_sans_suppression",
            "delete from fpiste where seq=(select max(seq) from fpiste)", "delete from fimp where folio=3"});
    {
        Db db;
        folder.openExercise(db);
        recordLine(db, 4, 1, "411001", 800, 0, "26/03/2020");
    }
    const auto problems = check(folder).problems;
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "Registre des pistes d'audit : piste coupée : enregistrements 5 à 6 manquants."),
              problems.end())
        << integrityReportText(check(folder));
}
