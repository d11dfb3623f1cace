#pragma once
// « Déclarations › Liasse fiscale »: one tab per table of the liasse and " FERMER ". « Afficher » computes
// the whole liasse once and fills every tab; a tab that takes typed figures has « Enregistrer »; the
// liasse prints table by table or whole, is marked filed, and tableau 9 books the IBS.
#include "declarations/liasse_ops.h"
#include "ui/app_context.h"
#include "ui/module_window.h"

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {
class GridView;
} // namespace ui

namespace declarations {

class LiasseWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit LiasseWindow(ui::AppContext& context, QWidget* parent = nullptr);

    ui::GridView* grid(int tab) const { return grids_.at(std::size_t(tab)); }
    const std::optional<Liasse>& liasse() const { return liasse_; }
    // « Afficher »: the whole liasse, every tab filled.
    void display();
    // « Enregistrer » of a tab; false when nothing was saved.
    bool save(int tab);
    // « Liasse déposée ».
    void markFiled();
    // « Écriture de l'IBS ».
    void bookIbs();
    void print(int tab);
    void printWith(int tab, ui::Dialogs& dialogs);
    void printAll();

  protected:
    bool mayLeaveTab(int tab) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void buildTab(int tab);
    bool mayLeaveAll();
    // Every tab from the liasse computed (or from nothing: empty grids).
    void show(std::optional<Liasse> liasse);

    std::optional<Liasse> liasse_;
    std::vector<ui::GridView*> grids_;
    std::vector<QProgressBar*> progress_;
    std::vector<QLabel*> states_;
    std::vector<QPushButton*> saves_, files_;
    QPushButton* ibs_ = nullptr;
    std::vector<bool> typedSinceShown_;
};

// Builds the window, runs its loop and returns when it is closed.
void openLiasseWindow(ui::AppContext& context, int tab);

} // namespace declarations
