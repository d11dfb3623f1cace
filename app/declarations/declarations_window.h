#pragma once
// The declarations window: « G50 » (a month computed from the books, its typed boxes, its filing and the
// folios it proposes), « État des fournisseurs », « État clients », « Paramètres » (the company's rules of
// the declarations) and « FERMER ».
#include "declarations/g50_ops.h"
#include "declarations/list_tab.h"
#include "declarations/settings_form.h"
#include "ui/app_context.h"
#include "ui/module_window.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace ui {
class GridView;
}

namespace declarations {

inline constexpr int kG50Tab = 0;
inline constexpr int kSuppliersTab = 1;
inline constexpr int kClientsTab = 2;
inline constexpr int kSettingsTab = 3;

class DeclarationsWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit DeclarationsWindow(ui::AppContext& context, QWidget* parent = nullptr);

    // « Afficher » of the G50 tab: the month of the field computed and shown.
    void display();
    // « Enregistrer » of the typed boxes; « Valider la déclaration »; the two proposed folios.
    void saveTyped();
    void file();
    void transferCollected();
    void liquidate();
    void print();
    void printWith(ui::Dialogs& dialogs);
    // The settings tab: shown from the year's tables, saved, or set back to the defaults (not saved).
    void showSettings();
    void saveSettings();
    void defaultSettings();

    ui::GridView* g50Grid() const { return grid_; }
    ListTab* suppliers() const { return suppliers_; }
    ListTab* clients() const { return clients_; }

  protected:
    // Typed boxes changed since the month was shown ask « Enregistrer les modifications ? » before they
    // are left by any way: « Afficher » again, another tab, the window closed.
    bool mayLeaveTab(int tab) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool mayLeaveTyping();
    void buildG50(QWidget* page);
    void buildSettings(QWidget* page);
    SettingsForm settingsOfFields() const;
    void fillSettings(const SettingsForm& form);

    QLineEdit* month_ = nullptr;
    QLabel* status_ = nullptr;
    ui::GridView* grid_ = nullptr;
    std::optional<G50View> shown_;
    bool typed_ = false; // a typed box was typed in the grid since the month was shown
    ui::GridView* revenue_ = nullptr;
    ui::GridView* vat_ = nullptr;
    ui::GridView* boxes_ = nullptr;
    QLineEdit* withholding_ = nullptr;
    QLineEdit* stamp_ = nullptr;
    ListTab* suppliers_ = nullptr;
    ListTab* clients_ = nullptr;
};

// Builds the window on `tab`, runs its loop and returns when it is closed.
void openDeclarationsWindow(ui::AppContext& context, int tab);

} // namespace declarations
