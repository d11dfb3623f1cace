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
    Letterhead(QImage picture = {}, store::CompanyIdentity company = {}, std::string fingerprint = {},
               std::string notice = {})
        : picture(std::move(picture)), company(std::move(company)), fingerprint(std::move(fingerprint)),
          notice(std::move(notice)) {}
    QImage picture;
    store::CompanyIdentity company;
    // The first 16 hexadecimal characters of the audit trail's last hash, which every page's foot
    // carries so that paper copies anchor the trail as it stood.
    std::string fingerprint;
    // What every page's foot says of the year's openings when they are provisional (empty otherwise).
    std::string notice;
};

// The letterhead of the open exercise: the program's decoration, the identity, the trail's fingerprint
// and the provisional openings' notice read now, so that a change made meanwhile shows on the next print.
Letterhead letterheadOf(ui::AppContext& context);

// The identifiers line: "RC : … NIF : … NIS : … Art. imp. : …", each only when given.
std::string identifiersLine(const store::CompanyIdentity& company);
// The address line: the address, then "Tél : …" when given.
std::string addressLine(const store::CompanyIdentity& company);

} // namespace printing
