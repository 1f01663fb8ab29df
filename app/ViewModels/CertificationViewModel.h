#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Models/CertificationModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/WeakSelf.h"
#include "platform/core/Published.h"

// The personal certification by identity card: uploads the photos of the card's front and back
// one after the other, then sends the application, and reads where the certification stands.
// It reports only through its published values, each change announced on objectWillChange first
// and always in a main-queue turn of its own after a reply. Replies that come once it is gone are
// dropped, and a submission under way sends nothing more.
class CertificationViewModel {
public:
    using CertificationStatus = ::CertificationStatus;

    static constexpr const char* submittedMessage = "认证申请已提交，等待审核";

    CertificationViewModel();
    CertificationViewModel(const CertificationViewModel&) = delete;
    CertificationViewModel& operator=(const CertificationViewModel&) = delete;

    core::ObservableObjectPublisher objectWillChange;
    core::Published<bool> isLoading{false, &objectWillChange};
    core::Published<CertificationStatus> certificationStatus{CertificationStatus::notVerified, &objectWillChange};
    core::Published<std::optional<std::string>> errorMessage{std::nullopt, &objectWillChange};
    core::Published<std::optional<std::string>> successMessage{std::nullopt, &objectWillChange};

    // Nothing is checked or trimmed; a photo not given is skipped and its key left out, and so are
    // an empty phone or e-mail. Each call is a submission of its own.
    void submitCertification(std::string realName, std::string idNumber, std::optional<std::string> frontImage,
                             std::optional<std::string> backImage, std::optional<std::string> phone,
                             std::optional<std::string> email);
    // A failure changes nothing and says nothing; a reply to a request sent before the last
    // successful application is dropped, as it tells of a moment before it. `answered`, when given,
    // gets the outcome once the status is stored. A later fetch drops the reply of one still out:
    // neither the status nor `answered` hears of it.
    void fetchStatus(std::function<void(Result<void>)> answered = nullptr);
    // Whether the status is known: read from the back end, or an application accepted. Until then
    // certificationStatus holds its starting value, which says nothing about the user.
    bool hasStatus() const { return statusKnown_; }

private:
    struct Submission;
    // One step of a submission: the next photo still to go up, else the application.
    void uploadImagesAndSubmit(Submission submission);
    void endSubmission(const std::optional<std::string>& error);

    // Counts successful applications: a status request remembers the count it was sent under.
    unsigned applicationsAccepted_ = 0;
    bool statusKnown_ = false;
    LoadTicket statusLoad_;
    WeakSelf<CertificationViewModel> self_{this};
};
