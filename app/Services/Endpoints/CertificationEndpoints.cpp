/*
 * Sends the certification application just as the caller built it, with no field checked or added,
 * and reads back where it stands through readCertificationStatusResponse.
 */
#include "Services/Endpoints/CertificationEndpoints.h"

#include <utility>

namespace NetworkService {

void applyCertification(Params application, Completion<bool> completion) {
    requestSimple(Certification::apply, "POST", std::move(application), std::move(completion));
}

void getCertificationStatus(Completion<CertificationStatusResponse> completion) {
    request<CertificationStatusResponse>(Certification::status, "GET", std::nullopt, readCertificationStatusResponse,
                                         std::move(completion));
}

} // namespace NetworkService
