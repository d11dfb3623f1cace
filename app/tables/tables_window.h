#pragma once
// The tables window: journals, the general chart of accounts and the sub-accounts on one tab panel.
#include "tables/tables_ops.h"
#include "ui/module_window.h"

#include <string>
#include <vector>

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
    // The third party's identity and the « Lettrable » flag of the sub-account tab.
    struct PartyFields {
        QCheckBox* lettrable = nullptr;
        QLineEdit *name = nullptr, *address = nullptr, *nif = nullptr, *nis = nullptr, *rc = nullptr,
                  *article = nullptr, *phone = nullptr, *email = nullptr, *delay = nullptr;
        std::vector<QWidget*> captions;
        std::vector<QLineEdit*> fields() const;
        store::ThirdParty read(const std::string& account) const;
        void show(const store::ThirdParty& party) const;
    };
    // A bank account's bank, agency and RIB, in the identity's place.
    struct BankFields {
        QLineEdit *bank = nullptr, *agency = nullptr, *rib = nullptr;
        std::vector<QWidget*> captions;
        std::vector<QLineEdit*> fields() const;
        store::BankDetails read() const;
        void show(const store::BankDetails& details) const;
    };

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
    void buildPartyFields(QWidget* page);
    void buildBankFields(QWidget* page);
    // What the frame under the sub-account offers for the number typed: a bank account's details, or
    // the identity for 40x/41x only (those are lettrable without the flag), the flag for the others.
    // Nothing opens in a window that may not write.
    void followSubAccountNumber(const std::string& number);
    // The frame filled with what is kept for the number.
    void showSubAccountDetails(const std::string& number);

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
    PartyFields party_;
    BankFields bank_;
    bool writable_ = true;
    QCheckBox* sortByTitle_ = nullptr;
    QLabel* nonConformingLegend_ = nullptr;
};

// Opens the window on `tab` and returns when it is closed.
void openTablesWindow(ui::AppContext& context, int tab);

} // namespace tables
