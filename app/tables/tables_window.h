#pragma once
// The tables window: journals, the general chart of accounts and the sub-accounts on one tab panel.
#include "tables/tables_ops.h"
#include "ui/module_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ui {
class GridView;
}

namespace tables {

class TablesWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    // Builds every control, fills the three grids and shows `tab` (0 journals, 1 chart, 2 sub-accounts).
    TablesWindow(ui::AppContext& context, int tab, QWidget* parent = nullptr);

  private:
    struct Form {
        QLineEdit* key = nullptr;
        QLineEdit* title = nullptr;
        QLineEdit* debit = nullptr;
        QLineEdit* credit = nullptr;
        ui::GridView* grid = nullptr;
        AccountForm read() const;
        void clear() const;
    };

    QWidget* buildJournalTab();
    QWidget* buildAccountTab(bool subAccounts);
    void routeReturn();
    void connectGrid(const Form& form, int columns);

    void onSaveJournal();
    void onDeleteJournal();
    void onSaveGeneralAccount();
    void onDeleteGeneralAccount();
    void onLookUpSubAccount();
    void onSaveSubAccount();
    void onDeleteSubAccount();
    void reloadSubAccounts();
    // The sub-account grid, with the legend of its red rows when it has any.
    void showSubAccounts(ui::GridRows rows);

    store::Db& db_;
    ui::Dialogs& dialogs_;
    Form journals_;
    Form accounts_;
    Form subAccounts_;
    QCheckBox* sortByTitle_ = nullptr;
    QLabel* nonConformingLegend_ = nullptr;
};

// Opens the window on `tab` and returns when it is closed.
void openTablesWindow(ui::AppContext& context, int tab);

} // namespace tables
