-- Trial-balance rows (scratch table refilled by each run).
create table fbal (
    numcpte text, lib text, AsD integer, AsC integer, Mvtd integer, MvtC integer,
    CumD integer, CumC integer, SoldeD integer, SoldeC integer
);
