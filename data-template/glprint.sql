-- General-ledger lines prepared for display and printing (scratch table), laid out like fimp.
create table fglprint (
    folio integer, Datefolio text, DateNum integer, Jl text, Piece text, Ligne integer,
    NumCpte text, LibOp text, debit integer, credit integer
);
create index fglprint_account on fglprint (NumCpte, Jl, folio);
