-- Kept for the layout of the exercise folder; nothing reads or writes it.
create table fbil (numcpte text);
