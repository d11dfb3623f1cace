#include "exporter/export_command.h"

#include "declarations/g50_ops.h"
#include "exporter/console.h"
#include "exporter/report_catalogue.h"
#include "files/output_file.h"
#include "files/remove_tree.h"
#include "files/system.h"
#include "reports/account_sums.h"
#include "reports/journal_ops.h"
#include "shell/login_ops.h"
#include "store/amounts.h"
#include "store/company.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/trail.h"
#include "store/year_state.h"
#include "ui/grid_csv.h"
#include "ui/grid_xlsx.h"
#include "ui/pdf_file.h"
#include "ui/pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace exporter {

namespace fs = std::filesystem;

namespace {

// Boxes on a console: every message is a line on the error stream; a question is answered no.
class ConsoleDialogs : public ui::Dialogs {
  public:
    explicit ConsoleDialogs(std::ostream& err) : err_(err) {}
    void message(const std::string&, const std::string& text) override {
        err_ << text << "\n";
        told = true;
    }
    bool askYesNo(const std::string&, const std::string&, ui::Answer = ui::Answer::No) override {
        return false;
    }
    ui::Answer askYesNoCancel(const std::string&, const std::string&, ui::Answer = ui::Answer::No) override {
        return ui::Answer::Cancel;
    }
    std::optional<std::string> askText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::shared_ptr<ui::PrintCanvas> choosePrinter() override { return nullptr; }

    bool told = false; // a box was shown: the operation refused something

  private:
    std::ostream& err_;
};

const std::map<std::string, std::string Options::*>& valueOptions() {
    static const std::map<std::string, std::string Options::*> options = {
        {"--dossier", &Options::dossier},
        {"--exercice", &Options::exercise},
        {"--rapport", &Options::report},
        {"--du", &Options::start},
        {"--au", &Options::end},
        {"--compte-debut", &Options::firstAccount},
        {"--compte-fin", &Options::lastAccount},
        {"--compte", &Options::account},
        {"--journal", &Options::journal},
        {"--fichier", &Options::file},
        {"--profil", &Options::profile},
        {"--mois", &Options::month},
        {"--trimestre", &Options::quarter},
        {"--format", &Options::format},
        {"--sortie", &Options::output},
        {"--code-acces-fichier", &Options::accessFile},
    };
    return options;
}

// The access code's line, at most this long: an endless input (a pipe without a newline) never holds
// the run.
constexpr std::size_t kCodeLineLimit = 64;

std::string firstLine(std::istream& in) {
    std::string line;
    char ch;
    while (line.size() < kCodeLineLimit && in.get(ch) && ch != '\n')
        line += ch;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The code typed on a terminal is not shown.
std::string readHiddenLine(std::istream& in) {
    return readWithoutEcho([&in] { return firstLine(in); });
}

int refuse(std::ostream& err, const std::string& text) {
    err << text << "\n";
    return kExitRefused;
}

int stdoutFailed(std::ostream& err) {
    err << "Écriture impossible sur la sortie standard\n";
    return kExitFailed;
}

bool isSqliteFile(const fs::path& path) {
    static constexpr char magic[] = "SQLite format 3";
    std::ifstream in(path, std::ios::binary);
    char head[sizeof magic] = {};
    in.read(head, sizeof magic);
    return in.gcount() == sizeof magic && std::equal(magic, magic + sizeof magic, head);
}

constexpr const char* kWorkPrefix = "vexcal-export-";

// Work tables of the export's own, in a temporary folder removed at the end: the window's scratch tables
// (fbal, flastsolde, fglprint) hold what an open window shows and prints.
class PrivateWorkTables {
  public:
    bool open(store::Db& db) {
        std::error_code ec;
        // Named with the process so that the next run knows a killed export's folder from a running one's.
        folder_ =
            files::makeTemporaryFolder(kWorkPrefix + std::to_string(files::currentProcessId()) + "-", ec);
        if (ec) return false;
        for (int conn : {store::kBalance, store::kLastSolde, store::kLedgerPrint})
            if (!db.createLike(conn, (folder_ / store::kExerciseFiles[conn]).string(), conn)) return false;
        return true;
    }
    ~PrivateWorkTables() {
        if (!folder_.empty()) files::removeTree(folder_);
    }

  private:
    fs::path folder_;
};

} // namespace

namespace {

bool isExportName(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".csv" || extension == ".pdf" || extension == ".xlsx";
}

// A folder of the user's for exports: it holds nothing but exports, the part files of exports being
// written, and such folders (the program's own folders hold its databases, translations, libraries).
bool holdsOnlyExports(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) || isExportName(it->path())) continue;
        const std::u8string name = it->path().filename().u8string();
        const auto target = files::partFileTarget(std::string(name.begin(), name.end()));
        if (!target || !isExportName(files::utf8Path(*target))) return false;
    }
    return !ec;
}

