#pragma once
// The liasse fiscale's tables as data: each table's key, caption, title and columns, and the rows of
// those computed by the statement engine (prefix rules, subtotals), which the tests read too. The rows
// are the SCF accounts the tables name, with the titles of the shipped chart.
#include "statements/engine.h"
#include "statements/statement_layout.h"

#include <string>
#include <vector>

namespace declarations {

enum class LiasseKey {
    Stocks,           // 1 mouvements des stocks
    StoredOutput,     // 2 fluctuation de la production stockée
    Charges,          // 3 charges de personnel, impôts et taxes, autres services
    OtherOperating,   // 4 autres charges et produits opérationnels
    Depreciation,     // 5 amortissements et pertes de valeur
    Acquisitions,     // 6 immobilisations créées ou acquises
    Disposals,        // 7 immobilisations cédées
    Provisions,       // 8 provisions et pertes de valeur
    ReceivableLosses, // 8/1 pertes de valeur sur créances
    ShareLosses,      // 8/2 pertes de valeur sur actions et parts sociales
    FiscalResult,     // 9 détermination du résultat fiscal et IBS
    Allocation,       // 10 affectation du résultat N - 1
    Subsidiaries,     // 11 filiales et participations
    Fees,             // 12 commissions, courtages, redevances, honoraires …
    ProfessionalTax,  // 13 TAP
};
inline constexpr int kLiasseTables = 15;

struct LiasseTab {
    LiasseKey key;
    std::string number;  // "1" … "13", "8/1": as the form names it
    std::string name;    // in file and export names: "1" … "13", "8-1"
    std::string caption; // on the window's tab
    std::string title;   // above the grid and at the head of its page
    std::vector<statements::ColumnTitle> columns;
    std::vector<int> amountColumns; // drawn from the right, numbers in a spreadsheet
};

// In the order of the window's tabs and of the printed liasse.
const std::vector<LiasseTab>& liasseTabs();
const LiasseTab& liasseTab(LiasseKey key);
int tabIndex(LiasseKey key);

// The tables the statement engine computes, one per key (nullptr for the others). Their tables hold, in
// their order, the figures of the value columns of year N; a column marked previousYear reads year N - 1.
const statements::Statement* liasseStatement(LiasseKey key);

// Row numbers the computation and its checks name.
namespace rows {
// Table 1: rows 0 to 7 are the accounts 30 to 37.
inline constexpr int kStocksTotal = 8;
// Table 2: 33, 34, 35, their total, and the production stockée of the accounts 72.
inline constexpr int kStoredTotal = 3;
inline constexpr int kStoredAccount72 = 4;
// Table 3.
inline constexpr int kStaffTotal = 7;
inline constexpr int kTaxesTotal = 13;
inline constexpr int kServicesTotal = 23;
// Table 4.
inline constexpr int kOtherChargesTotal = 9;
inline constexpr int kOtherProductsTotal = 19;
// Table 5: families 0 to 8, the total.
inline constexpr int kDepreciationTotal = 9;
// Table 8.
inline constexpr int kProvisionsRisks = 1;
inline constexpr int kProvisionsCurrent = 2;
inline constexpr int kLossesFixed = 4;
inline constexpr int kLossesStocks = 5;
inline constexpr int kLossesThirdParties = 6;
inline constexpr int kLossesFinancial = 7;
inline constexpr int kProvisionsTotal = 8;
} // namespace rows

// Table 6's families: the prefixes of the evolution of fixed assets' rows 0 to 13 (the financial assets
// are not acquired to be depreciated), and table 5's (depreciation and impairment accounts).
struct Family {
    std::string caption;
    statements::Condition accounts;
};
const std::vector<Family>& acquisitionFamilies();

// The charges table 12 lists per beneficiary: sous-traitance, personnel extérieur, commissions, courtages
// et honoraires, redevances.
const std::vector<std::string>& feeAccountPrefixes();
// The accounts of an asset disposal: the assets credited (classes 20 to 22), their depreciation and
// impairment (28, 29), the gain and the loss.
inline constexpr const char* kGainPrefix = "752";
inline constexpr const char* kLossPrefix = "652";

} // namespace declarations
