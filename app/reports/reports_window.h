#pragma once
// The reports window: the auxiliary and centralised journals, the general ledger and the two trial
// balances, one tab each, with their selection fields, "Afficher", "Imprimer", grid and totals.
#include "reports/ledger_ops.h"
#include "reports/third_party_reports.h"
#include "ui/app_context.h"
#include "ui/module_window.h"

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DateField;
class GridView;
} // namespace ui

namespace reports {

// Opens the window on `tab` (0 auxiliary journal, 1 centralised journal, 2 general ledger, 3 trial
// balance, 4 trial balance by class, 5 aged balance, 6 statement of account, 7 lettrage report) and
// returns when it is closed.
void openReportsWindow(ui::AppContext& context, int tab);

// A debit and a credit figure side by side.
struct FigureLabels {
    QLabel* debit = nullptr;
    QLabel* credit = nullptr;
};

struct JournalTab {
    QWidget* page = nullptr;
    QLineEdit* code = nullptr;
    QComboBox* codes = nullptr;
    QLabel* title = nullptr;
    QCheckBox* allJournals = nullptr; // auxiliary journal only
    ui::DateField* start = nullptr;
    ui::DateField* end = nullptr;
    QPushButton* show = nullptr;
    QPushButton* print = nullptr;
    ui::GridView* grid = nullptr;
    FigureLabels total;
    FigureLabels balance;
};

// What the ledger and the two trial balances share: a period, the buttons, the bar, the grid and
// the four frames of figures under it (the class balance has no account range).
struct AccountTab {
    QWidget* page = nullptr;
    QComboBox* firstAccount = nullptr;
    QComboBox* lastAccount = nullptr;
    ui::DateField* start = nullptr;
    ui::DateField* end = nullptr;
    QPushButton* print = nullptr;
    QPushButton* show = nullptr;
    QProgressBar* progress = nullptr;
    ui::GridView* grid = nullptr;
    FigureLabels opening, period, cumulated, closing;
};

struct LedgerTab : AccountTab {
    QCheckBox* movedOnly = nullptr;
    // What the grid shows, for its print to read the same lines.
    std::optional<reports::LedgerRequest> shown;
};

// The trial balance and the trial balance by class.
struct BalanceTab : AccountTab {
    ui::GridView* header = nullptr; // the group captions over the grid
};

// The reports of clients and suppliers: a choice (clients or suppliers, or an account), a date or a
// period, the grid of the report as its print shows it.
struct ThirdPartyTab {
    enum Kind { Aged, Statement, Lettering } kind = Aged;
    QWidget* page = nullptr;
    QComboBox* who = nullptr;       // aged balance: « Clients » or « Fournisseurs »
    QComboBox* account = nullptr;   // the others: the account, completed from the lettrable ones
    ui::DateField* start = nullptr; // statement only
    ui::DateField* end = nullptr;
    QPushButton* show = nullptr;
    QPushButton* print = nullptr;
    QLabel* heading = nullptr; // the account, its identity and the period of what is shown
    ui::GridView* grid = nullptr;
    std::vector<ui::GridColumn> columns = {};
    ThirdPartyReport shown = {}; // what the grid holds, with its title and heading for the print
};

class ReportsWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit ReportsWindow(ui::AppContext& context, QWidget* parent = nullptr);

    JournalTab auxiliary;
    JournalTab centralised;
    LedgerTab ledger;
    BalanceTab balance;
    BalanceTab classBalance;
    ThirdPartyTab aged{ThirdPartyTab::Aged};
    ThirdPartyTab statement{ThirdPartyTab::Statement};
    ThirdPartyTab lettering{ThirdPartyTab::Lettering};

    void fillJournalCombos();
    void fillAccountCombos();
    // The title of the journal whose code is in the tab's code field; kept when there is none.
    void showJournalTitle(JournalTab& tab);

    void showAuxiliaryJournal();
    void printAuxiliaryJournal();
    void showCentralisedJournal();
    void printCentralisedJournal();
    // The same prints with other boxes: "Exporter en PDF…" answers the printer choice with a file.
    void printAuxiliaryJournalWith(ui::Dialogs& dialogs);
    void printCentralisedJournalWith(ui::Dialogs& dialogs);
    void showGeneralLedger();
    // Balances brought forward, then the print.
    void printGeneralLedger();
    void showTrialBalance();
    void printTrialBalance();
    void showClassBalance();
    void printClassBalance();
    void printGeneralLedgerWith(ui::Dialogs& dialogs);
    void printTrialBalanceWith(ui::Dialogs& dialogs);
    void printClassBalanceWith(ui::Dialogs& dialogs);

    void showThirdPartyReport(ThirdPartyTab& tab);
    void printThirdPartyReport(ThirdPartyTab& tab);
    void printThirdPartyReportWith(const ThirdPartyTab& tab, ui::Dialogs& dialogs);

  private:
    void buildThirdPartyTab(ThirdPartyTab& tab);
    void buildAuxiliaryTab();
    void buildCentralisedTab();
    void buildLedgerTab();
    void buildBalanceTab();
    void buildClassBalanceTab();
    void connectJournalTab(JournalTab& tab);
    // Return in the fields of a tab displays it.
    void routeReturn();
    // Puts the group captions of a balance over its four pairs of amount columns (from `firstAmount`).
    static void alignGroupCaptions(BalanceTab& tab, int firstAmount);
    // « <report> <exercise> »: what a print to a file is proposed as.
    std::string printName(const std::string& report) const;
    // The tab's period fields, in the open exercise.
    Period periodOf(const JournalTab& tab) const;
    // The grid's context menu: CSV with the total labels as rows, PDF through the tab's print.
    void enableJournalExport(JournalTab& tab, const std::string& fileName,
                             std::function<void(ui::Dialogs&)> print);
};

} // namespace reports
