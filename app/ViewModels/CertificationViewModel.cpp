/*
 * Sends a certification step by step: photos that still lack an address go up one at a time, then
 * the application follows with the addresses received. The Submission travels from step to step
 * inside the reply handlers, so submissions share no input, only the published values. Every reply
 * is handled in a main-queue turn of its own. Accepted applications are counted, which keeps an
 * older status reply from overwriting the pending state.
 */
#include "ViewModels/CertificationViewModel.h"

#include <utility>

#include "Services/Endpoints/CertificationEndpoints.h"
#include "Services/Network/Uploads.h"
#include "platform/core/DispatchQueue.h"

// What one submission carries between its steps. submitCertification fills it by position, so the
// order of the fields must match there; the two addresses come last and start empty.
struct CertificationViewModel::Submission {
    std::string realName;
    std::string idNumber;
    std::optional<std::string> frontImage;
    std::optional<std::string> backImage;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    // The photos already up in this submission.
    std::optional<std::string> frontUrl;
    std::optional<std::string> backUrl;
};

namespace {

constexpr const char* photoType = "certification";

// Treats a text that is present but empty like a missing one, for the photo addresses as well as
// the contact fields.
bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }

// A reply handler that hands the reply on to `handler` in a main-queue turn of its own.
template <class Reply, class Handler>
Completion<Reply> inTurnOfItsOwn(Handler handler) {
    return [handler = std::move(handler)](Result<Reply> result) mutable {
        // Queued even if the reply already arrives on the main queue, so the handler never runs
        // inside the call that delivered it. A handler wrapped by self_ therefore checks in this
        // later turn whether the view model still exists.
        core::DispatchQueue::main().async([handler, result = std::move(result)]() mutable { handler(result); });
    };
}

} // namespace

CertificationViewModel::CertificationViewModel() = default;

void CertificationViewModel::submitCertification(std::string realName, std::string idNumber,
                                                 std::optional<std::string> frontImage,
                                                 std::optional<std::string> backImage, std::optional<std::string> phone,
                                                 std::optional<std::string> email) {
    isLoading = true;
    errorMessage = std::nullopt;
    successMessage = std::nullopt;
    uploadImagesAndSubmit(Submission{std::move(realName), std::move(idNumber), std::move(frontImage),
                                     std::move(backImage), std::move(phone), std::move(email), std::nullopt,
                                     std::nullopt});
}

void CertificationViewModel::uploadImagesAndSubmit(Submission submission) {
    // A photo is due while it is given and has no address yet. With both given the steps are
    // front, back, application; with only the back they are back, application; with none the
    // application goes out at once.
    const bool front = submission.frontImage && !submission.frontUrl;
    if (front || (submission.backImage && !submission.backUrl)) {
        // Copied out before the call below, which moves the submission into the handler. The order
        // in which arguments are evaluated is not fixed, so reading the photo there could find it
        // already moved from.
        std::string photo = front ? *submission.frontImage : *submission.backImage;
        NetworkService::uploadImage(
            std::move(photo), photoType,
            inTurnOfItsOwn<UploadResultItem>(
                self_.wrap([submission = std::move(submission), front](CertificationViewModel& self,
                                                                       const Result<UploadResultItem>& result) mutable {
                    if (!result) {
                        self.endSubmission(result.error().errorDescription());
                        return;
                    }
                    (front ? submission.frontUrl : submission.backUrl) = result->url;
                    // Runs the same step again with the new address stored, which selects the next
                    // photo or the application.
                    self.uploadImagesAndSubmit(std::move(submission));
                })));
        return;
    }

    Params application{
        {"cert_type", "personal"},
        {"real_name", submission.realName},
        {"id_card_number", submission.idNumber},
    };
    // Points into `submission`, which lives until this call ends; the values are read before the
    // application is handed over.
    const std::pair<const char*, const std::optional<std::string>*> optionalKeys[] = {
        {"id_card_front", &submission.frontUrl},
        {"id_card_back", &submission.backUrl},
        {"contact_phone", &submission.phone},
        {"contact_email", &submission.email},
    };
    for (const auto& [key, value] : optionalKeys)
        if (filled(*value)) application.emplace_back(key, **value);

    NetworkService::applyCertification(
        std::move(application),
        inTurnOfItsOwn<bool>(self_.wrap([](CertificationViewModel& self, const Result<bool>& result) {
            if (!result) {
                self.endSubmission(result.error().errorDescription());
                return;
            }
            // Whatever yes or no the reply carries, the application is in.
            ++self.applicationsAccepted_;
            // Acceptance settles the status without a fetch.
            self.statusKnown_ = true;
            self.isLoading = false;
            self.certificationStatus = CertificationStatus::pending;
            self.successMessage = std::string(submittedMessage);
        })));
}

// Ends a failed submission. Addresses received so far go with it, so a new submitCertification
// uploads its photos from the start.
void CertificationViewModel::endSubmission(const std::optional<std::string>& error) {
    isLoading = false;
    errorMessage = error;
}

void CertificationViewModel::fetchStatus(std::function<void(Result<void>)> answered) {
    NetworkService::getCertificationStatus(inTurnOfItsOwn<CertificationStatusResponse>(self_.wrap(
        statusLoad_.begin([sentAfter = applicationsAccepted_, answered = std::move(answered)](
                              CertificationViewModel& self, const Result<CertificationStatusResponse>& result) {
            if (!result) {
                if (answered) answered(std::unexpected(result.error()));
                return;
            }
            // A request sent at count 0 whose reply comes after an application was accepted meets
            // count 1: the status stays pending, yet `answered` still hears of success.
            if (sentAfter == self.applicationsAccepted_) {
                self.statusKnown_ = true;
                self.certificationStatus = result->resolvedStatus();
            }
            if (answered) answered({});
        }))));
}
