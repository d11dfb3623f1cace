#pragma once
// A report's own "Imprimer" written to a PDF file instead of a printer: the printer dialog is answered
// with an A4 PDF canvas on the file, every other box goes to the real boxes.
#include "ui/dialogs.h"

#include <functional>
#include <string>

namespace ui {

class PdfFileDialogs : public Dialogs {
  public:
    PdfFileDialogs(Dialogs& inner, std::string path) : inner_(inner), path_(std::move(path)) {}

    void message(const std::string& title, const std::string& text) override { inner_.message(title, text); }
    bool askYesNo(const std::string& title, const std::string& text,
                  Answer defaultButton = Answer::No) override {
        return inner_.askYesNo(title, text, defaultButton);
    }
    Answer askYesNoCancel(const std::string& title, const std::string& text,
                          Answer defaultButton = Answer::No) override {
        return inner_.askYesNoCancel(title, text, defaultButton);
    }
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override {
        return inner_.askText(title, prompt, defaultText);
    }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override {
        return inner_.chooseFolder(title, start);
    }
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& suggested,
                                              const std::string& filter) override {
        return inner_.chooseSaveFile(title, suggested, filter);
    }
    // No dialog: an A4 PDF printer on the file.
    std::shared_ptr<PrintCanvas> choosePrinter() override;

    // Whether the print reached the printer choice (it stops before on an empty grid).
    bool printerChosen() const { return chosen_; }

  private:
    Dialogs& inner_;
    std::string path_;
    bool chosen_ = false;
};

// How writing an export file ended.
enum class WriteResult { Written, NothingWritten, Failed };

// Runs `print` on a PDF file: written beside `path` first and moved over it only when complete (and
// `complete`, when given, says the pages are whole: no read failed meanwhile), so a failed export
// leaves any earlier file as it was. NothingWritten when the print stopped before choosing its printer
// (it said why through `dialogs`).
WriteResult printToPdf(Dialogs& dialogs, const std::string& path, const std::function<void(Dialogs&)>& print,
                       const std::function<bool()>& complete = {});

// Writes `content` to `path` the same way (complete or not at all).
bool writeWholeFile(const std::string& path, const std::string& content);

// The box shown when an export file cannot be written.
std::string writeFailureText(const std::string& path);

} // namespace ui
