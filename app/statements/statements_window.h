#pragma once
// The statements window: fifteen statement tabs and " FERMER ".
#include "statements/engine.h"
#include "statements/statement_layout.h"
#include "ui/app_context.h"
#include "ui/module_window.h"

#include <array>

class QProgressBar;

namespace ui {
class DateField;
class GridView;
} // namespace ui

namespace statements {

class StatementsWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit StatementsWindow(ui::AppContext& context, QWidget* parent = nullptr);

    ui::GridView* grid(int tab) const { return grids_.at(std::size_t(tab)); }
    // "Afficher" of a tab: runs its display action.
    void display(int tab);
    // "Enregistrer" of a typed schedule: saves what its grid holds; false when nothing was saved.
    bool save(int tab);
    // "Imprimer" of a tab.
    void print(int tab);
    // The same print with other boxes: "Exporter en PDF…" answers the printer choice with a file.
    void printWith(int tab, ui::Dialogs& dialogs);

  protected:
    // A typed schedule changed since it was shown asks « Enregistrer les modifications ? » before it is
    // left by any way: another tab, « Afficher » again, the window closed.
    bool mayLeaveTab(int tab) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void buildTab(int tab, const TabLayout& layout);
    // Every typed schedule may be left (each changed one asked); false when one is kept.
    bool mayLeaveAll();
    Period periodOfTab(int tab) const;
    // The rows of a computation in the tab's grid, typed in place when the tab takes it, and its warning.
    void showView(int tab, StatementView view);

    Workspace workspace_;
    std::array<ui::GridView*, kStatementTabs> grids_{};
    std::array<QProgressBar*, kStatementTabs> progress_{};
    // Each tab's date fields: the period's first and last day (no first day on the balance sheet).
    std::array<std::pair<ui::DateField*, ui::DateField*>, kStatementTabs> dates_{};
    // Each typed schedule's grid as it was last shown or saved, to tell what was typed since.
    std::array<ui::GridRows, kStatementTabs> shownRows_{};
    // Whether the user typed in the grid since: only typing is a change, not what the window does to
    // the grid (proposals shown, the grid emptied by a display that was refused).
    std::array<bool, kStatementTabs> typedSinceShown_{};
    // The date each grid was computed at: its print says that date, whatever the field shows since.
    std::array<std::string, kStatementTabs> shownAt_{};
};

// Builds the window on `tab` (0 to 14), runs its loop and returns when it is closed.
void openStatementsWindow(ui::AppContext& context, int tab);

} // namespace statements
