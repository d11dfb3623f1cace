-- Entry lines. folio, datenum, ligne and the amounts (centimes) are integers; datefolio is dd/mm/yyyy text.
create table fimp (
    folio integer, datefolio text, datenum integer, jl text, piece text, ligne integer,
    numcpte text, libop text, debit integer, credit integer
);
-- Covering index: per-account sums over a period never touch the table.
create index fimp_account on fimp (numcpte, datenum, debit, credit);
-- Covering index for the journal checks and the centralised journal (journal, account, period).
create index fimp_journal on fimp (jl, numcpte, datenum, debit, credit);
create index fimp_folio on fimp (folio);
-- Folio order, covering: the cash flow reads every line folio by folio without touching the table.
create index fimp_folio_lines on fimp (folio, datenum, numcpte, debit, credit);
create index fimp_datenum on fimp (datenum);
-- Covering index in the general ledger's order: its lines are read in sequence, never looked up one by
-- one in the table (a random page read per line).
create index fimp_ledger on fimp (numcpte, folio, datefolio, jl, ligne, datenum, piece, libop, debit, credit);
-- The consultation's order, the period checked in the index: a year is read in order without a sort.
create index fimp_consultation on fimp (folio, jl, piece, credit, datenum);
