/*
 * Carries feedback submissions, feedback kinds and upload replies between JSON objects and plain
 * structs, one read and write pair for each. A reader fills a local struct key by key and hands it
 * to finish(), which makes the Decoded result; the calls before it are not checked here, so
 * finish() has to come last. Its writer uses the same keys: what is required on reading is always
 * written, and what is optional is written only when it holds a value.
 */
#include "Models/FeedbackModels.h"

#include <utility>

Decoded<FeedbackRequest> readFeedbackRequest(JsonObjectReader& r) {
    FeedbackRequest request;
    r.required("type", request.type);
    r.required("content", request.content);
    r.optional("images", request.images);
    r.optional("contact", request.contact);
    return r.finish(std::move(request));
}

void writeFeedbackRequest(JsonObjectWriter& w, const FeedbackRequest& request) {
    w.always("type", request.type);
    w.always("content", request.content);
    // An images list that is set but empty still counts as a value, unlike one that was never set,
    // so callers with no attachments should leave the optional unset.
    w.whenPresent("images", request.images);
    w.whenPresent("contact", request.contact);
}

Decoded<FeedbackTypeItem> readFeedbackTypeItem(JsonObjectReader& r) {
    FeedbackTypeItem type;
    r.required("id", type.id);
    r.required("name", type.name);
    r.optional("description", type.description);
    r.required("sort_order", type.sortOrder);
    return r.finish(std::move(type));
}

void writeFeedbackTypeItem(JsonObjectWriter& w, const FeedbackTypeItem& type) {
    w.always("id", type.id);
    w.always("name", type.name);
    w.whenPresent("description", type.description);
    w.always("sort_order", type.sortOrder);
}

Decoded<UploadResultItem> readUploadResultItem(JsonObjectReader& r) {
    UploadResultItem result;
    r.required("url", result.url);
    r.optional("file_name", result.fileName);
    r.optional("file_size", result.fileSize);
    r.optional("mime_type", result.mimeType);
    return r.finish(std::move(result));
}

void writeUploadResultItem(JsonObjectWriter& w, const UploadResultItem& result) {
    w.always("url", result.url);
    w.whenPresent("file_name", result.fileName);
    w.whenPresent("file_size", result.fileSize);
    w.whenPresent("mime_type", result.mimeType);
}
