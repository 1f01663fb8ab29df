/*
 * Decodes feedback and upload JSON from raw text and compares encoded requests with expected
 * objects. Required members must be present with the right kind; optional ones may be missing or
 * null, and a request writes them only when they hold a value.
 */
#include <gtest/gtest.h>

#include "Models/FeedbackModels.h"
#include "RecordReading.h"

using namespace recordreading;
using nlohmann::json;

namespace {

TEST(FeedbackModelsTest, AnUploadReplyNeedsItsAddress) {
    auto upload =
        readRecord<UploadResultItem>(R"({"url":"https://cdn.x.cn/a.png","file_size":2048})", readUploadResultItem);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->fileSize, 2048);
    // One check covers both fields: it fails if either the file name or the MIME type was filled
    // without being in the reply.
    EXPECT_FALSE(upload->fileName || upload->mimeType);
    // Null does not satisfy the required URL, and an optional size still has to be a number when
    // it is given.
    expectReadOutcomes<UploadResultItem>(readUploadResultItem, {
                                                                   {R"({"url":null})", false},
                                                                   {R"({"file_name":"a.png"})", false},
                                                                   {R"({"url":"u","file_size":"2048"})", false},
                                                               });
}

// A null description reads as absent, but a missing sort order fails the record and does not
// become 0.
TEST(FeedbackModelsTest, FeedbackTypesNeedTheirSortOrder) {
    auto type = readRecord<FeedbackTypeItem>(R"({"id":1,"name":"功能建议","description":null,"sort_order":3})",
                                             readFeedbackTypeItem);
    ASSERT_TRUE(type);
    EXPECT_FALSE(type->description);
    EXPECT_FALSE(readRecord<FeedbackTypeItem>(R"({"id":1,"name":"功能建议"})", readFeedbackTypeItem));
}

TEST(FeedbackModelsTest, ARequestWritesImagesAndContactOnlyWhenGiven) {
    EXPECT_EQ(writtenRecord(FeedbackRequest{"bug", "闪退", std::nullopt, std::nullopt}, writeFeedbackRequest),
              json({{"type", "bug"}, {"content", "闪退"}}));
    // An empty image list is not the same as no list: std::nullopt leaves the key out, while an
    // empty vector is written as [].
    EXPECT_EQ(writtenRecord(FeedbackRequest{"bug", "闪退", std::vector<std::string>{}, "138"}, writeFeedbackRequest),
              json({{"type", "bug"}, {"content", "闪退"}, {"images", json::array()}, {"contact", "138"}}));
    EXPECT_FALSE(readRecord<FeedbackRequest>(R"({"type":"bug","content":"c","images":"a.png"})", readFeedbackRequest));
}

} // namespace
