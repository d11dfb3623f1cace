#pragma once
// The accountant who says yes, for the tools that run the program's operations without the windows:
// every question answered « Oui », the boxes titled "Erreur" kept (and each box told to `echo` when given).
#include "ui/dialogs.h"

#include <ostream>
#include <string>
#include <vector>

namespace yeargen {

class YesDialogs : public ui::Dialogs {
  public:
    explicit YesDialogs(std::ostream* echo = nullptr) : echo_(echo) {}
    void message(const std::string& title, const std::string& text) override {
        if (echo_) *echo_ << title << " : " << text << "\n";
        if (title == "Erreur") errors.push_back(text);
    }
    bool askYesNo(const std::string&, const std::string&, ui::Answer) override { return true; }
    ui::Answer askYesNoCancel(const std::string&, const std::string&, ui::Answer) override {
        return ui::Answer::Yes;
    }
    std::optional<std::string> askText(const std::string&, const std::string&,
                                       const std::string& text) override {
        return text;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::shared_ptr<ui::PrintCanvas> choosePrinter() override { return nullptr; }

    std::vector<std::string> errors;

  private:
    std::ostream* echo_;
};

} // namespace yeargen
