#pragma once
// Boxes for tests: questions are answered from a queue set up by the test, every box is recorded,
// and a question the test did not expect fails it.
#include "ui/dialogs.h"

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace testing_support {

struct Box {
    std::string title;
    std::string text;
    bool operator==(const Box&) const = default;
};
// Readable failure messages.
inline void PrintTo(const Box& box, std::ostream* os) {
    *os << "{" << box.title << ", " << box.text << "}";
}

class ScriptedDialogs : public ui::Dialogs {
  public:
    ~ScriptedDialogs() override;

    // Answers, in the order the questions will come.
    void answerYesNo(bool yes) { answers_.emplace_back(yes); }
    void answerYesNoCancel(ui::Answer a) { answers_.emplace_back(a); }
    void answerText(std::optional<std::string> text) { answers_.emplace_back(TextAnswer{std::move(text)}); }
    void answerFolder(std::optional<std::string> folder) {
        answers_.emplace_back(FolderAnswer{std::move(folder)});
    }
    // The canvas the printer dialog hands out; nullptr stands for a cancelled dialog.
    void answerPrinter(std::shared_ptr<ui::PrintCanvas> canvas) {
        answers_.emplace_back(PrinterAnswer{std::move(canvas)});
    }
    // The file chosen in a save dialog; nullopt stands for a cancelled dialog.
    void answerSaveFile(std::optional<std::string> path) {
        answers_.emplace_back(SaveFileAnswer{std::move(path)});
    }
    // Runs `work` while the next question is open, as a person or another program would act meanwhile.
    void meanwhile(std::function<void()> work) { meanwhile_ = std::move(work); }
    // The file chosen in an open dialog; nullopt stands for a cancelled dialog.
    void answerOpenFile(std::optional<std::string> path) {
        answers_.emplace_back(OpenFileAnswer{std::move(path)});
    }

    void message(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text,
                  ui::Answer defaultButton = ui::Answer::No) override;
    ui::Answer askYesNoCancel(const std::string& title, const std::string& text,
                              ui::Answer defaultButton = ui::Answer::No) override;
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override;
    // Recorded among the questions as {"Imprimer", ""}, or {"Imprimer", document}.
    std::shared_ptr<ui::PrintCanvas> choosePrinter() override;
    std::shared_ptr<ui::PrintCanvas> choosePrinterFor(const std::string& document) override;
    // Recorded among the questions as {title, suggested file}.
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& suggested,
                                              const std::string& filter) override;
    // Recorded among the questions as {title, start}.
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& start,
                                              const std::string& filter) override;

    // Plain boxes shown, and questions asked, in order.
    std::vector<Box> messages;
    std::vector<Box> questions;
    // The default button of each Yes/No and Yes/No/Cancel question, in the order they were asked.
    std::vector<ui::Answer> defaultButtons;
    std::vector<std::string> textDefaults; // what each text question proposed
    std::vector<std::string> texts() const;
    void clear() {
        messages.clear();
        questions.clear();
        defaultButtons.clear();
        textDefaults.clear();
    }
    bool allAnswered() const { return answers_.empty(); }

  private:
    struct TextAnswer {
        std::optional<std::string> text;
    };
    struct FolderAnswer {
        std::optional<std::string> folder;
    };
    struct PrinterAnswer {
        std::shared_ptr<ui::PrintCanvas> canvas;
    };
    struct SaveFileAnswer {
        std::optional<std::string> path;
    };
    struct OpenFileAnswer {
        std::optional<std::string> path;
    };
    using Answer = std::variant<bool, ui::Answer, TextAnswer, FolderAnswer, PrinterAnswer, SaveFileAnswer,
                                OpenFileAnswer>;
    template <class T> T take(const std::string& title, const std::string& text, T fallback);

    std::deque<Answer> answers_;
    std::function<void()> meanwhile_;
};

} // namespace testing_support
