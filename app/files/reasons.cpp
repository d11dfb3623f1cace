/*
 * Turns an error code into the French reason shown to the user: a code whose portable condition is
 * known gets a short fixed text, and any other code falls back to its own number and system
 * message.
 */
#include "files/system.h"

#include <cerrno>

namespace files::detail {

std::string genericReasonText(const std::error_code& ec) {
    const std::error_condition condition = ec.default_error_condition();
    if (condition.category() == std::generic_category()) {
#ifdef EDQUOT
        if (condition.value() == EDQUOT) return "Disque plein"; // the user's share of it
#endif
        switch (std::errc(condition.value())) {
        case std::errc::no_space_on_device:
        case std::errc::file_too_large:
            return "Disque plein";
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::read_only_file_system:
            return "Accès refusé";
        case std::errc::device_or_resource_busy:
        case std::errc::text_file_busy:
            return kBusyReason;
        case std::errc::no_such_file_or_directory:
        case std::errc::not_a_directory:
            return "Fichier ou dossier introuvable";
        case std::errc::is_a_directory:
            return "C'est un dossier";
        case std::errc::file_exists:
            return "Le fichier existe déjà";
        case std::errc::io_error:
            return "Erreur de lecture ou d'écriture sur le disque";
        case std::errc::filename_too_long:
            return "Nom de fichier trop long";
        default:
            break;
        }
    }
    // The fallback uses the original code's number and message, not the condition's: a code of
    // another category that maps to no generic condition, say value 5, reads « Erreur du système
    // n° 5 (…) » with that category's words.
    return "Erreur du système n° " + std::to_string(ec.value()) + " (" + ec.message() + ")";
}

} // namespace files::detail
