#include "entries/totals.h"

#include "store/amounts.h"

namespace entries {

std::string display(const std::string& centimes) {
    return store::groupThousands(store::centimesToAmount(centimes));
}

} // namespace entries