// A workbook's title from the report's description: « grand livre (comptes mouvementés, ...) » gives
// « Grand livre ».
std::string sheetTitleOf(std::string description) {
    if (const auto paren = description.find(" ("); paren != std::string::npos) description.resize(paren);
    if (description.starts_with("é"))
        description.replace(0, std::string("é").size(), "É");
    else if (!description.empty())
        description[0] = char(std::toupper(static_cast<unsigned char>(description[0])));
    return description;
}

} // namespace

std::optional<std::string> forbiddenOutput(const std::string& output, const fs::path& programDir) {
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::absolute(files::utf8Path(output), ec), ec);
    const fs::path program = fs::weakly_canonical(fs::absolute(programDir, ec), ec);
    const auto refused = "Fichier de sortie interdit : " + output + " !";
    if (fs::exists(file, ec) && fs::is_regular_file(file, ec) && isSqliteFile(file)) return refused;
    // The path inside the program folder, when it is there.
    const auto [programEnd, fileAt] = std::mismatch(program.begin(), program.end(), file.begin(), file.end());
    if (programEnd != program.end()) return std::nullopt;
    if (fileAt == file.end()) return refused; // the program folder itself
    const std::string first = fileAt->string();
    if (first.starts_with("Dossier ") || first == "Data" || first == "sauvegardes" || first == "oldata" ||
        (first == "param.db" && std::next(fileAt) == file.end()))
        return refused;
    // Inside the program folder only exports are written: a .csv, .pdf or .xlsx file, beside the program or
    // in a folder that holds nothing else. The program's own files (itself, its translations, its libraries)
    // never end so, nor live in such a folder.
    if (!isExportName(file)) return refused;
    fs::path folder = program;
    for (auto part = fileAt; std::next(part) != file.end(); ++part) {
        folder /= *part;
        if (!holdsOnlyExports(folder)) return refused;
    }
    return std::nullopt;
}

Parsed parseArguments(const std::vector<std::string>& args) {
    Options options;
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--tous-les-comptes" && !value) {
            if (!given.insert(name).second) return {std::nullopt, "Option donnée deux fois : " + name + " "};
            options.allAccounts = true;
            continue;
        }
        auto option = valueOptions().find(name);
        if (option == valueOptions().end())
            return {std::nullopt, (name.rfind("-", 0) == 0 ? "Option inconnue : " : "Argument inattendu : ") +
                                      args[i] + " "};
        if (!value) {
            if (i + 1 >= args.size()) return {std::nullopt, "Valeur manquante après " + name + " "};
            value = args[++i];
        }
        // The last one winning silently would export what the user did not mean.
        if (!given.insert(name).second) return {std::nullopt, "Option donnée deux fois : " + name + " "};
        options.*(option->second) = *value;
    }
    if (options.help) return {options, ""};
    if (!options.month.empty() && !options.quarter.empty())
        return {std::nullopt, "--mois et --trimestre ne vont pas ensemble "};
    for (const auto& [name, field] :
         {std::pair{"--dossier", &Options::dossier}, std::pair{"--exercice", &Options::exercise},
          std::pair{"--rapport", &Options::report}})
        if ((options.*field).empty())
            return {std::nullopt, std::string("Option obligatoire manquante : ") + name + " "};
    if (!findReport(options.report)) return {std::nullopt, "Rapport inconnu : " + options.report + " "};
    if (options.format != "csv" && options.format != "pdf" && options.format != "xlsx")
        return {std::nullopt, "Format inconnu : " + options.format + " (csv, pdf ou xlsx) "};
    // A PDF or a workbook is a whole file (a workbook is a zip, written at its end): no standard output.
    if (options.format != "csv" && options.output.empty())
        return {std::nullopt, "Le format " + options.format + " demande un fichier : --sortie FICHIER "};
    return {options, ""};
}

