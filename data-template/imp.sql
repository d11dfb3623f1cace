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
-- Lettrage: lines of one account matched together under a code (AA, AB … per account and exercise; a
-- partial match keeps partiel = 1). Folio 0 names an opening item of fouverture by its number, ligne 0
-- the account's opening balance as one amount. Kept beside the lines: lettering never changes them.
create table if not exists flettrage (
    folio integer, ligne integer, numcpte text, code text, partiel integer, datelettrage text,
    primary key (folio, ligne, numcpte)
);
create index if not exists flettrage_code on flettrage (numcpte, code);
-- Due dates (dd/mm/yyyy) of lines of lettrable accounts, beside the lines.
create table if not exists fecheance (folio integer, ligne integer, echeance text, primary key (folio, ligne));
-- Detailed opening items: what an account carried line by line from the previous year (each line still
-- open at its end), with its origin: year, folio and line, or folio 0 and line 0 for an opening balance
-- carried as one amount. Numbers are never given twice; code is the partial lettrage code it kept.
create table if not exists fouverture (
    numero integer primary key autoincrement, numcpte text, exerciceorigine integer, folioorigine integer,
    ligneorigine integer, datefolio text, datenum integer, jl text, piece text, libop text, echeance text,
    debit integer, credit integer, code text
);
create index if not exists fouverture_compte on fouverture (numcpte);
