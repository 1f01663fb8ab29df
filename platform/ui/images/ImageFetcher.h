#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/URL.h"
#include "platform/ui/images/Image.h"

namespace core {
class BoundedWorkQueue;
class URLSession;
class URLSessionDataTask;
} // namespace core

namespace ui {

// Pictures by URL for avatars, covers and banners: a plain GET on a URL session (http and https
// only; no credentials, no bearer token, no API headers; http(s) redirects are followed as the
// session follows them for pictures), bodies up to URLSession::imageMaxBytes, decoded off the main
// queue on the global pool with at most `maxConcurrentDecodes` pictures at a time (each within the
// decoder's limits and the process's budget of decoded pixels), at the size the view shows them
// when it is given, and handed over on the main queue. No cache.
//
//     ImageFetcher::shared().fetch(url, [weak = weak_from_this()](std::shared_ptr<Image> image) {
//         if (auto self = weak.lock(); self && image) self->avatarView->setImage(image);
//     });
class ImageFetcher {
public:
    // Called once on the main queue: the picture, or null when the URL is not http(s), the fetch
    // failed (transport error, non-2xx status, too large) or the bytes are no picture we decode.
    using Completion = std::function<void(std::shared_ptr<Image>)>;

    // One fetch in progress. cancel() stops the download or skips the decode; after it, the
    // completion is not called.
    class Fetch {
    public:
        void cancel();
        bool isCancelled() const { return cancelled_.load(); }

    private:
        friend class ImageFetcher;
        std::atomic<bool> cancelled_{false};
        std::weak_ptr<core::URLSessionDataTask> task_;
    };

    static constexpr int defaultConcurrentDecodes = 2;

    // Fetches through the process-wide URL session.
    static ImageFetcher& shared();

    explicit ImageFetcher(core::URLSession& session, int maxConcurrentDecodes = defaultConcurrentDecodes);
    ~ImageFetcher();
    ImageFetcher(const ImageFetcher&) = delete;
    ImageFetcher& operator=(const ImageFetcher&) = delete;

    std::shared_ptr<Fetch> fetch(const core::URL& url, Completion completion);
    // A URL text that does not parse gives null on the main queue, as a refused scheme does.
    std::shared_ptr<Fetch> fetch(std::string_view url, Completion completion);
    // Decoded no larger than needed to cover `pixels`, the device pixels the picture is shown on
    // (its view's size times the screen's scale); its size in points stays the picture's own.
    std::shared_ptr<Fetch> fetch(const core::URL& url, core::Size pixels, Completion completion);
    std::shared_ptr<Fetch> fetch(std::string_view url, core::Size pixels, Completion completion);

private:
    core::URLSession& session_;
    std::shared_ptr<core::BoundedWorkQueue> decodes_;
};

} // namespace ui