std::string helpText() {
    std::string text =
        "Utilisation : vexcal-export --dossier N --exercice AAAA --rapport NOM [options]\n"
        "\n"
        "Exporte un rapport ou un état d'un exercice en CSV (tableur), en Excel (XLSX) ou en\n"
        "PDF, exactement comme l'onglet correspondant l'affiche. À lancer depuis le dossier\n"
        "du programme.\n"
        "Le code d'accès est lu sur l'entrée standard (ou dans --code-acces-fichier).\n"
        "\n"
        "Options :\n"
        "  --dossier N                  numéro du dossier (il doit exister)\n"
        "  --exercice AAAA              exercice (il doit exister)\n"
        "  --rapport NOM                rapport ou état à exporter (liste ci-dessous)\n"
        "  --du JJ/MM/AAAA              début de période, dans l'exercice (par défaut le 01/01)\n"
        "  --au JJ/MM/AAAA              fin de période, dans l'exercice (par défaut le 31/12)\n"
        "  --compte-debut NNNNNN        premier compte (par défaut le premier sous-compte)\n"
        "  --compte-fin NNNNNN          dernier compte (par défaut le dernier sous-compte)\n"
        "  --compte NNNNNN              compte bancaire (etat-rapprochement, au --au), compte de tiers\n"
        "                               (extrait-compte, lettrage)\n"
        "  --journal CODE               journal (tous les journaux si absent ; obligatoire\n"
        "                               pour journal-centralise)\n"
        "  --fichier FICHIER            relevé bancaire à lire (lecture-releve, avec --compte)\n"
        "  --profil NOM                 profil d'import d'un relevé CSV (lecture-releve)\n"
        "  --mois MM/AAAA               mois d'une déclaration mensuelle (g50, etat-fournisseurs)\n"
        "  --trimestre N/AAAA           trimestre (1 à 4) de l'état des fournisseurs\n"
        "  --tous-les-comptes           grand-livre : aussi les comptes sans écriture ni solde\n"
        "  --format csv|pdf|xlsx        csv par défaut\n"
        "  --sortie FICHIER             fichier à écrire (sortie standard par défaut en csv ;\n"
        "                               obligatoire en pdf et en xlsx) ; jamais une base SQLite ;\n"
        "                               dans le dossier du programme, seulement un fichier .csv,\n"
        "                               .pdf ou .xlsx, à côté du programme\n"
        "                               ou dans un dossier qui ne contient que des exports\n"
        "                               (jamais Dossier N, Data, sauvegardes, oldata)\n"
        "  --code-acces-fichier FICHIER lit le code d'accès dans la première ligne du fichier\n"
        "  --help                       cette aide\n"
        "Chaque option ne se donne qu'une fois.\n"
        "\n"
        "Rapports :\n";
    for (const ReportEntry& entry : reportCatalogue()) {
        std::string name = entry.name;
        name.resize(std::max<std::size_t>(name.size(), 29), ' ');
        text += "  " + name + " " + entry.description + "\n";
    }
    text += "\n"
            "Les états et les tableaux annexes (bilan-actif à effectifs) couvrent la période\n"
            "--du ... --au, dans l'exercice ; bilan-actif et bilan-passif sont arrêtés au --au\n"
            "(--du y est contrôlé mais pas utilisé). Leurs avertissements (comptes absents ou non\n"
            "classés, folios déséquilibrés, échéances ou charges de personnel qui diffèrent des\n"
            "comptes) vont sur la sortie d'erreur et l'export a lieu quand même. participations,\n"
            "echeances, actions et effectifs donnent ce qui a été saisi et enregistré dans leur\n"
            "onglet, avec ce qu'ils calculent des comptes.\n"
            "\n"
            "liasse-tableau-1 à liasse-tableau-13 donnent chaque tableau de la liasse fiscale de\n"
            "l'exercice entier (--du et --au n'y servent pas), avec ce qui a été saisi dans\n"
            "Déclarations › Liasse fiscale, ou tel que déposé ; leurs écarts avec les états vont\n"
            "sur la sortie d'erreur. liasse donne, en PDF, la liasse entière ; en CSV ou en XLSX,\n"
            "chaque tableau avec ses écarts, un par ligne.\n"
            "\n"
            "CSV : UTF-8 avec BOM, séparateur « ; », virgule décimale, une ligne de titres,\n"
            "les lignes de totaux comprises.\n"
            "XLSX : une feuille, le titre du rapport, la société et la période au-dessus de la\n"
            "ligne de titres (figée) ; les montants en nombres (format # ##0,00), les dates en\n"
            "dates ; un montant de plus de 13 chiffres avant la virgule reste un texte exact.\n"
            "\n"
            "controle-integrite vérifie la chaîne d'empreintes de la piste d'audit et la rejoue\n"
            "contre les écritures, les soldes d'ouverture, les journaux, les validations, la\n"
            "période clôturée et les tableaux annexes saisis, avec la vérification rapide des\n"
            "fichiers par SQLite et les totaux de chaque compte lus par l'index contre la table ;\n"
            "controle-integrite-complet y ajoute la vérification complète de SQLite (chaque\n"
            "index contre sa table : plusieurs dizaines de secondes sur un gros exercice) ;\n"
            "piste-audit exporte la piste elle-même.\n"
            "\n"
            "lecture-releve lit le fichier --fichier comme « Lire le fichier » de Banque ›\n"
            "Relevés pour le compte --compte (un CSV avec le profil --profil) : numéro et\n"
            "période proposés, soldes, une ligne par opération, les lignes illisibles avec\n"
            "leur raison ; rien n'est importé. Un fichier refusé donne le code 2.\n"
            "\n"
            "Codes de sortie :\n"
            "  0  exporté (les avertissements éventuels sur la sortie d'erreur)\n"
            "  2  refusé (options, fichier de sortie, code d'accès, dossier, exercice, dates,\n"
            "     journal ou comptes)\n"
            "  1  lecture ou écriture impossible (base endommagée, disque plein...), ou total trop\n"
            "     élevé ; rien n'est écrit dans le fichier de sortie (sur la sortie standard,\n"
            "     les lignes déjà écrites s'arrêtent là, sans les totaux)\n"
            "  3  intégrité des écritures compromise : elles ont été modifiées hors du\n"
            "     programme (controle-integrite dit où)\n";
    return text;
}

