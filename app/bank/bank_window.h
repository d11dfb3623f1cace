#pragma once
// The bank window: « Relevés » (import and list), « Rapprochement », « État de rapprochement »,
// « Profils d'import », « Règles » and « FERMER ».
#include "bank/reconciliation_ops.h"
#include "bank/reconciliation_report.h"
#include "bank/statement_reading.h"
#include "store/bank_accounts.h"
#include "ui/app_context.h"
#include "ui/grid.h"
#include "ui/module_window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;

namespace ui {
class DateField;
class GridView;
} // namespace ui

namespace bank {

class BankWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit BankWindow(ui::AppContext& context, QWidget* parent = nullptr);

    // « Relevés »
    void readFile();
    void importFile();
    void deleteChosenStatement();
    // « Rapprochement »
    void autoMatch();
    void matchSelection();
    void undoChosenMatch();
    void ruleEntries();
    // « État de rapprochement »
    void showReconciliation();
    void printReconciliationWith(ui::Dialogs& dialogs);
    // « Profils d'import »
    void previewProfile();
    void saveProfileForm();
    void deleteChosenProfile();
    // « Règles »
    void saveRule();
    void deleteChosenRule();

  private:
    void buildStatements(QWidget* page);
    void buildMatching(QWidget* page);
    void buildReport(QWidget* page);
    void buildProfiles(QWidget* page);
    void buildRules(QWidget* page);
    ui::GridView* makeGrid(QWidget* page, const char* name, const QRect& geometry,
                           std::vector<ui::GridColumn> columns);

    void fillAccounts();
    void showAccountDetails();
    void fillProfiles();
    void fillStatementList();
    void fillStatementChoice();
    void fillMatching();
    // After a change to the statements or their matches: both lists and their counts.
    void statementsChanged();
    // The bar of a reading, made on its first call into `bar`, shown when it lasts over a second.
    ReadProgress readingProgress(std::unique_ptr<QProgressDialog>& bar);
    void fillRules();
    std::string chosenAccount(const QComboBox* combo) const;
    std::optional<std::int64_t> chosenStatement() const;
    void loadProfile(int row);
    void updateSelection();

    std::vector<store::BankAccount> accounts_;
    std::vector<std::int64_t> listedStatements_;    // the ids of the « Relevés » list, by row
    std::vector<std::int64_t> choosableStatements_; // the ids of the « Rapprochement » choice
    std::vector<StatementLineView> statementLines_;
    std::vector<BookLine> bookLines_;
    std::vector<std::int64_t> ruleIds_;
    std::optional<Reconciliation> shown_;

    // « Relevés »
    QComboBox* account_ = nullptr;
    QComboBox* profile_ = nullptr;
    QLineEdit *file_ = nullptr, *number_ = nullptr, *start_ = nullptr, *end_ = nullptr, *opening_ = nullptr,
              *closing_ = nullptr;
    QLabel* summary_ = nullptr;
    QLineEdit *bankName_ = nullptr, *agency_ = nullptr, *rib_ = nullptr;
    ui::GridView *preview_ = nullptr, *statements_ = nullptr;
    // « Rapprochement »
    QComboBox* statement_ = nullptr;
    ui::GridView *bankGrid_ = nullptr, *bookGrid_ = nullptr;
    QLabel* selection_ = nullptr;
    // « État de rapprochement »
    QComboBox* reportAccount_ = nullptr;
    ui::DateField* reportDate_ = nullptr;
    ui::GridView* report_ = nullptr;
    QLabel* verdict_ = nullptr;
    // « Profils d'import »
    ui::GridView* profiles_ = nullptr;
    ui::GridView* profilePreview_ = nullptr;
    QLineEdit *profileName_ = nullptr, *skipLines_ = nullptr, *dateColumn_ = nullptr,
              *labelColumns_ = nullptr, *amountColumn_ = nullptr, *debitColumn_ = nullptr,
              *creditColumn_ = nullptr, *referenceColumn_ = nullptr, *dayWindow_ = nullptr,
              *sample_ = nullptr;
    QComboBox *separator_ = nullptr, *charset_ = nullptr, *dateFormat_ = nullptr, *decimal_ = nullptr,
              *thousands_ = nullptr;
    QCheckBox* balanceLines_ = nullptr;
    // « Règles »
    ui::GridView* rules_ = nullptr;
    QComboBox* ruleAccount_ = nullptr;
    QLineEdit *ruleText_ = nullptr, *ruleCounterpart_ = nullptr, *ruleJournal_ = nullptr;
    std::int64_t editedRule_ = 0;
};

// Builds the window on `tab` (0 to 4), runs its loop and returns when it is closed.
void openBankWindow(ui::AppContext& context, int tab);

} // namespace bank
