/*
 * Every question goes through take, which records it, runs any pending meanwhile work once, and
 * then hands out the front of the answer queue if that answer has the type the question expects. A
 * question with no queued answer, or with an answer of another type at the front, fails the test
 * and gets a fallback that reads as a refusal or a cancel: false, Cancel, nullopt or a null
 * canvas. Plain messages are only recorded and never consume an answer. The destructor fails the
 * test when answers are left over, so a test must script exactly the questions the code asks, in
 * their order.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <utility>

namespace testing_support {

ScriptedDialogs::~ScriptedDialogs() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answer(s) never asked for";
}

template <class T> T ScriptedDialogs::take(const std::string& title, const std::string& text, T fallback) {
    questions.push_back({title, text});
    // std::exchange empties meanwhile_ before the work is called, so it runs for this question
    // only; work that calls meanwhile again sets it for the next question instead of being wiped
    // afterwards. It runs even when the question turns out to be unexpected.
    if (meanwhile_) std::exchange(meanwhile_, {})();
    // A mismatched answer stays at the front: with answerYesNo(true) queued, an askText question
    // fails and returns no text, and the true still waits for the next Yes/No question.
    if (answers_.empty() || !std::holds_alternative<T>(answers_.front())) {
        ADD_FAILURE() << "unexpected question: " << title << " / " << text;
        return fallback;
    }
    T answer = std::get<T>(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::message(const std::string& title, const std::string& text) {
    messages.push_back({title, text});
}

bool ScriptedDialogs::askYesNo(const std::string& title, const std::string& text, ui::Answer defaultButton) {
    // The default button is recorded before the answer is looked up, so it is kept even for a
    // question that fails the test.
    defaultButtons.push_back(defaultButton);
    return take<bool>(title, text, false);
}

ui::Answer ScriptedDialogs::askYesNoCancel(const std::string& title, const std::string& text,
                                           ui::Answer defaultButton) {
    defaultButtons.push_back(defaultButton);
    return take<ui::Answer>(title, text, ui::Answer::Cancel);
}

std::optional<std::string> ScriptedDialogs::askText(const std::string& title, const std::string& prompt,
                                                    const std::string& defaultText) {
    textDefaults.push_back(defaultText);
    // The prompt is recorded as the question's text; the fallback TextAnswer holds nullopt, which
    // reads as a cancelled box.
    return take<TextAnswer>(title, prompt, TextAnswer{}).text;
}

std::optional<std::string> ScriptedDialogs::chooseFolder(const std::string& title, const std::string& start) {
    return take<FolderAnswer>(title, start, FolderAnswer{}).folder;
}

std::shared_ptr<ui::PrintCanvas> ScriptedDialogs::choosePrinter() {
    return take<PrinterAnswer>("Imprimer", "", PrinterAnswer{}).canvas;
}

std::shared_ptr<ui::PrintCanvas> ScriptedDialogs::choosePrinterFor(const std::string& document) {
    return take<PrinterAnswer>("Imprimer", document, PrinterAnswer{}).canvas;
}

std::optional<std::string> ScriptedDialogs::chooseSaveFile(const std::string& title,
                                                           const std::string& suggested, const std::string&) {
    return take<SaveFileAnswer>(title, suggested, SaveFileAnswer{}).path;
}

std::optional<std::string> ScriptedDialogs::chooseOpenFile(const std::string& title, const std::string& start,
                                                           const std::string&) {
    return take<OpenFileAnswer>(title, start, OpenFileAnswer{}).path;
}

// Only the texts of plain messages, without their titles; questions are not included.
std::vector<std::string> ScriptedDialogs::texts() const {
    std::vector<std::string> out;
    for (const Box& b : messages)
        out.push_back(b.text);
    return out;
}

} // namespace testing_support
