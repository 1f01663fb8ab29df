#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

// Feedback submissions and their types, and the reply to a file upload.

// What a feedback submission sends: the chosen type, the text, attached image addresses and a way
// to reach the user.
struct FeedbackRequest {
    std::string type;
    std::string content;
    std::optional<std::vector<std::string>> images;
    std::optional<std::string> contact;
};

Decoded<FeedbackRequest> readFeedbackRequest(JsonObjectReader& r);
void writeFeedbackRequest(JsonObjectWriter& w, const FeedbackRequest& request);

// One kind of feedback the user can pick; shown in the order of the reply, not by `sortOrder`.
struct FeedbackTypeItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    int64_t sortOrder = 0;
};

Decoded<FeedbackTypeItem> readFeedbackTypeItem(JsonObjectReader& r);
void writeFeedbackTypeItem(JsonObjectWriter& w, const FeedbackTypeItem& type);

// The reply to one uploaded file; `url` is where the stored file can be fetched.
struct UploadResultItem {
    std::string url;
    std::optional<std::string> fileName;
    std::optional<int64_t> fileSize;
    std::optional<std::string> mimeType;
};

Decoded<UploadResultItem> readUploadResultItem(JsonObjectReader& r);
void writeUploadResultItem(JsonObjectWriter& w, const UploadResultItem& result);