int runExport(const std::vector<std::string>& args, const fs::path& programDir, Console console) {
    std::ostream& err = console.err;
    const Parsed parsed = parseArguments(args);
    if (!parsed.options) return refuse(err, parsed.error + "\nVoir : vexcal-export --help");
    Options options = *parsed.options;
    if (options.help) {
        console.out << helpText() << std::flush;
        return console.out ? kExitOk : stdoutFailed(err);
    }
    // Work folders and part files of exports killed midway (their process is gone) go first.
    std::error_code tempError;
    if (const fs::path temp = fs::temp_directory_path(tempError); !tempError)
        files::removeLeftovers(temp, kWorkPrefix);
    if (!options.output.empty()) {
        // A part file that a killed export left beside its file goes before the folder is judged: the
        // folder of exports would otherwise never be written again.
        const fs::path output = fs::absolute(files::utf8Path(options.output), tempError);
        if (!fs::exists(output, tempError) || fs::is_regular_file(output, tempError))
            files::removeDeadPartFiles(output.parent_path());
        if (auto refusal = forbiddenOutput(options.output, programDir)) return refuse(err, *refusal);
    }

    store::Db db;
    bool dbFailed = false;
    db.setErrorReporter([&](const std::string& text) {
        err << text << "\n";
        dbFailed = true;
    });
    // Nothing is ever created or written here: the files are opened read-only, a missing one refused.
    if (!db.openReadOnly(store::kParams, (programDir / "param.db").string()))
        return refuse(err, store::readOnlyOpenFailureText(db, "param.db"));

    std::string typed;
    if (!options.accessFile.empty()) {
        const fs::path codeFile = files::utf8Path(options.accessFile);
        const std::string unreadable = "Fichier du code d'accès illisible : " + options.accessFile + " ";
        std::error_code ec;
        if (fs::is_directory(codeFile, ec)) return refuse(err, unreadable);
        std::ifstream file(codeFile, std::ios::binary);
        if (!file) return refuse(err, unreadable);
        typed = firstLine(file);
        if (file.bad()) return refuse(err, unreadable);
    } else {
        if (console.interactive) err << "Code d'accès : " << std::flush;
        typed = console.interactive ? readHiddenLine(console.in) : firstLine(console.in);
        if (console.interactive) err << "\n";
    }
    const std::string accessCode = shell::storedAccessCode(db);
    for (auto field :
         {shell::LoginField::AccessCode, shell::LoginField::Dossier, shell::LoginField::Exercise}) {
        const std::string& text = field == shell::LoginField::AccessCode ? typed
                                  : field == shell::LoginField::Dossier  ? options.dossier
                                                                         : options.exercise;
        if (!shell::isLoginFieldValid(field, text, accessCode))
            return refuse(err, field == shell::LoginField::Exercise ? shell::exerciseFailureText(text)
                                                                    : shell::loginFailureText(field));
    }

    store::Session session{programDir, options.dossier, options.exercise};
    std::error_code error;
    if (!fs::is_directory(session.exercisePath(), error))
        return refuse(err, "Dossier " + options.dossier + ", exercice " + options.exercise +
                               " introuvable : " +
                               (fs::path("Dossier " + options.dossier) / options.exercise).string() +
                               " n'existe pas (l'exporteur ne crée aucun dossier) ! ");
    std::string failure;
    bool needsUpdate = false;
    // A year the program has not brought up to date is refused (exit 2), as a file that does not open.
    if (!store::openExerciseReadOnly(db, session, failure, needsUpdate)) return refuse(err, failure);
    PrivateWorkTables workTables;
    if (!workTables.open(db)) {
        err << "Tables de travail temporaires impossibles à créer ! \n";
        return kExitFailed;
    }

    ExportRequest request;
    request.dossier = options.dossier;
    request.exercise = options.exercise;
    request.start = options.start.empty() ? "01/01/" + options.exercise : options.start;
    request.end = options.end.empty() ? "31/12/" + options.exercise : options.end;
    // By default every sub-account, as the window opens: 000000-999999 would leave out a number that is
    // not six digits, and the balance would then not balance.
    // The integrity check reads no account range: a damaged table is its finding, not a refusal before it.
    const bool check = options.report.starts_with("controle-integrite");
    const auto [firstStored, lastStored] =
        check ? std::pair<std::string, std::string>{} : reports::everySubAccount(db);
    request.firstAccount = options.firstAccount.empty() ? firstStored : options.firstAccount;
    request.lastAccount = options.lastAccount.empty() ? lastStored : options.lastAccount;
    request.journal = options.journal;
    request.account = options.account;
    request.file = options.file;
    request.profile = options.profile;
    request.month = options.month;
    request.quarter = options.quarter;
    request.allAccounts = options.allAccounts;

    // Beyond the checks of the tabs (which come first: a wrong date is told as the tab tells it): a
    // period that ends before it begins, and a journal that is not in the table, would give an empty
    // export that looks like a quiet period.
    if (store::isValidDate(request.start) && store::isValidDate(request.end) &&
        !reports::periodRefusal({request.exercise, request.start, request.end})) {
        if (store::dateToDatenum(request.start) > store::dateToDatenum(request.end))
            return refuse(err, reports::kEndDateWrong);
        if (!request.journal.empty() && !reports::journalTitle(db, request.journal))
            return refuse(err, "Code journal inexistant dans la table des journaux !");
    }

    ConsoleDialogs dialogs(err);
    const ReportEntry& entry = *findReport(options.report);
    // Rows go out as they are computed. A refusal comes before the first row, so it writes nothing; a
    // file is written aside and takes the place of an earlier one only when the export is complete. A
    // read or a total that fails (told on the error stream) stops the rows: on the standard output those
    // already written stand and the status says the export failed.
    bool refused = false;
    bool broken = false; // the integrity check found the books changed: exported, then status 3
    const auto finished = [&] { return !refused && !dialogs.told && !dbFailed; };
    const auto exitStatus = [&] {
        return dbFailed ? kExitFailed : refused || dialogs.told ? kExitRefused : kExitFailed;
    };
    const auto done = [&] { return broken ? kExitIntegrity : kExitOk; };
    // The status of an export to a file: made, refused before its first row, or not written (why).
    const auto fileWritten = [&](ui::WriteResult written) {
        if (written == ui::WriteResult::Written) return done();
        if (written == ui::WriteResult::NothingWritten) return exitStatus();
        err << (failure.empty() ? ui::writeFailureText(options.output) : failure) << "\n";
        return kExitFailed;
    };
    const auto ran = [&](const Shown& shown) {
        refused = !shown.ok;
        broken = shown.broken;
        if (finished() && !shown.warning.empty()) err << shown.warning << "\n"; // a warning, not a refusal
    };

    // Openings on a previous year still open: the figures may yet change, which a spreadsheet must say
    // as the printed page does.
    const std::string provisional = store::provisionalOpeningsNotice(db);
    if (options.format == "csv") {
        const auto writeCsv = [&](std::ostream& out) {
            ui::CsvWriter csv(out, entry.columns);
            ran(entry.rows(db, dialogs, request, [&](const ui::GridRow& row) {
                if (finished()) csv.row(row);
            }));
            if (!finished()) return false;
            if (!provisional.empty()) {
                csv.note(provisional);
                err << provisional << "\n";
            }
            csv.finish();
            return true;
        };
        if (options.output.empty()) {
            const bool written = writeCsv(console.out);
            console.out << std::flush;
            if (!console.out) return stdoutFailed(err);
            return written ? done() : exitStatus();
        }
        failure.clear();
        return fileWritten(ui::writeFileWith(options.output, writeCsv, &failure));
    }

    if (options.format == "xlsx") {
        const store::CompanyIdentity company = store::loadCompanyIdentity(db);
        // A monthly declaration is of its month, not of the year's dates the other reports default to.
        const std::optional<int> month =
            declarations::monthOf(request.month, int(store::leadingInteger(request.exercise)));
        const ui::SheetHeading heading{sheetTitleOf(entry.description), company.name,
                                       entry.period ? entry.period(request)
                                       : month ? "Mois de " + declarations::monthName(*month) + " " +
                                                     request.exercise
                                               : ui::sheetPeriod(request.start, request.end)};
        const auto writeXlsx = [&](const std::string& part) {
            ui::XlsxWriter xlsx(part, entry.columns, heading, entry.name);
            ran(entry.rows(db, dialogs, request, [&](const ui::GridRow& row) {
                if (finished()) xlsx.row(row);
            }));
            if (!finished()) return ui::NamedWrite{false, {}, {}};
            if (!provisional.empty()) {
                xlsx.note(provisional);
                err << provisional << "\n";
            }
            const std::error_code error = xlsx.finish();
            return ui::NamedWrite{true, error, xlsx.refusal()};
        };
        failure.clear();
        return fileWritten(ui::writeFileNamed(options.output, writeXlsx, &failure));
    }

    if (console.beforePages) console.beforePages();
    ui::Pictures pictures;
    pictures.load();
    request.letterhead = {pictures[ui::kLetterheadPicture], store::loadCompanyIdentity(db),
                          store::trailHead(db).hash.substr(0, 16), provisional};
    failure.clear();
    const ui::WriteResult printed = ui::printToPdf(
        dialogs, options.output, [&](ui::Dialogs& pdf) { ran(entry.print(db, dialogs, request, pdf)); },
        finished, &failure);
    if (!finished()) return exitStatus(); // the part file is gone
    switch (printed) {
    case ui::WriteResult::Written:
        return done();
    case ui::WriteResult::NothingWritten: // the print said why ("Il n'y a rien à imprimer ! ")
        return kExitRefused;
    case ui::WriteResult::Failed:
        break;
    }
    err << (failure.empty() ? ui::writeFailureText(options.output) : failure) << "\n";
    return kExitFailed;
}

} // namespace exporter
