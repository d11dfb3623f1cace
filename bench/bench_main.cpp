// Times every registered operation on a large exercise folder, each in a process of its own so that its
// peak memory is its own, and those where indexes matter also on a copy without any index (the naive
// baseline); then the exporter as whole processes (trial balance, statements, ledger and journal
// exports), and `ledger bal` and `hledger bal` on the same year's plain-text journal when installed.
// --save keeps the figures in a file (updating those measured again); --compare prints each one's growth over
// figures kept from another year.
//   vx_bench --program DIR [--dossier 1] [--year YYYY] [--journal FILE] [--work DIR] [--exporter FILE]
//            [--timeout S] [--naive-timeout S] [--only TEXT] [--no-naive] [--save FILE] [--compare FILE]
// --only TEXT keeps the measures whose name holds TEXT ("export balance" also keeps ledger and hledger).
#include "bench_context.h"

#include "files/copy_folder.h"
#include "store/dates.h"
#include "store/exercise.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Measure {
    bool done = false;   // finished within its time limit
    bool failed = false; // threw, or its statements failed
    std::int64_t rows = 0;
    double ms = 0;
    double cpuMs = 0; // processor time of the operation (user + system)
    long peakKiB = 0;
    std::string note;
};

struct Where {
    fs::path programDir;
    std::string dossier;
    std::string year;
    fs::path exercise() const { return programDir / ("Dossier " + dossier) / year; }
};

