#pragma once
// A statement printed as its grid shows it: letterhead, title, its date and the company's NIF, a grey band of
// column headings, the captions and amounts of every row, coloured rows as grey bands, the ruling
// of the table and the closing bar. A caption or a heading longer than its column goes on further
// lines, never cut.
#include "statements/statement_layout.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include "print/letterhead.h"
#include "print/print_page.h"

#include <string>
#include <vector>

namespace statements {

struct StatementPrint {
    std::string title;
    std::string dossier;
    std::string exercise;
    std::vector<ColumnTitle> columns; // the grid's, widths in screen pixels
    std::vector<bool> amounts;        // columns drawn from the right
    const ui::GridRows& rows;
    std::string asOf = {};  // the statement's date (dd/mm/yyyy); empty for the end of the exercise
    double rowHeight = 0.5; // cm: a long table set closer keeps to one page
};

// The print of tab `tab` showing `rows`: its title and columns, its amount columns drawn from the right.
// The window's « Imprimer » and the exporter both print through it, so their pages are the same.
StatementPrint tabPrint(int tab, const std::string& dossier, const std::string& exercise,
                        const ui::GridRows& rows, const std::string& asOf);

// "Exercice clos le 31/12/<exercise>" for the end of the exercise, otherwise "Arrêté au <asOf>".
std::string statementDateLine(const std::string& exercise, const std::string& asOf);

// The statement's pages drawn into `job` from the top of its current page, the closing bar last, the job
// left open: a document of several statements draws them one after the other, each from a new page.
void drawStatement(printing::PrintJob& job, const StatementPrint& print);

// "Il n'y a rien à imprimer ! " when nothing is shown yet; otherwise the printer dialog and the job.
void printStatement(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                    const StatementPrint& print);

// Page geometry of the statements, in centimetres.
inline constexpr double kPrintLeft = 1.0;
inline constexpr double kPrintRight = 20.0;
inline constexpr double kPrintBandTop = 5.8;
inline constexpr double kPrintRowHeight = 0.5;
inline constexpr double kPrintLastRowTop = 26.8; // a row below this starts a new page

// Column boundaries in centimetres: the grid's widths spread over the width of the page.
std::vector<double> printBoundaries(const std::vector<ColumnTitle>& columns);

} // namespace statements
