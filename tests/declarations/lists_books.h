#pragma once
// Purchases and sales of the last quarter of 2020 for the états des fournisseurs and clients, their
// figures worked out by hand:
//  1  15/09 goods from 401001 (NIF and RC)           100.00 + VAT 19.00
//  2  20/10 goods from 401001                          10.00 + VAT 1.90
//  3  05/11 goods from 401001                       1 000.00 + VAT 190.00
//  4  10/11 goods from 401002 (no NIF)                200.00 + VAT 38.00
//  5  12/11 equipment and goods from 404001         2 000.00 + VAT 380.00 and 100.00 + VAT 19.00
//  6  14/11 goods paid in cash (no supplier)           50.00 + VAT 9.50
//  7  30/11 401001 paid from the bank
//  8  06/11 a sale to 411001 at 19 %                1 000.00 + VAT 190.00
//  9  07/11 a sale to 411002 (no NIF) at 19 %         500.00 + VAT 95.00
// 10  08/11 a cash sale at 19 %                       100.00 + VAT 19.00
// 11  09/11 services to 411001, VAT due on collection 200.00 + VAT 38.00 pending, not paid
#include "store/db.h"

void writeListsBooks(store::Db& db);
