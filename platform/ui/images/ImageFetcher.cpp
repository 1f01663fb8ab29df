/*
 * Downloads a picture, decodes it on a queue of limited width and hands the result to the main
 * queue. The overloads all lead to the one taking a parsed URL and a pixel size. The returned
 * handle is shared with the pending work, which checks it before decoding and again just before
 * the completion, so cancelling takes effect at whichever stage comes next.
 */
#include "platform/ui/images/ImageFetcher.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/core/BoundedWorkQueue.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/URLSession.h"

namespace ui {

void ImageFetcher::Fetch::cancel() {
    // Set before the task is told to stop, so a callback that this sets off already sees the
    // cancellation.
    cancelled_ = true;
    // The handle does not keep the task alive; once the task is gone, the flag alone does the
    // work.
    if (auto task = task_.lock()) task->cancel();
}

ImageFetcher& ImageFetcher::shared() {
    static ImageFetcher* fetcher = new ImageFetcher(core::URLSession::shared()); // lives as long as the session
    return *fetcher;
}

ImageFetcher::ImageFetcher(core::URLSession& session, int maxConcurrentDecodes)
    : session_(session), decodes_(core::BoundedWorkQueue::make(maxConcurrentDecodes)) {}

ImageFetcher::~ImageFetcher() = default;

std::shared_ptr<ImageFetcher::Fetch> ImageFetcher::fetch(std::string_view url, Completion completion) {
    return fetch(url, core::Size{}, std::move(completion));
}

std::shared_ptr<ImageFetcher::Fetch> ImageFetcher::fetch(std::string_view url, core::Size pixels, Completion completion) {
    if (auto parsed = core::URL::parse(url)) return fetch(*parsed, pixels, std::move(completion));
    auto fetch = std::make_shared<Fetch>();
    // Even this immediate failure goes through the queue, so the caller holds the handle before
    // the completion can run.
    core::DispatchQueue::main().async([fetch, completion = std::move(completion)] {
        if (!fetch->isCancelled()) completion(nullptr);
    });
    return fetch;
}

std::shared_ptr<ImageFetcher::Fetch> ImageFetcher::fetch(const core::URL& url, Completion completion) {
    return fetch(url, core::Size{}, std::move(completion));
}

std::shared_ptr<ImageFetcher::Fetch> ImageFetcher::fetch(const core::URL& url, core::Size pixels, Completion completion) {
    auto fetch = std::make_shared<Fetch>();
    auto deliver = [fetch, completion = std::move(completion)](std::shared_ptr<Image> image) {
        core::DispatchQueue::main().async([fetch, completion, image = std::move(image)] {
            // Checked on the main queue itself, so a cancel() made there while the picture was
            // waiting still holds back the completion.
            if (!fetch->isCancelled()) completion(image);
        });
    };
    if ((url.scheme() != "http" && url.scheme() != "https") || url.host().empty()) {
        deliver(nullptr);
        return fetch;
    }
    // The callback captures the handle and the decode queue but not `this`, so it needs neither
    // the fetcher nor the caller's handle to stay alive.
    fetch->task_ = session_.fetchImageData(
        url, [fetch, deliver, pixels, decodes = decodes_](std::optional<std::string> data, std::optional<core::URLError>) {
            if (fetch->isCancelled()) return;
            if (!data) return deliver(nullptr);
            decodes->async([fetch, deliver, pixels, data = std::move(*data)] {
                // Asked again because the job may have waited behind other decodes; a cancelled
                // one costs no decoding.
                if (fetch->isCancelled()) return;
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
                deliver(Image::fromData(std::span(bytes, data.size()), 1, pixels));
            });
        });
    return fetch;
}

} // namespace ui
