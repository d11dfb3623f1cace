-- Company parameters and the access code; one row, written at first start.
create table FparamUser (
    username text, ad text, tel text, rc text, mf text, art text, nis text,
    bank text, numcpte text, mp text
);
