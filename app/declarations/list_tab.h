#pragma once
// A tab of the declarations window that shows a list of third parties: « État des fournisseurs » (a
// month or a quarter typed in its field) or « État clients » (the exercise). « Afficher » computes it,
// « Imprimer » prints it on A4 under the letterhead; its grid exports to CSV, Excel and PDF.
#include "ui/module_window.h"

#include <QObject>

#include <string>

class QLabel;
class QLineEdit;

namespace ui {
class GridView;
}

namespace declarations {

enum class ListKind { Suppliers, Clients };

class ListTab : public QObject {
  public:
    ListTab(ui::ModuleWindow& window, QWidget* page, ListKind kind);

    void display();
    void print();
    void printWith(ui::Dialogs& dialogs);

    ui::GridView* grid() const { return grid_; }
    QLineEdit* periodField() const { return period_; }

  private:
    std::string title() const;

    ui::ModuleWindow& window_;
    ListKind kind_;
    QLineEdit* period_ = nullptr; // the suppliers' month or quarter
    QLabel* status_ = nullptr;
    ui::GridView* grid_ = nullptr;
    std::string shown_; // the period line of the list shown; empty when none is
};

} // namespace declarations
