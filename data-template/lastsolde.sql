-- Balances brought forward to the start of a general-ledger period (scratch table).
create table flastsolde (numcpte text, lib text, soldeD integer, soldeC integer);
