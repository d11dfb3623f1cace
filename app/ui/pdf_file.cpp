#include "ui/pdf_file.h"

#include "ui/print_canvas.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace ui {

namespace fs = std::filesystem;

namespace {

std::string partPath(const std::string& path) {
    return path + ".part";
}

bool moveOver(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    fs::remove(from, error);
    return false;
}

} // namespace

std::shared_ptr<PrintCanvas> PdfFileDialogs::choosePrinter() {
    chosen_ = true;
    return QPainterCanvas::toPdf(path_);
}

WriteResult printToPdf(Dialogs& dialogs, const std::string& path,
                       const std::function<void(Dialogs&)>& print) {
    const std::string part = partPath(path);
    std::error_code error;
    fs::remove(part, error);
    PdfFileDialogs pdf(dialogs, part);
    print(pdf);
    if (!pdf.printerChosen()) return WriteResult::NothingWritten;
    if (!fs::exists(part, error) || fs::file_size(part, error) == 0 || error) {
        fs::remove(part, error);
        return WriteResult::Failed;
    }
    return moveOver(part, path) ? WriteResult::Written : WriteResult::Failed;
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    const std::string part = partPath(path);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), std::streamsize(content.size()));
        out.close();
        if (!out) {
            std::error_code error;
            fs::remove(part, error);
            return false;
        }
    }
    return moveOver(part, path);
}

std::string writeFailureText(const std::string& path) {
    return "Impossible d'écrire le fichier " + path + " ! ";
}

} // namespace ui
