/*
 * Test helpers for installations. Scratch owns a QTemporaryDir whose path, in native separators,
 * becomes the root, with media as the bundle and home/Bureau as the desktop. The free functions
 * read and write files, snapshot a tree, parse and validate a desktop launcher, and turn an Exec
 * value into a shell command line.
 */
#include "installer_fixture.h"

#include "files/system.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace installer_testing {

// The scratch folder as the system writes it, as the installer's folders are.
Scratch::Scratch() : root_(files::utf8Path(QDir::toNativeSeparators(dir_.path()).toStdString())) {
    // Only media and the desktop are made; opt is left for the installation.
    fs::create_directories(root_ / "media");
    fs::create_directories(places().desktop);
}

void Scratch::fillSmallBundle() const {
    const fs::path data = bundle().dataFile();
    fs::create_directories(data / "Data");
    fs::create_directories(data / "sauvegardes");
    writeFile(data / "param.db", "fresh parameters");
    writeFile(data / "Data" / "table.db", "empty tables");
}

void Scratch::fillRealBundle() const {
    // VX_DIST_DIR comes from the build; the whole DataFile is copied recursively.
    fs::copy(fs::path(VX_DIST_DIR) / "DataFile", bundle().dataFile(), fs::copy_options::recursive);
}

std::string native(std::string text) {
    std::replace(text.begin(), text.end(), '/', installer::kSeparator);
    return text;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& file, const std::string& content) {
    std::error_code ec;
    // The error_code form means a folder that already exists, or one that cannot be made, throws
    // nothing here.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file, std::ios::binary) << content;
}

std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> out;
    // Directories map to "/" so that empty folders such as sauvegardes also count when trees are
    // compared.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out[fs::relative(entry.path(), folder).string()] =
            entry.is_directory() ? "/" : readFile(entry.path());
    return out;
}

std::map<std::string, std::string> readLauncher(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream in(readFile(file));
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        // Group headers and lines without '=' are skipped. Lines of every group are read, so a key
        // repeated in a later group wins.
        if (line.empty() || line[0] == '[' || equals == std::string::npos) continue;
        std::string value;
        const std::string raw = line.substr(equals + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A backslash at the very end of a value is kept as it is.
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const char next = raw[++i];
            // \s, \n, \t and \r become their characters; any other escaped character is kept
            // alone, so "a\\sb" reads "a b" and "\\\\" reads "\\".
            value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        }
        keys[line.substr(0, equals)] = value;
    }
    return keys;
}

std::pair<int, std::string> validateLauncher(const fs::path& file) {
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start("desktop-file-validate", {QString::fromStdString(file.string())});
    // -1 stands for a tool that did not finish within 10 s or could not be started.
    if (!validator.waitForFinished(10000)) return {-1, "desktop-file-validate did not run"};
    return {validator.exitCode(), validator.readAll().toStdString()};
}

std::string execCommandLine(const std::string& exec) {
    std::string out;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        out += exec[i];
        // Only a doubled % collapses: "a%%b%c" becomes "a%b%c".
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
    }
    return out;
}

} // namespace installer_testing
