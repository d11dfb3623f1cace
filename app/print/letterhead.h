#pragma once
// What heads every printed page: a decoration picture (no text in it) and, over it, the company's
// identity as the tools window keeps it: its name, activity, address and telephone, and its
// identifiers on one line.
#include "store/company.h"

#include <QImage>

namespace ui {
struct AppContext;
}

namespace printing {

struct Letterhead {
    // A picture alone heads pages with the decoration and no identity.
    Letterhead(QImage picture = {}, store::CompanyIdentity company = {})
        : picture(std::move(picture)), company(std::move(company)) {}
    QImage picture;
    store::CompanyIdentity company;
};

// The letterhead of the open exercise: the program's decoration and the identity read now, so that a
// change made in the tools window shows on the next print.
Letterhead letterheadOf(ui::AppContext& context);

// The identifiers line: "RC : … NIF : … NIS : … Art. imp. : …", each only when given.
std::string identifiersLine(const store::CompanyIdentity& company);
// The address line: the address, then "Tél : …" when given.
std::string addressLine(const store::CompanyIdentity& company);

} // namespace printing
