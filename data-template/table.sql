-- Journals, the general chart of accounts and the six-digit sub-accounts.
-- Account numbers are text so that 1, 10, 101 sort in chart order; balances are centimes.
create table fjl (codejl text, lib text);
create table fpcg (numcpte text, LibCpte text, SoldeouvD integer, SoldeOuvC integer);
create table fpcd (numcpte text, lib text, SoldeouvD integer, SoldeOuvC integer);
create index fjl_codejl on fjl (codejl);
create index fpcg_numcpte on fpcg (numcpte);
create index fpcd_numcpte on fpcd (numcpte);
