#pragma once
// The entries window: typing lines into folios (tab 0), consulting a period (tab 1), checking the
// balances by journal (tab 2) and by folio (tab 3), and validating the folios of a period (tab 4). Every rule
// lives in the operations; the window copies its fields into an EntryForm, calls one, and shows the result.
#include "entries/consultation_ops.h"
#include "entries/entry_ops.h"
#include "entries/lettering_ops.h"
#include "entries/totals.h"
#include "ui/app_context.h"
#include "ui/grid.h"
#include "ui/module_window.h"

#include <functional>
#include <memory>

class QCloseEvent;
class QComboBox;
class QCompleter;
class QLabel;
class QStandardItemModel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace ui {
class DateField;
}

namespace entries {

class EntriesWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit EntriesWindow(ui::AppContext& context, QWidget* parent = nullptr);

    // What Return does in an entry field: moves along the line, records it, or looks a title up.
    void returnPressed(Field from);

  protected:
    // Escape on the entry tab empties the line being typed; the folio stays.
    void escapePressed() override;
    // Closing with an unbalanced folio shown asks first.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TotalLabels {
        QLabel *debit, *credit, *debitBalance, *creditBalance;
    };
    struct Period {
        ui::DateField *from, *to;
    };

    void buildEntryTab(QWidget* page);
    void buildConsultationTab(QWidget* page);
    // Shows the consultation of a period; `again` keeps the rows in view where they were.
    void showConsultationOf(const std::string& from, const std::string& to, bool again = false);
    // Shows the consultation's period again when the books changed since it was shown.
    void refreshConsultation();
    ui::GridView* buildBalanceTab(QWidget* page, const QString& title, int separatorWidth, const char* prefix,
                                  const ui::Rgb& background, std::vector<ui::GridColumn> columns,
                                  Period& period);
    void buildValidationTab(QWidget* page);
    void buildLetteringTab(QWidget* page);
    // « Afficher » of the lettrage tab: the account's lines, none chosen.
    void showLetteringLines();
    // Space (or a double click) chooses a line or leaves it; the total of the chosen lines follows.
    void toggleLetteringRow(int row);
    void showLetteringChoice();
    void letterChosenLines();
    void unletterChosenLines();
    void letterAutomatically();
    // « Afficher » of the validation tab; false when its fields are refused.
    bool showFoliosToValidate();
    void validateShownFolios();
    // The total and balance figures with their captions, the figures ending at `right`.
    TotalLabels makeTotals(QWidget* page, int right, int y, const char* prefix);
    void printFolioGrid();
    void printConsultationGrid();
    // The consultation's print with other boxes: "Exporter en PDF…" answers the printer choice with a file.
    void printConsultationWith(ui::Dialogs& dialogs);
    // The context menus of the consultation and balance-check grids.
    void enableExports();

    EntryForm readForm() const;
    void applyForm(const EntryForm& form);
    // Runs an operation on the fields and shows what it changed; returns what the operation returned.
    template <class Op> auto onForm(Op op);
    void focusField(Field field);
    void fillListsIfEmpty();
    void setList(QComboBox* combo, const std::vector<std::string>& items);
    // Records the line of the fields; returns the field the focus went to (`from` when refused).
    Field recordFromFields(Field from);
    void runCheckAccount();
    void showTotals(const TotalLabels& labels, const Totals& totals);

    // The folio number is taken when its field is left: the folio typed is shown, after the question
    // when the folio shown does not balance. False when the user stays on the folio shown (the field
    // then shows its number again and keeps the focus).
    bool settleFolio();
    // Up and Down in the folio field: the next or previous folio that has lines.
    void stepFolio(int step);
    // The accounts that complete the text of the account field, in its list; `all` shows every one.
    void offerAccounts(bool all);
    // A grid row into the fields (arrows, click), and Suppr on it.
    void loadRow(int row);
    void deleteRow();

    store::Db& db_;
    ui::Dialogs& dialogs_;

    QLineEdit* folio_ = nullptr;
    ui::DateField* date_ = nullptr;
    QLineEdit* journalCode_ = nullptr;
    QComboBox* journalTitle_ = nullptr;
    QLineEdit* piece_ = nullptr;
    QLineEdit* account_ = nullptr;
    QComboBox* accountTitle_ = nullptr;
    QLineEdit* label_ = nullptr;
    QLineEdit* debit_ = nullptr;
    QLineEdit* credit_ = nullptr;
    QLineEdit* dueDate_ = nullptr;
    ui::GridView* entryGrid_ = nullptr;
    TotalLabels entryTotals_{};
    QLabel* gap_ = nullptr;
    QLabel* status_ = nullptr;
    std::string loadedLine_; // the stored ligne of the grid row loaded into the fields
    std::string shownFolio_; // the folio whose lines the grid shows ("" before a first line)
    std::string typedDate_;  // the last valid date typed in the date field
    bool listsFilled_ = false;
    bool settling_ = false;
    std::vector<AccountChoice> accounts_;
    QCompleter* accountCompleter_ = nullptr;
    QStandardItemModel* accountChoices_ = nullptr;

    Period consultationPeriod_{};
    ui::GridView* consultationGrid_ = nullptr;
    QLineEdit* consultationAccount_ = nullptr;
    QComboBox* consultationState_ = nullptr;
    TotalLabels consultationTotals_{};
    std::shared_ptr<ConsultationRows> consultation_; // the rows the grid shows
    std::string consultedFrom_, consultedTo_;        // the period the consultation grid shows

    Period journalPeriod_{};
    ui::GridView* journalGrid_ = nullptr;
    Period folioPeriod_{};
    ui::GridView* folioGrid_ = nullptr;

    QComboBox* validationJournal_ = nullptr;
    Period validationPeriod_{};
    ui::GridView* validationGrid_ = nullptr;
    QLabel* validationCount_ = nullptr;
    QProgressBar* validationProgress_ = nullptr;

    QLineEdit* letteringAccount_ = nullptr;
    QLabel* letteringTitle_ = nullptr;
    QComboBox* letteringChoice_ = nullptr;
    ui::GridView* letteringGrid_ = nullptr;
    QLabel* letteringSelection_ = nullptr;
    QLabel* letteringBalance_ = nullptr;
    LetteringList letteringList_;
    std::vector<bool> letteringChosen_;
};

// Opens the window on `tab` (0 entries, 1 consultation, 2 and 3 balance checks, 4 validation of the
// folios, 5 lettrage) and returns when it closes.
void openEntriesWindow(ui::AppContext& context, int tab);

} // namespace entries
