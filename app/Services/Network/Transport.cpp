/*
 * Wraps the shared URL session's callback in one TransportAnswer per send, turning a standing
 * redirect into an error first; hopping to the main queue is a separate step that callers take
 * themselves.
 */
#include "Services/Network/Transport.h"

#include "Services/NetworkService.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/HTTPRedirect.h"
#include "platform/core/URLSession.h"
#include "platform/core/URLSessionDataTask.h"

void Transport::send(const core::URLRequest& request, std::function<void(TransportAnswer)> onAnswer) {
    // The cap is set on a copy, as the caller's request is const and may be kept for a resend.
    core::URLRequest bounded = request;
    bounded.maxResponseBytes = NetworkService::maxReplyBytes;
    auto task = core::URLSession::shared().dataTask(
        std::move(bounded),
        [onAnswer = std::move(onAnswer)](std::optional<std::string> data, std::optional<core::HTTPURLResponse> response,
                                         std::optional<core::URLError> error) {
            // The road follows redirects within the origin; one still standing was refused.
            if (response && core::HTTPRedirect::isRedirect(response->statusCode) &&
                response->headers.value("Location")) {
                const std::optional<core::URL> target = core::URL::parse(*response->headers.value("Location"));
                error = core::URLError::make(
                    core::URLError::Code::redirectRefused, false,
                    "to " + (target ? core::HTTPRedirect::origin(*target) : std::string("an unusable address")));
                // With body and response gone the answer holds only the error, so a 302 with a
                // Location is never read as a status; one without it passes through unchanged.
                data.reset();
                response.reset();
            }
            onAnswer(TransportAnswer{std::move(data), std::move(response), std::move(error)});
        });
    task->resume();
}

// Returns without waiting for `deliver`, which must therefore own or keep alive whatever it uses.
void Transport::toMain(std::function<void()> deliver) { core::DispatchQueue::main().async(std::move(deliver)); }
