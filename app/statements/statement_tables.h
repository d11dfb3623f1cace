#pragma once
// The computed statements and schedules as data: captions, row colours, prefix rules, subtotals, value
// columns.
#include "statements/engine.h"

namespace statements {

const Statement& balanceSheetAssets();
const Statement& balanceSheetLiabilities();
const Statement& incomeStatement();
const Statement& cashFlowStatement();
const Statement& equityChangesStatement();
const Statement& fixedAssetEvolution();
const Statement& depreciationSchedule();
const Statement& fixedAssetImpairments();
const Statement& provisionsSchedule();
const Statement& currentAssetImpairments();
const Statement& globalIncomeStatement();

// The balance sheet's tables and rows, which the schedules that detail it share.
namespace sheet {
enum Table { Gross, Deducted, Liability };

// Rows of the assets.
enum AssetRow {
    kGoodwill = 1,
    kIntangible = 2,
    kLand = 4,
    kBuildings = 5,
    kOtherTangible = 6,
    kConcession = 7,
    kInProgress = 8,
    kEquityAccounted = 10,
    kParticipations = 11,
    kOtherSecurities = 12,
    kLoans = 13,
    kDeferredTaxAssets = 14,
    kNonCurrentTotal = 15,
    kStocks = 17,
    kCustomers = 19,
    kOtherDebtors = 20,
    kTaxAssets = 21,
    kOtherCurrentAssets = 22,
    kInvestments = 24,
    kCash = 25,
    kCurrentTotal = 26,
    kAssetsTotal = 27,
};

// Rows of the liabilities.
enum LiabilityRow {
    kCapital = 1,
    kUncalledCapital = 2,
    kPremiumsReserves = 3,
    kRevaluation = 4,
    kEquityDifference = 5,
    kNetResult = 6,
    kRetainedEarnings = 7,
    kEquityTotal = 10,
    kBorrowings = 12,
    kDeferredTaxes = 13,
    kOtherNonCurrentDebts = 14,
    kProvisions = 15,
    kSuppliers = 18,
    kTaxes = 19,
    kOtherDebts = 20,
    kBankOverdrafts = 21,
    kCurrentLiabilitiesTotal = 22,
    kLiabilitiesTotal = 23,
};

} // namespace sheet

// Both sides of the balance sheet in one table: every sub-account by the first rule that holds.
const std::vector<Rule>& balanceSheetRules();

} // namespace statements
