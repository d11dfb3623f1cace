// The cash-flow statement, direct method, from the folios that move cash: receipts positive,
// payments negative, and the cash at both ends positive when there is cash, so that A + B + C is the
// change in cash (with the exchange differences on cash held) whenever those folios balance. The VAT
// of a folio goes with its base (engine.cpp), so customers and suppliers read including tax.
// Then the reconciliation with the result: the result, the changes of the operating accounts and the
// part outside the cash folios of the investing and financing accounts end on the same (A), since
// both halves split the accounts alike into operating and the rest.
#include "statements/statement_tables.h"

namespace statements {

namespace {

enum Row {
    kCustomers = 1,
    kSuppliers = 2,
    kInterestPaid = 3,
    kIncomeTax = 4,
    kBeforeExtraordinary = 5,
    kExtraordinary = 6,
    kOperating = 7,
    kAssetsBought = 9,
    kAssetsSold = 10,
    kFinancialBought = 11,
    kFinancialSold = 12,
    kInterestReceived = 13,
    kDividendsReceived = 14,
    kInvesting = 15,
    kSharesIssued = 17,
    kDistributions = 18,
    kBorrowed = 19,
    kRepaid = 20,
    kGrants = 21,
    kFinancing = 22,
    kExchangeRates = 23,
    kChange = 24,
    kOpeningCash = 25,
    kClosingCash = 26,
    kCashChange = 27,
    kResult = 29,
    kDepreciationProvisions = 31,
    kDeferredTaxes = 32,
    kStocks = 33,
    kReceivables = 34,
    kPayables = 35,
    kDisposalGains = 36,
    kInvestmentIncome = 37,
    kCashExchange = 38,
    kOperatingReconciled = 39,
};

// The cash accounts: banks, cash in hand and the transfers between them.
Condition cash() {
    return prefix("51", "53", "54", "58");
}

// The accounts outside the operating activities, for both halves of the statement.
Condition fixedAssets() {
    return prefix("20", "21", "22", "23").except({"229"});
}
Condition financialAssets() {
    return prefix("26", "27", "50", "52");
}
Condition equityAndDebts() {
    return prefix("100", "101", "103", "104", "105", "106", "107", "108", "109", "11", "12", "16", "17",
                  "229", "455", "456", "457");
}

Target at(int row, Source source) {
    return {0, row, source};
}

} // namespace

const Statement& cashFlowStatement() {
    static const Statement s = [] {
        Statement st;
        st.captions = {
            " 1. Flux de trésorerie provenant des activités opérationnelles",
            " Encaissements reçus des clients",
            " Sommes versées aux fournisseurs et au personnel",
            " Intérêts et autres frais financiers payés",
            " Impôts sur les résultats payés",
            " Flux de trésorerie avant éléments extraordinaires",
            " Flux de trésorerie lié à des éléments extraordinaires (à préciser)",
            " Flux de trésorerie net provenant des activités opérationnelles (A)",
            " 2. Flux de trésorerie provenant des activités d'investissement",
            " Décaissements sur acquisition d'immobilisations corporelles ou incorporelles",
            " Encaissements sur cessions d'immobilisations corporelles ou incorporelles",
            " Décaissements sur acquisition d'immobilisations financières",
            " Encaissements sur cessions d'immobilisations financières",
            " Intérêts encaissés sur placements financiers",
            " Dividendes et quote-part de résultats reçus",
            " Flux de trésorerie net provenant des activités d'investissement (B)",
            " 3. Flux de trésorerie provenant des activités de financement",
            " Encaissements suite à l'émission d'actions",
            " Dividendes et autres distributions effectués",
            " Encaissements provenant d'emprunts",
            " Remboursements d'emprunts ou d'autres dettes assimilées",
            " Encaissements de subventions d'investissement",
            " Flux de trésorerie net provenant des activités de financement (C)",
            " Incidences des variations des taux de change sur liquidités et quasi-liquidités",
            " Variation de trésorerie de la période (A+B+C)",
            " Trésorerie et équivalents de trésorerie à l'ouverture de l'exercice",
            " Trésorerie et équivalents de trésorerie à la clôture de l'exercice",
            " Variation de trésorerie de la période",
            " Rapprochement avec le résultat comptable",
            " Résultat net de l'exercice",
            " Ajustements pour :",
            "    .Amortissements et provisions",
            "    .Variation des impôts différés",
            "    .Variation des stocks",
            "    .Variation des clients et autres créances",
            "    .Variation des fournisseurs et autres dettes",
            "    .Plus ou moins-values de cession, nettes d'impôts",
            "    .Intérêts et dividendes encaissés (investissement)",
            "    .Écarts de change sur la trésorerie",
            " Flux de trésorerie net provenant des activités opérationnelles (A)",
        };
        st.gridColumns = 4;
        st.colours = {
            {{0, kOperating, 8, kInvesting, 16, kFinancing, kChange, kCashChange, 28, kOperatingReconciled},
             ui::Rgb{211, 211, 211},
             ui::Rgb{0, 0, 128}}};
        st.blankRows = {0, 8, 16, 28, 30};
        // clang-format off
        // Every line of a folio that moves cash, other than the cash lines themselves, goes to the
        // first row that takes it with its own amount: a credit brought cash in, a debit took it out.
        // The engine has already put the VAT with its base and the exchange differences and discounts
        // with the settlement they sit with (engine.cpp): what is left of 666 and 766 is a difference on
        // cash held. docs/flux-de-tresorerie.md lists the rows.
        st.rules = join({
            {{cash(), {}}},
            rulesAdding({minus(Movement)}, {
                {prefix("666", "766"),                                                    kExchangeRates},
                // Accrued interest is interest, whichever account held it; grants related to assets,
                // their own row of the financing.
                {prefix("1688"),                                                          kInterestPaid},
                {prefix("131", "132", "4411"),                                            kGrants},
                // Investing
                {fixedAssets().debits(),                                                  kAssetsBought},
                {prefix("404", "405"),                                                    kAssetsBought},
                {fixedAssets().credits(),                                                 kAssetsSold},
                {prefix("28", "290", "291", "292", "293", "462", "652", "752"),           kAssetsSold},
                {financialAssets().debits(),                                              kFinancialBought},
                {prefix("464"),                                                           kFinancialBought},
                {financialAssets().credits(),                                             kFinancialSold},
                {prefix("29", "465", "667", "767"),                                       kFinancialSold},
                {prefix("761"),                                                           kDividendsReceived},
                {prefix("76"),                                                            kInterestReceived},
                // Financing: shares paid in, whether through 456 or not; partners' current accounts
                // are borrowing.
                {prefix("100", "101", "103", "104", "105", "107", "109", "456"),          kSharesIssued},
                {prefix("108").credits(),                                                 kSharesIssued},
                {prefix("108", "457", "11", "12", "106"),                                 kDistributions},
                {prefix("16", "17", "229", "455").credits(),                              kBorrowed},
                {prefix("16", "17", "229", "455").debits(),                               kRepaid},
                // Operating; VAT and the other taxes paid to the tax office go with the suppliers.
                {prefix("66"),                                                            kInterestPaid},
                {prefix("444", "69"),                                                     kIncomeTax},
                {prefix("67", "77"),                                                      kExtraordinary},
                {prefix("41", "7"),                                                       kCustomers},
                {prefix("3", "40", "42", "43", "44", "6"),                                kSuppliers},
                {prefix("13", "15", "18", "45", "46", "47", "48", "49", "59").credits(),  kCustomers},
                {prefix("13", "15", "18", "45", "46", "47", "48", "49", "59").debits(),   kSuppliers},
            }),
            fallbacks(rulesAdding({minus(Movement)}, {
                {anyAccount().credits(),                                                  kCustomers},
                {anyAccount().debits(),                                                   kSuppliers},
            })),
        });
        st.exclusive = true;
        st.byCashFolios = true;
        st.classification =
            Classification{anyAccount(), Movement, "Comptes classés par défaut dans les flux opérationnels : "};
        // Every whole account once, by the first rule that holds: the cash at both ends; then the
        // reconciliation. The result; the part of it that the investing flows hold (gains on
        // disposals, financial income received); the operating accounts by their change; the
        // investing and financing accounts by their lines outside the cash folios.
        st.wholeRules = {
            {cash(),                                   {at(kOpeningCash, OpeningNet), at(kClosingCash, ClosingBalance)}},
            {prefix("666", "766"),                     {at(kResult, minus(Movement)), at(kCashExchange, CashMovement)}},
            {prefix("652", "752", "667", "767"),       {at(kResult, minus(Movement)), at(kDisposalGains, CashMovement)}},
            {prefix("76"),                             {at(kResult, minus(Movement)), at(kInvestmentIncome, CashMovement)}},
            {prefix("6", "7"),                         {at(kResult, minus(Movement))}},
            {prefix("28"),                             {at(kDepreciationProvisions, OtherCredit), at(kDisposalGains, minus(OtherDebit))}},
            {prefix("29"),                             {at(kDepreciationProvisions, OtherCredit), at(kDepreciationProvisions, minus(OtherDebit))}},
            // A grant's transfer to the result is not cash, as a depreciation is not.
            {prefix("131", "132", "4411"),             {at(kDepreciationProvisions, OtherCredit), at(kDepreciationProvisions, minus(OtherDebit))}},
            {prefix("1688"),                           {at(kPayables, minus(Movement))}},
            {equityAndDebts(),                         {at(kPayables, OtherCredit), at(kPayables, minus(OtherDebit))}},
            {prefix("404", "405", "464"),              {at(kPayables, OtherCredit), at(kPayables, minus(OtherDebit))}},
            {fixedAssets(),                            {at(kDisposalGains, OtherCredit), at(kPayables, minus(OtherDebit))}},
            {financialAssets(),                        {at(kDisposalGains, OtherCredit), at(kPayables, minus(OtherDebit))}},
            {prefix("462", "465"),                     {at(kDisposalGains, OtherCredit), at(kDisposalGains, minus(OtherDebit))}},
            {prefix("15", "39", "49", "59", "481"),    {at(kDepreciationProvisions, minus(Movement))}},
            {prefix("133", "134"),                     {at(kDeferredTaxes, minus(Movement))}},
            {prefix("3"),                              {at(kStocks, minus(Movement))}},
            {prefix("409", "41", "4456", "486").except({"419"}),
                                                       {at(kReceivables, minus(Movement))}},
            {prefix("40", "419", "42", "43", "444", "445", "447", "487"),
                                                       {at(kPayables, minus(Movement))}},
            // Mixed accounts by the side of their balance.
            {anyAccount().debitBalance(),              {at(kReceivables, minus(Movement))}},
            {anyAccount(),                             {at(kPayables, minus(Movement))}},
        };
        st.subtotalTables = {0};
        st.subtotals = {
            {kBeforeExtraordinary, {kCustomers, kSuppliers, kInterestPaid, kIncomeTax}},
            {kOperating,           {kBeforeExtraordinary, kExtraordinary}},
            {kInvesting,           rows(kAssetsBought, kDividendsReceived)},
            {kFinancing,           rows(kSharesIssued, kGrants)},
            // The exchange differences on cash held explain the change in cash beside A, B and C.
            {kChange,              {kOperating, kInvesting, kFinancing, kExchangeRates}},
            {kCashChange,          {kClosingCash}, /* minus */ {kOpeningCash}},
            {kOperatingReconciled, {kResult, kDepreciationProvisions, kDeferredTaxes, kStocks, kReceivables,
                                    kPayables, kDisposalGains, kInvestmentIncome, kCashExchange}},
        };
        // clang-format on
        st.columns = {{2, {0}}, {3, {0}, {}, true}};
        st.previousNeedsMovements = true;
        // A trial balance taken over gives the cash at that year's closing, not its movements.
        st.previousFromBalances = {kClosingCash};
        return st;
    }();
    return s;
}

} // namespace statements
