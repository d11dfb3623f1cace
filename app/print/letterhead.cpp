#include "print/letterhead.h"

#include "store/trail.h"
#include "store/year_state.h"
#include "ui/app_context.h"

namespace printing {

namespace {

void append(std::string& line, const std::string& caption, const std::string& value) {
    if (value.empty()) return;
    if (!line.empty()) line += "    ";
    line += caption + value;
}

} // namespace

Letterhead letterheadOf(ui::AppContext& context) {
    return {context.pictures[ui::kLetterheadPicture], store::loadCompanyIdentity(context.db),
            store::trailHead(context.db).hash.substr(0, 16), store::provisionalOpeningsNotice(context.db)};
}

std::string identifiersLine(const store::CompanyIdentity& c) {
    std::string line;
    append(line, "RC : ", c.rc);
    append(line, "NIF : ", c.nif);
    append(line, "NIS : ", c.nis);
    append(line, "Art. imp. : ", c.article);
    return line;
}

std::string addressLine(const store::CompanyIdentity& c) {
    std::string line = c.address;
    if (!c.phone.empty()) line += (line.empty() ? "" : "  -  ") + std::string("Tél : ") + c.phone;
    return line;
}

} // namespace printing
