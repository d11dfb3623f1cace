#pragma once
// The seven computed statements as data: captions, row colours, prefix rules, subtotals, value columns.
#include "statements/engine.h"

namespace statements {

const Statement& balanceSheetAssets();
const Statement& balanceSheetLiabilities();
const Statement& incomeStatement();
const Statement& cashFlowStatement();
const Statement& equityChangesStatement();
const Statement& fixedAssetEvolution();
const Statement& depreciationSchedule();

} // namespace statements
