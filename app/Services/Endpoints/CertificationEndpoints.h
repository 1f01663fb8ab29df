#pragma once

#include "Models/CertificationModels.h"
#include "Services/NetworkService.h"

// The personal certification by identity card: the application (its photos go up first through
// the uploads) and where it stands.
namespace NetworkService {

namespace Certification {
inline constexpr const char* apply = "/certification/apply";
inline constexpr const char* status = "/certification/status";
} // namespace Certification

// `application` is the body as it goes out (cert_type, real_name, id_card_number and the optional
// id_card_front, id_card_back, contact_phone, contact_email); only success is read back.
void applyCertification(Params application, Completion<bool> completion);
// Bare or in the envelope.
void getCertificationStatus(Completion<CertificationStatusResponse> completion);

} // namespace NetworkService
