#pragma once
// A report's own "Imprimer" written to a PDF file instead of a printer: the printer dialog is answered
// with an A4 PDF canvas on the file, every other box goes to the real boxes.
#include "ui/dialogs.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

namespace ui {

class QPainterCanvas;

class PdfFileDialogs : public NamedPrintDialogs {
  public:
    PdfFileDialogs(Dialogs& inner, std::string path) : NamedPrintDialogs(inner, ""), path_(std::move(path)) {}

    // No dialog: an A4 PDF printer on the file.
    std::shared_ptr<PrintCanvas> choosePrinter() override;

    // Whether the print reached the printer choice (it stops before on an empty grid).
    bool printerChosen() const { return chosen_; }
    const std::shared_ptr<QPainterCanvas>& canvas() const { return canvas_; }

  private:
    std::string path_;
    bool chosen_ = false;
    std::shared_ptr<QPainterCanvas> canvas_;
};

// How writing an export file ended.
enum class WriteResult { Written, NothingWritten, Failed };

// Runs `print` on a PDF file: written beside `path` first and moved over it only when complete (every
// byte on the disk, the PDF's trailer there, and `complete`, when given, saying the pages are whole: no
// read failed meanwhile), so a failed export leaves any earlier file as it was. NothingWritten when the
// print stopped before choosing its printer (it said why through `dialogs`). On failure `failure`, when
// given, gets the text of the box (with the system's reason: « Disque plein »...).
WriteResult printToPdf(Dialogs& dialogs, const std::string& path, const std::function<void(Dialogs&)>& print,
                       const std::function<bool()>& complete = {}, std::string* failure = nullptr);

// Writes `content` to `path` the same way (complete or not at all).
bool writeWholeFile(const std::string& path, const std::string& content);

// Streams a file to `path` the same way: `write` puts out the content as it is made and says whether
// it finished; when it did not, nothing replaces `path` (NothingWritten).
WriteResult writeFileWith(const std::string& path, const std::function<bool(std::ostream&)>& write,
                          std::string* failure = nullptr);

// How a writer that writes a file by its name ended: whether it finished (false: it stopped, nothing is
// put in place), the error its writing met, or a reason to refuse the file (« trop de lignes »).
struct NamedWrite {
    bool finished = true;
    std::error_code error;
    std::string refusal;
};

// writeFileWith for such a writer: `write` gets the part file's path (UTF-8) to write; the file takes
// the place of `path` only when it finished without error.
WriteResult writeFileNamed(const std::string& path,
                           const std::function<NamedWrite(const std::string& part)>& write,
                           std::string* failure = nullptr);

// The box shown when an export file cannot be written.
std::string writeFailureText(const std::string& path);

} // namespace ui
