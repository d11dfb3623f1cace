#pragma once
// Every box the program shows or question it asks goes through this seam, so that operations can be
// tested without a person: the program uses QtDialogs, tests use ScriptedDialogs.
#include <memory>
#include <optional>
#include <string>

namespace ui {

class PrintCanvas;

enum class Answer { Yes, No, Cancel };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A plain box with one OK button.
    virtual void message(const std::string& title, const std::string& text) = 0;
    // `defaultButton` is the button Return presses. A question that destroys or replaces data keeps
    // « Non » as its default, so that a Return typed ahead never destroys.
    virtual bool askYesNo(const std::string& title, const std::string& text,
                          Answer defaultButton = Answer::No) = 0;
    virtual Answer askYesNoCancel(const std::string& title, const std::string& text,
                                  Answer defaultButton = Answer::No) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                               const std::string& defaultText) = 0;
    // A folder choice; nullopt when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) = 0;
    // The printer dialog (one copy, pages from 1): a canvas on the chosen printer, nullptr when cancelled.
    virtual std::shared_ptr<PrintCanvas> choosePrinter() = 0;
    // The same for the print of `document` ("Balance générale 2026"): printed to a file, it is proposed
    // as « <document>.pdf » in the user's documents folder. Boxes without a file of their own print as
    // choosePrinter does.
    virtual std::shared_ptr<PrintCanvas> choosePrinterFor(const std::string& /*document*/) {
        return choosePrinter();
    }
    // A file to write, `suggested` proposed, `filter` as "Fichiers CSV (*.csv)"; nullopt when cancelled.
    // Boxes that cannot choose a file answer as cancelled.
    virtual std::optional<std::string> chooseSaveFile(const std::string& /*title*/,
                                                      const std::string& /*suggested*/,
                                                      const std::string& /*filter*/) {
        return std::nullopt;
    }
    // A file to read, `filter` as "Fichiers CSV (*.csv)"; nullopt when cancelled (or when the boxes cannot
    // choose a file).
    virtual std::optional<std::string> chooseOpenFile(const std::string& /*title*/,
                                                      const std::string& /*start*/,
                                                      const std::string& /*filter*/) {
        return std::nullopt;
    }
};

// The boxes of `inner`, whose printer dialog names the document printed: a window's « Imprimer » goes
// through them so that a print to a file is proposed under the report's name.
class NamedPrintDialogs : public Dialogs {
  public:
    NamedPrintDialogs(Dialogs& inner, std::string document) : inner_(inner), document_(std::move(document)) {}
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
    std::shared_ptr<PrintCanvas> choosePrinter() override { return inner_.choosePrinterFor(document_); }

  private:
    Dialogs& inner_;
    std::string document_;
};

} // namespace ui
