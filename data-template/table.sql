-- Journals, the general chart of accounts and the six-digit sub-accounts.
-- Account numbers are text so that 1, 10, 101 sort in chart order; balances are centimes.
create table fjl (codejl text, lib text);
create table fpcg (numcpte text, LibCpte text, SoldeouvD integer, SoldeOuvC integer);
create table fpcd (numcpte text, lib text, SoldeouvD integer, SoldeOuvC integer);
create index fjl_codejl on fjl (codejl);
create index fpcg_numcpte on fpcg (numcpte);
create index fpcd_numcpte on fpcd (numcpte);
-- The company's identity (one row), printed at the head of every page; filled at sign-in from
-- FparamUser and edited in the tools window.
create table fsociete (
    raisonsociale text, activite text, adresse text, telephone text,
    rc text, nif text, nis text, article text
);
-- Third parties (40x, 41x) and the sub-accounts flagged « Lettrable »: the flag, then the identity the
-- tax returns' lists need and the payment delay in days (due dates default to the date plus it).
create table if not exists ftiers (
    numcpte text primary key, lettrable integer, raisonsociale text, adresse text, nif text, nis text,
    rc text, article text, telephone text, email text, delai integer
);
-- The rules of the monthly declarations (revenue accounts to boxes, VAT accounts, withholdings, stamp
-- duty, boxes due on collection), one row per nature and key; none means the defaults of the chart.
create table if not exists fdeclaration (
    nature text, cle text, valeur text, valeur2 text, taux integer, choix integer,
    primary key (nature, cle)
);
