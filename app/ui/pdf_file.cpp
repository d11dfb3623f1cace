#include "ui/pdf_file.h"

#include "ui/print_canvas.h"

#include "files/system.h"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ui {

namespace fs = std::filesystem;

namespace {

// Only a plain file, or none yet, is replaced by a rename. A link, a device or a pipe (--sortie
// /dev/stdout) is written through and never replaced: the PDF is made aside, in the temporary folder.
bool replaceable(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(files::utf8Path(path), error);
    return !fs::exists(status) || fs::is_regular_file(status);
}

// A hidden name of this process beside the file: it never takes the place of a file of the user's.
std::string partPath(const std::string& path) {
    static int counter = 0;
    const std::string unique =
        std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++counter) + ".part";
    if (!replaceable(path)) return (fs::temp_directory_path() / ("vexcal-export-" + unique)).string();
    const fs::path file = files::utf8Path(path);
    return (file.parent_path() / ("." + file.filename().string() + "." + unique)).string();
}

bool writeThrough(const std::string& path, const std::string& content) {
    std::ofstream out(files::utf8Path(path), std::ios::binary);
    out.write(content.data(), std::streamsize(content.size()));
    out.flush();
    return bool(out);
}

// The finished part file takes the place of `path`, or is copied into it when it is not a plain file.
bool moveOver(const std::string& part, const std::string& path) {
    std::error_code error;
    bool done;
    if (replaceable(path)) {
        fs::rename(files::utf8Path(part), files::utf8Path(path), error);
        done = !error;
    } else {
        std::ifstream in(files::utf8Path(part), std::ios::binary);
        done = writeThrough(path, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove(files::utf8Path(part), error);
    return done;
}

} // namespace

std::shared_ptr<PrintCanvas> PdfFileDialogs::choosePrinter() {
    chosen_ = true;
    return QPainterCanvas::toPdf(path_);
}

WriteResult printToPdf(Dialogs& dialogs, const std::string& path, const std::function<void(Dialogs&)>& print,
                       const std::function<bool()>& complete) {
    const std::string part = partPath(path);
    std::error_code error;
    const fs::path partFile = files::utf8Path(part);
    fs::remove(partFile, error);
    PdfFileDialogs pdf(dialogs, part);
    print(pdf);
    if (!pdf.printerChosen()) {
        fs::remove(partFile, error);
        return WriteResult::NothingWritten;
    }
    if ((complete && !complete()) || !fs::exists(partFile, error) || fs::file_size(partFile, error) == 0 ||
        error) {
        fs::remove(partFile, error);
        return WriteResult::Failed;
    }
    return moveOver(part, path) ? WriteResult::Written : WriteResult::Failed;
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    return writeFileWith(path, [&](std::ostream& out) {
               out.write(content.data(), std::streamsize(content.size()));
               return true;
           }) == WriteResult::Written;
}

WriteResult writeFileWith(const std::string& path, const std::function<bool(std::ostream&)>& write) {
    const bool through = !replaceable(path);
    const std::string target = through ? path : partPath(path);
    std::error_code error;
    bool finished = false, written = false;
    {
        std::ofstream out(files::utf8Path(target), std::ios::binary | std::ios::trunc);
        if (!out) return WriteResult::Failed;
        finished = write(out);
        out.flush();
        written = bool(out);
    }
    if (through)
        return !finished ? WriteResult::NothingWritten : written ? WriteResult::Written : WriteResult::Failed;
    if (!finished || !written) {
        fs::remove(files::utf8Path(target), error);
        return finished ? WriteResult::Failed : WriteResult::NothingWritten;
    }
    return moveOver(target, path) ? WriteResult::Written : WriteResult::Failed;
}

std::string writeFailureText(const std::string& path) {
    return "Impossible d'écrire le fichier " + path + " ! ";
}

} // namespace ui
