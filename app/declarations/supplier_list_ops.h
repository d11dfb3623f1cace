#pragma once
// The état des fournisseurs of a month or a quarter: each supplier invoice of the period (the lines of a
// folio under one piece, crediting a 40x account) with its supplier's identity, its amount before tax
// (the charge and fixed-asset lines), its deductible VAT and its total, under « Achats et services » or
// « Investissements »; the invoices of suppliers without NIF or RC apart, in red (their VAT may not be
// deducted); the VAT reconciled with the G50's E3B92 and E3B93 over the period, the VAT deducted without
// a supplier's invoice (cash purchases, VAT paid at customs) on a line of its own.
#include "declarations/declaration_period.h"
#include "declarations/g50_ops.h"
#include "declarations/g50_rules.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace declarations {

// One invoice, or its share on fixed assets or on the rest when it holds both.
struct SupplierInvoice {
    std::string date, piece, account;
    std::int64_t datenum = 0, folio = 0;
    bool fixedAssets = false; // « Investissements », else « Achats et services »
    long long net = 0, vat = 0, total = 0;
    bool operator==(const SupplierInvoice&) const = default;
};

// The VAT of one kind (goods and services, or fixed assets) over the period.
struct DeductedVat {
    long long identified = 0;   // on invoices of suppliers with NIF and RC
    long long unidentified = 0; // on invoices of suppliers without them
    long long deducted = 0;     // the G50's box: the period's debits of the deductible accounts
    long long withoutInvoice() const { return deducted - identified - unidentified; }
};

struct SupplierList {
    DeclarationPeriod period;
    std::vector<SupplierInvoice> invoices; // by date, folio and piece
    std::map<std::string, Party> suppliers;
    DeductedVat goods, assets; // E3B92, E3B93

    // A supplier with both its NIF and its RC.
    bool identified(const std::string& account) const;
};

// The list of the period from the books, the VAT accounts as the settings say.
SupplierList computeSupplierList(store::Db& db, const G50Settings& settings, const DeclarationPeriod& period);

// « N° », « Date », « N° facture », « NIF », « RC », « Raison sociale », « Adresse », « Montant HT »,
// « TVA », « Montant TTC »: the columns of the administration's model.
const std::vector<G50Column>& supplierListColumns();
// The sections' captions and totals are in the « Raison sociale » column.
inline constexpr std::size_t kSupplierCaptionColumn = 5;
ui::GridRows supplierListRows(const SupplierList& list);
std::string supplierListTitle();

// « Afficher »: the period checked (« Période incorrecte ! ») and the list computed.
struct SupplierListView {
    SupplierList list;
    ui::GridRows rows;
};
std::optional<SupplierListView> showSupplierList(store::Db& db, ui::Dialogs& dialogs,
                                                 const std::string& exercise, const std::string& period);

} // namespace declarations
