/*
 * Builds one tab for either the suppliers' or the clients' list and keeps what it shows. The
 * constructor lays out the title, the period field (suppliers only), the status line, the grid and
 * two buttons, and wires them to display() and print(). display() recomputes the list, fills the
 * grid and the status line, and records the period line in shown_. print() and the grid's export
 * both go through printWith(), which prints the grid's current rows under shown_, so a list must
 * have been displayed first to print anything but an empty page.
 */
#include "declarations/list_tab.h"

#include "declarations/client_list_ops.h"
#include "declarations/declaration_period.h"
#include "declarations/list_print.h"
#include "declarations/supplier_list_ops.h"
#include "print/grid_page.h"
#include "print/letterhead.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace declarations {

namespace {

// Colour of the status line's text.
const ui::Rgb kStatusText{59, 63, 196};

} // namespace

ListTab::ListTab(ui::ModuleWindow& window, QWidget* page, ListKind kind)
    : QObject(page), window_(window), kind_(kind) {
    ui::AppContext& context = window.context();
    // The kind chooses the title, the object names, the columns, the export file name and whether
    // a period field exists.
    const bool suppliers = kind == ListKind::Suppliers;
    ui::makeLabel(page, ui::qs(title()), {20, 15, 600, 30}, &context.fonts[21],
                  suppliers ? "suppliersTitle" : "clientsTitle");
    // Clients have no period field, so their status line starts at the left edge; the suppliers'
    // status moves to 450 to clear the field.
    int statusLeft = 20;
    if (suppliers) {
        ui::makeLabel(page, "MOIS (mm/aaaa) OU TRIMESTRE (T1/aaaa à T4/aaaa) :", {20, 55, 330, 20}, nullptr,
                      "supplierPeriodCaption");
        period_ = ui::makeLineEdit(page, "supplierPeriod", {350, 55, 80, 20});
        // The field starts filled with the month proposed for the session's exercise.
        period_->setText(ui::qs(proposedMonth(context.session.exercise)));
        statusLeft = 450;
    }
    status_ = ui::makeLabel(page, "", {statusLeft, 55, 800, 20}, nullptr,
                            suppliers ? "suppliersStatus" : "clientsStatus");
    ui::setTextColour(status_, kStatusText);

    grid_ = new ui::GridView(page);
    grid_->setObjectName(suppliers ? "suppliersGrid" : "clientsGrid");
    grid_->setGeometry(10, 85, 1245, 430);
    grid_->setFont(context.fonts[8]);
    // Each row is the font's height plus 6 pixels of padding.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    std::vector<ui::GridColumn> columns;
    for (const G50Column& c : suppliers ? supplierListColumns() : clientListColumns())
        columns.push_back({ui::qs(c.title), c.width, c.amount ? 1 : 0, c.amount});
    grid_->setColumns(std::move(columns));
    grid_->setWordWrap(true);
    // Exports are named etat-fournisseurs or etat-clients-<exercise>; printing goes through
    // printWith, and the last callback hands over shown_, the period line of the list on screen,
    // or an empty string when none is.
    ui::enableExport(grid_, {&context.dialogs,
                             suppliers ? "etat-fournisseurs" : "etat-clients-" + context.session.exercise,
                             {},
                             [this](ui::Dialogs& dialogs) { printWith(dialogs); },
                             [this] { return shown_; }});

    QPushButton* print =
        ui::makeButton(page, "Imprimer", suppliers ? "printSuppliers" : "printClients", {10, 530, 100, 30});
    QPushButton* show = ui::makeButton(page, "Afficher", suppliers ? "displaySuppliers" : "displayClients",
                                       {1145, 530, 110, 30});
    connect(show, &QPushButton::clicked, this, [this] { display(); });
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    // Only the suppliers' tab has a field, so only it gets Return bound to « Afficher ».
    if (period_) ui::onReturn(period_, [show] { show->click(); });
}

std::string ListTab::title() const {
    return kind_ == ListKind::Suppliers ? supplierListTitle() : clientListTitle();
}

void ListTab::display() {
    // Everything is cleared first, so when the period is refused or no list comes back the tab is
    // left empty, with shown_ empty too.
    ui::AppContext& context = window_.context();
    grid_->clearSpans();
    grid_->clearRows();
    status_->clear();
    shown_.clear();
    ui::GridRows rows;
    if (kind_ == ListKind::Suppliers) {
        const auto view =
            showSupplierList(context.db, context.dialogs, context.session.exercise, ui::ss(period_->text()));
        if (!view) return;
        rows = view->rows;
        shown_ = periodText(view->list.period);
        // Counts the invoice lines whose supplier lacks a NIF or an RC; 12 lines with 3 of them
        // apart read "… — 12 ligne(s), dont 3 sans NIF ou sans RC".
        const std::size_t apart =
            std::count_if(view->list.invoices.begin(), view->list.invoices.end(),
                          [&](const auto& i) { return !view->list.identified(i.account); });
        status_->setText(ui::qs(shown_ + " — " + std::to_string(view->list.invoices.size()) + " ligne(s)" +
                                (apart ? ", dont " + std::to_string(apart) + " sans NIF ou sans RC" : "")));
    } else {
        const auto view = showClientList(context.db, context.session.exercise);
        if (!view) return;
        rows = view->rows;
        shown_ = clientListPeriodLine(view->list.year);
        status_->setText(ui::qs(shown_ + " — " + std::to_string(view->list.clients.size()) + " client(s)"));
    }
    grid_->setRows(rows);
    // A caption (a section, a total, a line of the reconciliation) takes the empty cells after it.
    const std::size_t caption = kind_ == ListKind::Suppliers ? kSupplierCaptionColumn : kClientCaptionColumn;
    // Numbered rows (column 0 filled) are invoices and keep their cells. A caption spans the empty
    // cells that follow it. Supplier caption at column 5 with amounts in 7 to 9: end stops at 7,
    // so the span covers columns 5 and 6; with no amounts it covers 5 to 9.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows.cell(r, 0).empty() || rows.cell(r, caption).empty()) continue;
        std::size_t end = caption + 1;
        while (end < grid_->gridModel()->columns().size() && rows.cell(r, end).empty())
            ++end;
        if (end > caption + 1) grid_->setSpan(int(r), int(caption), 1, int(end - caption));
    }
    // Heights are recomputed after the spans so that wrapped captions get their room.
    grid_->resizeRowsToContents();
}

void ListTab::print() {
    // The print job is named from the period field's current text for suppliers, from the exercise
    // for clients.
    ui::NamedPrintDialogs named(window_.context().dialogs,
                                kind_ == ListKind::Suppliers
                                    ? "État des fournisseurs " + ui::ss(period_->text())
                                    : "État clients " + window_.context().session.exercise);
    printWith(named);
}

void ListTab::printWith(ui::Dialogs& dialogs) {
    // The page carries the letterhead, this kind's columns, shown_ as the period and the rows now
    // in the grid.
    printing::printGridPage(
        dialogs, printing::letterheadOf(window_.context()),
        declarationPage(title(), shown_,
                        kind_ == ListKind::Suppliers ? supplierListColumns() : clientListColumns(),
                        grid_->rows()));
}

} // namespace declarations
