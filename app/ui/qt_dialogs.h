#pragma once
#include "ui/dialogs.h"

class QWidget;

namespace ui {

// The width a box needs so that the window manager shows its whole title: the title in a bold title-bar
// face, and room for the bar's icon and buttons.
int titleBarWidth(const std::string& title);

// The file a print of `document` to a file is proposed as: « <document>.pdf » in the user's documents
// folder (the home folder when there is none).
std::string proposedPrintFile(const std::string& document);

// The real boxes, parented to the window that is active at the time, each wide enough for its title.
class QtDialogs : public Dialogs {
  public:
    void message(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text,
                  Answer defaultButton = Answer::No) override;
    Answer askYesNoCancel(const std::string& title, const std::string& text,
                          Answer defaultButton = Answer::No) override;
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override;
    std::shared_ptr<PrintCanvas> choosePrinter() override;
    std::shared_ptr<PrintCanvas> choosePrinterFor(const std::string& document) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& suggested,
                                              const std::string& filter) override;
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& start,
                                              const std::string& filter) override;
};

} // namespace ui
