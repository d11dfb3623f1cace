#pragma once
// The état clients (état 104) of the year: for each client (41x) its NIF, article d'imposition, RC, name,
// address, the turnover invoiced to it before tax and the VAT invoiced (collected on the invoice or
// waiting for its payment), from the sales of the year (the lines of a folio under one piece that hold a
// revenue account of the declarations' settings). Clients without a NIF are in red. Sales without a
// client account (cash sales) are apart, and the whole is reconciled with the year's G50s: their
// turnover (exempt and taxable) and their duties.
#include "declarations/declaration_period.h"
#include "declarations/g50_ops.h"
#include "declarations/g50_rules.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace declarations {

struct ClientSales {
    std::string account;
    long long net = 0, vat = 0;
    bool operator==(const ClientSales&) const = default;
};

struct ClientList {
    int year = 0;
    std::vector<ClientSales> clients; // by account, those with sales only
    std::map<std::string, Party> parties;
    long long cashNet = 0, cashVat = 0; // sales without a client account
    // The year's G50s from the books: their turnover (exempt and taxable) and their duties (A).
    long long declaredNet = 0, declaredVat = 0;

    long long clientsNet() const;
    long long clientsVat() const;
    bool hasNif(const std::string& account) const;
};

ClientList computeClientList(store::Db& db, const G50Settings& settings, int year);

// « N° », « NIF », « Article d'imposition », « RC », « Raison sociale », « Adresse », « Chiffre d'affaires
// HT », « TVA facturée »: the columns of the administration's model.
const std::vector<G50Column>& clientListColumns();
inline constexpr std::size_t kClientCaptionColumn = 4;
ui::GridRows clientListRows(const ClientList& list);
std::string clientListTitle();
std::string clientListPeriodLine(int year); // « Exercice 2026 »

struct ClientListView {
    ClientList list;
    ui::GridRows rows;
};
std::optional<ClientListView> showClientList(store::Db& db, const std::string& exercise);

} // namespace declarations
