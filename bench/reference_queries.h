#pragma once
// The query shapes the reports, checks and statements are built from, measured on their own so that
// indexes and query shapes are chosen before the operations depend on them.
#include "bench_context.h"

namespace bench::reference {

// Four sums per sub-account (period and cumulated debits and credits), one statement each.
std::int64_t perAccountSums(Context& c);
// The same figures for every sub-account from one grouped statement.
std::int64_t groupedAccountSums(Context& c);
// Four range sums per class 1 to 8.
std::int64_t classRangeSums(Context& c);
// Debit and credit sums of every folio from one grouped statement.
std::int64_t groupedFolioBalances(Context& c);
// Three statements per folio number up to the highest one.
std::int64_t perFolioBalances(Context& c);
// Two sums per sub-account for one journal (the sales journal).
std::int64_t perAccountJournalSums(Context& c);
// Two sums per journal.
std::int64_t perJournalBalances(Context& c);
// Every line in account order, turned into grid rows and shown in a grid.
std::int64_t orderedScanIntoGrid(Context& c);
// Every line of the period copied into the ledger scratch table in one transaction, in the order of
// that table's index so that the index grows at its end.
std::int64_t refillLedgerScratch(Context& c);
// The aged balance's floor: the clients' lines of accounts never lettered, with their due dates, summed
// by account and by how long they are past their date at the year's end, in one grouped statement.
std::int64_t agedClientSums(Context& c);
// SQLite's own quick check of each of the year's files: the integrity check's floor.
std::int64_t quickCheck(Context& c);
// The exercise folder copied into the day's backup folder.
std::int64_t backupFolder(Context& c);

} // namespace bench::reference