double cpuMilliseconds(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double cpuMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuMilliseconds(usage);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

// Child side: opens the exercise, runs the operation, reports "rows ms failed" and a note.
[[noreturn]] void runChild(const bench::Operation& op, const Where& where, const fs::path& scratch, int out) {
    std::ostringstream report;
    try {
        Where at = where;
        if (op.changesData) {
            std::string error;
            at.programDir = scratch;
            if (!files::copyFolder(where.exercise(), at.exercise(), error)) throw std::runtime_error(error);
            // A new year starts from the program's template.
            if (fs::is_directory(where.programDir / "Data") &&
                !files::copyFolder(where.programDir / "Data", at.programDir / "Data", error))
                throw std::runtime_error(error);
        }
        store::setToday({std::atoi(where.year.c_str()), 12, 31});
        store::Db db;
        int errors = 0;
        std::string firstError;
        db.setErrorReporter([&](const std::string& text) {
            if (errors++ == 0) firstError = text;
        });
        store::Session session{at.programDir, at.dossier, at.year};
        std::string message;
        if (!store::openExerciseDatabases(db, session, message)) throw std::runtime_error(message);
        bench::SilentDialogs dialogs((scratch / "choix").string());
        bench::Context context{db,       dialogs,  session, "01/01/" + where.year, "31/12/" + where.year,
                               "000000", "999999", ""};
        if (op.prepare) op.prepare(context);
        // The year as the user has it, on the disk: the copy and the preparation are not left for the
        // timed operation to wait behind.
        if (op.changesData || op.prepare) ::sync();
        const double cpuStart = cpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t rows = op.run(context);
        const double ms = millisecondsSince(start);
        const double cpuMs = cpuMilliseconds() - cpuStart;
        std::string note = firstError;
        for (const auto& told : dialogs.told)
            if (note.empty() && told.rfind("Erreur", 0) == 0) note = told;
        if (note.empty()) note = context.note;
        report << rows << " " << ms << " " << cpuMs << " " << (errors > 0 ? 1 : 0) << "\n" << note;
    } catch (const std::exception& e) {
        report.str("");
        report << "0 0 0 1\n" << e.what();
    }
    writeAll(out, report.str());
    ::close(out);
    std::fflush(nullptr);
    ::_exit(0);
}

Measure measure(const bench::Operation& op, const Where& where, const fs::path& scratch,
                double timeoutSeconds) {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {false, true, 0, 0, 0, 0, "pipe"};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        runChild(op, where, scratch, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    Measure m;
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    bool timedOut = false;
    for (;;) {
        const double left = timeoutSeconds * 1000 - millisecondsSince(start);
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, int(std::min(left, 1000.0))) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    ::close(pipeFds[0]);
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    m.peakKiB = usage.ru_maxrss;
    if (timedOut) {
        m.ms = timeoutSeconds * 1000;
        m.note = "arrêtée après " + std::to_string(int(timeoutSeconds)) + " s";
        return m;
    }
    std::istringstream in(text);
    int failed = 1;
    if (!(in >> m.rows >> m.ms >> m.cpuMs >> failed)) {
        m.failed = true;
        m.note = "le processus de mesure s'est arrêté (état " + std::to_string(status) + ")";
        return m;
    }
    in.ignore(1);
    std::getline(in, m.note, '\0');
    m.failed = failed != 0;
    m.done = !m.failed;
    return m;
}

// A copy of the exercise without any index: what the same statements cost on plain tables.
bool makeNaiveCopy(const Where& from, const Where& to, std::string& error) {
    fs::remove_all(to.exercise());
    if (!files::copyFolder(from.exercise(), to.exercise(), error)) return false;
    for (const char* file : store::kExerciseFiles) {
        sqlite3* db = nullptr;
        const std::string path = (to.exercise() / file).string();
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            error = path + ": " + sqlite3_errmsg(db);
            sqlite3_close(db);
            return false;
        }
        std::vector<std::string> indexes;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select name from sqlite_master where type='index' and sql is not null", -1,
                           &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        for (const auto& name : indexes)
            sqlite3_exec(db, ("drop index \"" + name + "\"").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "vacuum", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    return true;
}

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return std::nullopt;
}

// The whole process, from its start to its exit; its peak memory as the kernel counts it for
// `/usr/bin/time -v` (maximum resident set).
Measure timeProgram(const std::vector<std::string>& command, const fs::path& folder = {}) {
    Measure m;
    const auto start = std::chrono::steady_clock::now();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        std::vector<char*> argv;
        for (const auto& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    m.ms = millisecondsSince(start);
    m.cpuMs = cpuMilliseconds(usage);
    m.peakKiB = usage.ru_maxrss;
    m.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.failed = !m.done;
    return m;
}

// Column width counts characters, not UTF-8 bytes.
std::string pad(const std::string& text, std::size_t width, bool right = false) {
    std::size_t chars = 0;
    for (unsigned char ch : text)
        chars += (ch & 0xC0) != 0x80;
    const std::string fill(width > chars ? width - chars : 0, ' ');
    return right ? fill + text : text + fill;
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The fastest of `runs` (the others waited for a core more), with the highest peak.
Measure fastestOf(int runs, const std::vector<std::string>& command, const fs::path& folder = {}) {
    Measure best;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Measure m = timeProgram(command, folder);
        peak = std::max(peak, m.peakKiB);
        if (i == 0 || (m.done && (!best.done || m.ms < best.ms))) best = m;
    }
    best.peakKiB = peak;
    return best;
}

std::string cell(const Measure& m) {
    if (m.failed) return "échec";
    return (m.done ? "" : ">") + fixed(m.ms, 0);
}

std::string mebibytes(const Measure& m) {
    return fixed(double(m.peakKiB) / 1024.0, 0);
}

std::string machine() {
    std::ifstream cpu("/proc/cpuinfo");
    std::string line, model;
    while (std::getline(cpu, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    std::ifstream mem("/proc/meminfo");
    std::string key;
    long totalKiB = 0;
    mem >> key >> totalKiB;
    return model + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cœurs, " +
           std::to_string(totalKiB / 1024 / 1024) + " Gio, SQLite " + sqlite3_libversion();
}

int usage() {
    std::cerr
        << "usage: vx_bench --program DIR [--dossier 1] [--year YYYY] [--journal FILE] [--work DIR]\n"
           "                [--exporter FILE] [--timeout S] [--naive-timeout S] [--only TEXT] [--no-naive]\n"
           "                [--save FILE] [--compare FILE]\n";
    return 2;
}

// Figures kept by --save: one line per measure, "name<TAB>ms".
std::map<std::string, double> readFigures(const fs::path& file) {
    std::map<std::string, double> figures;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (auto tab = line.find('\t'); tab != std::string::npos)
            figures[line.substr(0, tab)] = std::atof(line.c_str() + tab + 1);
    return figures;
}

// This figure over the same one of the other year ("4.1×"), or "-".
std::string growth(const std::map<std::string, double>& other, const std::string& name, const Measure& m) {
    auto found = other.find(name);
    if (found == other.end() || found->second <= 0 || !m.done) return "-";
    return fixed(m.ms / found->second, 1) + "×";
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    bool naive = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-naive")
            naive = false;
        else if (arg.rfind("--", 0) == 0 && i + 1 < argc)
            options[arg.substr(2)] = argv[++i];
        else
            return usage();
    }
    if (!options.count("program")) return usage();
    Where where{options["program"], options.count("dossier") ? options["dossier"] : "1", options["year"]};
    if (where.year.empty()) {
        // The only year of the company folder.
        for (const auto& entry : fs::directory_iterator(where.programDir / ("Dossier " + where.dossier)))
            where.year = entry.path().filename().string();
    }
    if (!fs::exists(where.exercise() / "imp.db")) {
        std::cerr << "vx_bench: pas d'exercice dans " << where.exercise() << "\n";
        return 1;
    }
    const fs::path work = options.count("work") ? fs::path(options["work"]) : where.programDir / "bench-work";
    const double timeout = options.count("timeout") ? std::atof(options["timeout"].c_str()) : 600;
    const double naiveTimeout =
        options.count("naive-timeout") ? std::atof(options["naive-timeout"].c_str()) : 60;
    const std::string only = options["only"];
    const std::map<std::string, double> other =
        options.count("compare") ? readFigures(options["compare"]) : std::map<std::string, double>{};
    const bool comparing = !other.empty();
    // Figures kept from earlier runs stay, those measured now replace theirs.
    const std::string saveTo = options["save"];
    std::map<std::string, double> kept =
        saveTo.empty() ? std::map<std::string, double>{} : readFigures(saveTo);
    const auto keep = [&](const std::string& name, const Measure& m) {
        if (m.done) kept[name] = m.ms;
    };

    Where naiveWhere{work / "naive", where.dossier, where.year};
    if (naive) {
        std::string error;
        if (!makeNaiveCopy(where, naiveWhere, error)) {
            std::cerr << "vx_bench: copie sans index impossible: " << error << "\n";
            return 1;
        }
    }

    std::cout << "Machine : " << machine() << "\n";
    std::cout << "Exercice : " << where.exercise().string() << "\n";
    std::cout << "Temps : écoulé (ms) et processeur (cpu ms) ; mémoire : pointe du processus (Mio max)";
    if (comparing)
        std::cout << " ; ×préc. : ce temps ÷ celui de l'autre année (" << options["compare"] << ")";
    std::cout << "\n\n";
    const std::string header =
        pad("opération", 50) + pad("lignes", 9, true) + pad("ms", 9, true) + pad("cpu ms", 9, true) +
        pad("Mio max", 9, true) + (comparing ? pad("×préc.", 8, true) : "") +
        (naive ? pad("naïf ms", 10, true) + pad("naïf Mio", 10, true) + pad("naïf÷nous", 11, true) : "");
    std::cout << header << "\n" << std::string(header.size(), '-') << "\n";

    std::vector<std::string> notes;
    bool anyFailed = false; // a measure whose own check failed fails the run
    for (const bench::Operation& op : bench::operations()) {
        if (!only.empty() && op.name.find(only) == std::string::npos) continue;
        const Measure ours = measure(op, where, work / "scratch", timeout);
        keep(op.name, ours);
        anyFailed = anyFailed || ours.failed;
        std::string line = pad(op.name, 50) + pad(std::to_string(ours.rows), 9, true) +
                           pad(cell(ours), 9, true) + pad(ours.done ? fixed(ours.cpuMs, 0) : "", 9, true) +
                           pad(mebibytes(ours), 9, true) +
                           (comparing ? pad(growth(other, op.name, ours), 8, true) : "");
        if (!ours.note.empty()) notes.push_back(op.name + " : " + ours.note);
        if (naive && op.naive) {
            const Measure base = measure(op, naiveWhere, work / "scratch", naiveTimeout);
            std::string ratio = "-";
            if (ours.done && !base.failed && ours.ms > 0)
                ratio = (base.done ? "" : "≥") + fixed(base.ms / ours.ms, 1) + "×";
            line += pad(cell(base), 10, true) + pad(mebibytes(base), 10, true) + pad(ratio, 11, true);
            if (!base.note.empty()) notes.push_back(op.name + " (naïf) : " + base.note);
        }
        std::cout << line << std::endl;
    }
    fs::remove_all(work / "scratch");

    // The exporter as a person runs it: the whole process, start-up included, fastest of three runs.
    std::optional<Measure> trialBalance;
    const std::string exporter = options["exporter"];
    const auto chosen = [&](const std::string& name) {
        return only.empty() || name.find(only) != std::string::npos;
    };
    if (!exporter.empty() && fs::exists(exporter)) {
        fs::create_directories(work);
        const fs::path code = fs::absolute(work / "code");
        std::ofstream(code) << "407193\n";
        std::cout << "\n"
                  << pad("vexcal-export (processus entier, meilleur de 3)", 68) << pad("ms", 9, true)
                  << pad("cpu ms", 9, true) << pad("Mio max", 9, true)
                  << (comparing ? pad("×préc.", 8, true) : "") << "\n";
        for (const char* report :
             {"balance", "bilan-actif", "bilan-passif", "compte-resultat", "flux-tresorerie",
              "capitaux-propres", "immobilisations", "amortissements", "grand-livre", "journal-auxiliaire"}) {
            if (!chosen(std::string("export ") + report)) continue;
            const Measure m =
                fastestOf(3,
                          {fs::absolute(exporter).string(), "--dossier", where.dossier, "--exercice",
                           where.year, "--rapport", report, "--code-acces-fichier", code.string()},
                          where.programDir);
            const std::string name = std::string("export ") + report;
            keep(name, m);
            anyFailed = anyFailed || m.failed;
            std::cout << pad(name + " (csv)", 68) << pad(cell(m), 9, true) << pad(fixed(m.cpuMs, 0), 9, true)
                      << pad(mebibytes(m), 9, true) << (comparing ? pad(growth(other, name, m), 8, true) : "")
                      << std::endl;
            if (std::string(report) == "balance" && m.done) trialBalance = m;
        }
    }

    const std::string journal = options["journal"];
    if (chosen("export balance")) std::cout << "\n";
    for (const char* tool : {"ledger", "hledger"}) {
        const auto program = findProgram(tool);
        if (!chosen("export balance")) continue; // they stand beside the trial balance's export
        if (!program || journal.empty() || !fs::exists(journal)) {
            std::cout << tool << " : " << (program ? "pas de journal texte (--journal)" : "non installé")
                      << "\n";
            continue;
        }
        const Measure m = timeProgram({*program, "-f", journal, "bal"});
        const std::string name = std::string(tool) + " -f <journal> bal";
        keep(name, m);
        std::cout << pad(name, 68) << pad(cell(m), 9, true) << pad(fixed(m.cpuMs, 0), 9, true)
                  << pad(mebibytes(m), 9, true) << (comparing ? pad(growth(other, name, m), 8, true) : "")
                  << "\n";
        if (trialBalance && m.done)
            std::cout << "  export balance ÷ " << tool << " bal = " << fixed(trialBalance->ms / m.ms, 3)
                      << " (soit " << fixed(m.ms / trialBalance->ms, 1)
                      << "× plus rapide ; en temps processeur "
                      << fixed(m.cpuMs / std::max(1.0, trialBalance->cpuMs), 1) << "×)\n";
    }
    if (!saveTo.empty()) {
        std::ofstream out(saveTo);
        for (const auto& [name, ms] : kept)
            out << name << "\t" << ms << "\n";
    }
    if (!notes.empty()) {
        std::cout << "\nRemarques :\n";
        for (const auto& n : notes)
            std::cout << "  " << n << "\n";
    }
    if (anyFailed) std::cout << "\nÉchec : une mesure au moins n'a pas abouti (voir « échec »).\n";
    return anyFailed ? 1 : 0;
}
