#pragma once
#include "ui/dialogs.h"

#include <functional>

namespace ui {

// The boxes of `inner`, each preceded by `beforeWait`: the program lets go of its reads there, so that a
// question left open does not hold the year's files against another program's write.
class ReleasedDialogs : public Dialogs {
  public:
    ReleasedDialogs(Dialogs& inner, std::function<void()> beforeWait)
        : inner_(inner), beforeWait_(std::move(beforeWait)) {}
    void message(const std::string& title, const std::string& text) override {
        beforeWait_();
        inner_.message(title, text);
    }
    bool askYesNo(const std::string& title, const std::string& text,
                  Answer defaultButton = Answer::No) override {
        beforeWait_();
        return inner_.askYesNo(title, text, defaultButton);
    }
    Answer askYesNoCancel(const std::string& title, const std::string& text,
                          Answer defaultButton = Answer::No) override {
        beforeWait_();
        return inner_.askYesNoCancel(title, text, defaultButton);
    }
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override {
        beforeWait_();
        return inner_.askText(title, prompt, defaultText);
    }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override {
        beforeWait_();
        return inner_.chooseFolder(title, start);
    }
    std::shared_ptr<PrintCanvas> choosePrinter() override {
        beforeWait_();
        return inner_.choosePrinter();
    }
    std::shared_ptr<PrintCanvas> choosePrinterFor(const std::string& document) override {
        beforeWait_();
        return inner_.choosePrinterFor(document);
    }
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& suggested,
                                              const std::string& filter) override {
        beforeWait_();
        return inner_.chooseSaveFile(title, suggested, filter);
    }
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& start,
                                              const std::string& filter) override {
        beforeWait_();
        return inner_.chooseOpenFile(title, start, filter);
    }

  private:
    Dialogs& inner_;
    std::function<void()> beforeWait_;
};

} // namespace ui
