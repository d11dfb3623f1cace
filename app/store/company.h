#pragma once
// The company's identity, as its printed pages carry it. It belongs to the company file and year:
// one row of fsociete in the exercise's table.db, copied with the folder to the next year. A year
// made before the table existed gets it, filled from FparamUser (param.db), at sign-in.
#include "store/db.h"

#include <string>

namespace store {

struct CompanyIdentity {
    std::string name;     // raison sociale
    std::string activity; // activité
    std::string address;  // adresse
    std::string phone;    // téléphone
    std::string rc;       // registre du commerce
    std::string nif;      // numéro d'identification fiscale
    std::string nis;      // numéro d'identification statistique
    std::string article;  // article d'imposition
    bool operator==(const CompanyIdentity&) const = default;
};

// The identity of the open exercise (connection 0); when its table or row is missing, what FparamUser
// holds (connection 9, when open); otherwise empty. Reads only.
CompanyIdentity loadCompanyIdentity(Db& db);

// Creates fsociete in table.db when missing and, when it has no row, writes the identity
// loadCompanyIdentity gives. False when a statement failed (already reported).
bool ensureCompanyIdentity(Db& db);

// Replaces the row of fsociete with `identity` (the table is created when missing).
bool saveCompanyIdentity(Db& db, const CompanyIdentity& identity);

} // namespace store
