-- Kept for the layout of the exercise folder; nothing reads or writes it.
create table fbil (numcpte text);
-- The figures of each closed year per sub-account, saved by the year-end closing: they are the N - 1
-- columns of the next year's statements (and the N columns of a year closed in place). Amounts are
-- centimes: the opening balance (one side), the year's debits and credits, and those of its lines
-- in folios that move cash.
create table if not exists fcloture (
    exercice integer, numcpte text, lib text, SoldeouvD integer, SoldeOuvC integer,
    TotalD integer, TotalC integer, TresoD integer, TresoC integer
);
create index if not exists fcloture_exercice on fcloture (exercice);
-- The annex schedules the accountant types (participations, maturities, shares, staff), one row per
-- cell and exercise: amounts in centimes, counts as whole numbers, texts as typed. Each save is a
-- record of the audit trail.
create table if not exists fannexe (
    exercice integer, tableau text, ligne integer, colonne integer, valeur text,
    primary key (exercice, tableau, ligne, colonne)
);
-- The liasse fiscale: the cells typed in its tables, one row per cell and exercise (amounts in centimes),
-- and, once it is filed, its tables as filed (tableau « depose-<n> ») and the day it was filed. Each save
-- and the filing are records of the audit trail.
create table if not exists fliasse (
    exercice integer, tableau text, ligne integer, colonne integer, valeur text,
    primary key (exercice, tableau, ligne, colonne)
);
create table if not exists fliasse_depot (exercice integer primary key, datedepot text);
-- The monthly declarations: the boxes typed for a month (nature S) and the figures of a filed month
-- (nature D, its day in the row DATE), amounts in centimes. Each save is a record of the audit trail.
create table if not exists fg50 (
    exercice integer, mois integer, nature text, code text, valeur text,
    primary key (exercice, mois, nature, code)
);
