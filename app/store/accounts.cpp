/*
 * Checks that a sub-account number is exactly six ASCII digits, and words the warning for a stored
 * number that fails that check.
 */
#include "store/accounts.h"

namespace store {

bool isSubAccountNumber(std::string_view text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string nonConformingSubAccountText(const std::string& number) {
    return "Sous-compte « " + number +
           " » : le numéro n'a pas six chiffres ; aucune écriture ne peut plus y être passée.";
}

} // namespace store
