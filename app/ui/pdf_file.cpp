#include "ui/pdf_file.h"

#include "ui/print_canvas.h"

#include "files/output_file.h"
#include "files/system.h"

namespace ui {

std::shared_ptr<PrintCanvas> PdfFileDialogs::choosePrinter() {
    chosen_ = true;
    canvas_ = QPainterCanvas::toPdf(path_);
    return canvas_;
}

WriteResult printToPdf(Dialogs& dialogs, const std::string& path, const std::function<void(Dialogs&)>& print,
                       const std::function<bool()>& complete, std::string* failure) {
    PdfFileDialogs pdf(dialogs, path);
    print(pdf);
    if (!pdf.printerChosen()) return WriteResult::NothingWritten;
    const std::shared_ptr<QPainterCanvas> canvas = pdf.canvas();
    // Ended here too when the print stopped midway; a print that was not whole is not put in place.
    const bool whole = canvas->end() && (!complete || complete());
    if (whole && canvas->putInPlace()) return WriteResult::Written;
    if (failure) *failure = canvas->fileFailureText();
    return WriteResult::Failed;
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    return writeFileWith(path, [&](std::ostream& out) {
               out.write(content.data(), std::streamsize(content.size()));
               return true;
           }) == WriteResult::Written;
}

WriteResult writeFileWith(const std::string& path, const std::function<bool(std::ostream&)>& write,
                          std::string* failure) {
    files::OutputFile file(files::utf8Path(path));
    const auto failed = [&] {
        if (failure) *failure = file.failureText();
        return WriteResult::Failed;
    };
    if (!file.open()) return failed();
    bool finished;
    {
        files::OutputFileStream out(file);
        finished = write(out);
        out.flush();
    }
    if (!finished) return WriteResult::NothingWritten; // the part file goes with `file`
    if (!file.finish() || !file.commit()) return failed();
    return WriteResult::Written;
}

WriteResult writeFileNamed(const std::string& path,
                           const std::function<NamedWrite(const std::string& part)>& write,
                           std::string* failure) {
    files::OutputFile file(files::utf8Path(path));
    const auto failed = [&] {
        if (failure) *failure = file.failureText();
        return WriteResult::Failed;
    };
    if (!file.openForName()) return failed();
    const std::u8string part = file.partPath().u8string();
    const NamedWrite written = write(std::string(part.begin(), part.end()));
    if (!written.finished) return WriteResult::NothingWritten; // the part file goes with `file`
    const auto refuse = [&written](const std::filesystem::path&) {
        return written.refusal.empty() ? std::nullopt : std::optional<std::string>(written.refusal);
    };
    if (!file.finishNamed(written.error, refuse) || !file.commit()) return failed();
    return WriteResult::Written;
}

std::string writeFailureText(const std::string& path) {
    return files::writeFailureText(path);
}

} // namespace ui
