#pragma once

#include <cstdint>
#include <memory>

#include "Models/ReportContentType.h"

namespace ui {
class ViewController;
}

struct Post;

// Community: posts, their comments and topics, the post composer, collections and reports.
namespace Screens {

std::shared_ptr<ui::ViewController> makeCommentDetail(int64_t postId);
// Post detail for a post known only by its id; the screen loads the post itself.
std::shared_ptr<ui::ViewController> makePostDetail(int64_t postId);
// Post detail for a post already in hand.
std::shared_ptr<ui::ViewController> makePostDetail(const Post& post);
// The signed-in user's collected posts, users and games.
std::shared_ptr<ui::ViewController> makeCollections();
// The report form for one piece of content (a user, a post...), known by its id.
std::shared_ptr<ui::ViewController> makeReportContent(ReportContentType contentType, int64_t contentId);

// The post composer.
std::shared_ptr<ui::ViewController> makePostEditor();
std::shared_ptr<ui::ViewController> makeTopicDetail(int64_t topicId);

} // namespace Screens
