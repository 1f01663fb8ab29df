/*
 * Tests the topic screen: its header, its post list and its follow button, each fed by mock
 * replies. Opening the screen sends two reads, the topic record and its posts, and much of the
 * file is about what happens when one of them fails or lands before the other. Gates hold answers
 * back to fix that order, among the two reads and also between a read and a follow. The fixture
 * registers both replies, shows topic 7 and waits for the joint load, while tests that need the
 * in-between states show the screen themselves. The last test configures a post cell directly,
 * without a back end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Models/PostModels.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Topic/PostListCell.h"
#include "Views/Topic/TopicDetailViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
namespace feed = testsupport::feed;

constexpr const char* detailPath = "/topic/{id}";
constexpr const char* postsPath = "/topic/{id}/posts";
constexpr const char* followPath = "/topic/{id}/follow";
constexpr const char* unfollowPath = "/topic/{id}/unfollow";

// Without an argument the record has no hotPosts key at all. The description carries spaces and a
// line break around it on purpose, as the screen is expected to show it trimmed.
json topic(json hotPosts = nullptr) {
    json t = {{"id", 7},
              {"name", "王者荣耀"},
              {"description", "  峡谷上分\n"},
              {"post_count", 1234},
              {"follower_count", 56},
              {"is_following", false}};
    if (!hotPosts.is_null()) t["hotPosts"] = std::move(hotPosts);
    return t;
}

class TopicDetailTest : public testsupport::FeedScreenTest {
protected:
    // Both replies must be registered before the screen is shown, because it reads the topic and
    // its posts at once.
    void open(MockReply detail, MockReply posts) {
        backend().on("GET", detailPath, std::move(detail));
        backend().on("GET", postsPath, std::move(posts));
        show(std::make_shared<TopicDetailViewController>(7));
        waitUntilLoaded();
    }
    // The loading view disappears only when the joint load is over, so its absence is the signal;
    // settling afterwards lets the remaining work finish.
    void waitUntilLoaded() {
        waitFor([&] { return !harness->find<LoadingView>(); }, "the joint load");
        settle();
    }
    // Null while the screen shows no list, as after a failed load, so callers that dereference it
    // must know that rows are there.
    ui::TableView* list() const { return dynamic_cast<ui::TableView*>(harness->findById("topicDetail.posts")); }
    ui::Button* followButton() const { return dynamic_cast<ui::Button*>(harness->findById("topicDetail.follow")); }
    // Empty while no follow button shows.
    std::string followTitle() const {
        ui::Button* button = followButton();
        return button ? ScreenHarness::text(*button).value_or("") : "";
    }
    // A missing list and an empty one both give 0. Tests that care about the difference also look
    // for the empty or failure view.
    int rows() const { return list() ? list()->numberOfRows(0) : 0; }
};

TEST_F(TopicDetailTest, TheTopicAndItsPostsLoadTogether) {
    open(MockReply::envelope(topic()), MockReply::envelope(feed::posts(1, 3)));
    const auto posts = backend().requests("GET", postsPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/topic/7/posts");
    // The first page is asked for with 20 posts.
    EXPECT_EQ(posts[0].query, (std::vector<std::pair<std::string, std::string>>{{"page", "1"}, {"page_size", "20"}}));
    EXPECT_EQ(backend().requests("GET", detailPath).at(0).path, "/topic/7");
    for (const std::string& text :
         {std::string("王者荣耀"), std::string("峡谷上分"), std::string("帖子 1234"), std::string("关注 56"),
          std::string("+ 关注"), std::string("热门帖子"), feed::postTitle(1), feed::playerName(7)})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_EQ(harness->navigationController()->topViewController()->title(), "王者荣耀");
    EXPECT_EQ(rows(), 3);
    EXPECT_FALSE(harness->find<EmptyStateView>());
    EXPECT_TRUE(harness->snapshot("topic/detail.png"));

    // Tapping a row's title opens the post; going back makes the topic screen appear again, which
    // is what triggers the second pair of reads.
    ASSERT_TRUE(harness->tap(feed::postTitle(2)));
    harness->advance(1);
    EXPECT_TRUE(dynamic_cast<PostDetailViewController*>(harness->navigationStack().back()));
    navigation->popViewController(false);
    harness->advance(1);
    settle();
    EXPECT_EQ(backend().requests("GET", detailPath).size(), 2u) << "coming back reads the topic again";
    EXPECT_EQ(backend().requests("GET", postsPath).size(), 2u) << "and its posts";
    EXPECT_EQ(rows(), 3);
}

// A read of the topic that started before a follow answered (the screen shown again meanwhile)
// is dropped when it comes: the follow and its count stay, and the topic is read again after it.
TEST_F(TopicDetailTest, AReadOlderThanAFollowDoesNotTurnItAround) {
    open(MockReply::envelope(topic()), MockReply::envelope(feed::posts(1, 1)));
    auto late = std::make_shared<testsupport::MockGate>();
    json followed = topic();
    followed["is_following"] = true;
    followed["follower_count"] = 57;
    // The replies are used in order: the next read gets the old state and is held, the one after
    // it gets the followed state with 57 followers.
    backend().on(
        "GET", detailPath,
        std::vector<MockReply>{MockReply(MockReply::envelope(topic())).heldUntil(late), MockReply::envelope(followed)});
    // Covering the screen with an empty controller and returning makes it read the topic again,
    // this time into the held reply.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // The old read must be waiting at the back end before the follow is tapped, or it would not be
    // older than the follow.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("POST", followPath, MockReply::envelope(nullptr));
    ASSERT_TRUE(harness->tap(followButton()));
    waitFor([&] { return toastShows("关注成功"); }, "the follow");
    // The stale answer arrives now, saying not followed and 56, and must not overwrite what the
    // follow has set.
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(followTitle(), "已关注");
    EXPECT_TRUE(harness->findByText("关注 57"));
    // One read on opening, one on returning and one after the follow.
    EXPECT_EQ(backend().requests("GET", detailPath).size(), 3u) << "read again after the follow";
}

TEST_F(TopicDetailTest, HotPostsFillOnlyAListThatIsStillEmpty) {
    struct Case {
        const char* name;
        MockReply detail;
        MockReply posts;
        bool recordFirst;
        int rows;
        const char* toast; // nullptr: none
    };
    const json hot = feed::posts(90, 2);
    // With the posts answered first and empty or failed, the two hot posts of the record fill the
    // list. When the record comes first, the posts' own answer decides and leaves 0 rows. Posts
    // that did arrive are kept, so 4 rows stay 4.
    const Case cases[] = {
        {"posts first, empty", MockReply::envelope(topic(hot)), MockReply::envelope(json::array()), false, 2, nullptr},
        {"record first", MockReply::envelope(topic(hot)), MockReply::envelope(json::array()), true, 0, nullptr},
        {"posts failed first", MockReply::envelope(topic(hot)), feed::failure("帖子加载失败"), false, 2,
         "帖子加载失败"},
        {"no hot posts", MockReply::envelope(topic()), MockReply::envelope(json::array()), true, 0, nullptr},
        {"posts win over hot posts", MockReply::envelope(topic(hot)), MockReply::envelope(feed::posts(1, 4)), false, 4,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture's cycle by hand to give each case a new screen and back end. The pair
        // keeps its balance with the SetUp before the test and the TearDown after it.
        TearDown();
        SetUp();
        auto record = std::make_shared<testsupport::MockGate>();
        auto posts = std::make_shared<testsupport::MockGate>();
        // The const case is copied into a new reply, which can then be given its own gate.
        backend().on("GET", detailPath, MockReply(c.detail).heldUntil(record));
        backend().on("GET", postsPath, MockReply(c.posts).heldUntil(posts));
        show(std::make_shared<TopicDetailViewController>(7));
        // Both reads must be held before a gate opens, so that the order of answers is the one
        // chosen here.
        ASSERT_TRUE(backend().waitForHeldReplies(2));
        for (const auto& gate : c.recordFirst ? std::vector{record, posts} : std::vector{posts, record}) {
            gate->open();
            // The first answer has to be fully handled before the second is let go; otherwise the
            // order under test would not be certain.
            ASSERT_TRUE(harness->waitUntilQuiet());
        }
        waitUntilLoaded();
        EXPECT_EQ(rows(), c.rows);
        // The empty view and the rows exclude each other: one shows exactly when the other does
        // not.
        EXPECT_EQ(harness->find<EmptyStateView>() != nullptr, c.rows == 0);
        if (c.toast) EXPECT_TRUE(toastShows(c.toast));
        else EXPECT_TRUE(harness->toastTexts().empty());
    }
}

// Posts that could not be had are not shown as "no posts": the list's place says the load failed,
// with the retry (and alone: no toast over it), and a topic not had offers no follow.
TEST_F(TopicDetailTest, AFailedListOffersARetry) {
    open(feed::failure("话题不存在"), feed::failure("帖子加载失败"));
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->findByText("暂无热门内容"));
    EXPECT_TRUE(harness->findByText("加载失败，请重试"));
    EXPECT_TRUE(harness->findByText("话题加载失败"));
    EXPECT_FALSE(list());
    EXPECT_EQ(harness->navigationController()->topViewController()->title(), "话题详情") << "the header stays blank";
    EXPECT_FALSE(harness->findByText("+ 关注"));

    // Working replies are put in place before the retry is tapped, since the tap sends both reads
    // again.
    backend().on("GET", detailPath, MockReply::envelope(topic()));
    backend().on("GET", postsPath, MockReply::envelope(feed::posts(1, 2)));
    harness->advance(3); // the error toasts go
    ASSERT_TRUE(harness->tap("重试"));
    // Waits for the second posts request first, because right after the tap the loading view may
    // not be up yet and its absence would prove nothing.
    waitFor([&] { return backend().requests("GET", postsPath).size() == 2; }, "the reload");
    waitUntilLoaded();
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(harness->find<EmptyStateView>());
    EXPECT_EQ(followTitle(), "+ 关注");
}

TEST_F(TopicDetailTest, AnEmptyDescriptionKeepsItsLine) {
    struct Case {
        json description;
        bool shown;
    };
    // A description of only white space counts as empty. For the null entry the key is left out of
    // the record below.
    const Case cases[] = {{"说明", true}, {" \n\t", false}, {"", false}, {nullptr, false}};
    // A negative value means not measured yet. The first case, with its description shown, sets
    // the height and the later ones must match it, so hiding the text must not move the counts up.
    double countsTop = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.dump());
        TearDown();
        SetUp();
        json record = {{"id", 7}, {"name", "话题"}};
        if (!c.description.is_null()) record["description"] = c.description;
        open(MockReply::envelope(record), MockReply::envelope(json::array()));
        EXPECT_EQ(harness->findByText("说明") != nullptr, c.shown);
        EXPECT_FALSE(harness->findByText("暂无简介")) << "a hidden description";
        auto* counts = harness->findByText("帖子 0");
        ASSERT_TRUE(counts);
        EXPECT_TRUE(harness->findByText("关注 0"));
        const double top = ScreenHarness::frameInWindow(*counts).origin.y;
        if (countsTop < 0) countsTop = top;
        EXPECT_EQ(top, countsTop) << "the count row stands at the same height";
    }
}

// A topic whose reply leaves out its counts and follow state has none of either: both counts read 0
// and the topic is offered to follow, which counts the follow.
TEST_F(TopicDetailTest, ATopicWithoutItsCountsAndFollowStateShowsTheirDefaults) {
    // The first record leaves the keys out, the second sends them as null; both must lead to the
    // same defaults.
    for (const json& record : {json({{"id", 7}, {"name", "话题"}}), json({{"id", 7},
                                                                          {"name", "话题"},
                                                                          {"post_count", nullptr},
                                                                          {"follower_count", nullptr},
                                                                          {"is_following", nullptr}})}) {
        SCOPED_TRACE(record.dump());
        TearDown();
        SetUp();
        open(MockReply::envelope(record), MockReply::envelope(json::array()));
        EXPECT_TRUE(harness->findByText("帖子 0"));
        EXPECT_TRUE(harness->findByText("关注 0"));
        EXPECT_EQ(followTitle(), "+ 关注");
        backend().on("POST", followPath, MockReply::envelope(nullptr));
        ASSERT_TRUE(harness->tap(followButton()));
        waitFor([&] { return toastShows("关注成功"); }, "the follow");
        EXPECT_EQ(backend().requests("POST", followPath).size(), 1u);
        EXPECT_EQ(followTitle(), "已关注");
        // The count starts from the default 0, so one follow makes it 1.
        EXPECT_TRUE(harness->findByText("关注 1"));
    }
}

TEST_F(TopicDetailTest, FollowingWaitsForTheBackEnd) {
    open(MockReply::envelope(topic()), MockReply::envelope(feed::posts(1, 1)));
    auto followed = std::make_shared<testsupport::MockGate>();
    // Holding the answer keeps the follow under way, so the button can be examined before it is
    // known to have worked.
    backend().on("POST", followPath, MockReply(MockReply::envelope(nullptr)).heldUntil(followed));
    ASSERT_TRUE(harness->tap(followButton()));
    EXPECT_FALSE(ScreenHarness::isEnabled(*followButton()));
    // A second tap on the disabled button; its result is not used, as the request count below
    // shows whether it got through.
    harness->tap(followButton());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(followTitle(), "+ 关注") << "the title waits for the back end";
    followed->open();
    waitFor([&] { return toastShows("关注成功"); }, "the follow");
    EXPECT_EQ(backend().requests("POST", followPath).size(), 1u) << "one request at a time";
    EXPECT_EQ(backend().requests("POST", followPath).at(0).path, "/topic/7/follow");
    EXPECT_EQ(followTitle(), "已关注");
    EXPECT_TRUE(ScreenHarness::isEnabled(*followButton()));
    EXPECT_TRUE(harness->findByText("关注 57")) << "the follower count counts the follow at once";

    struct Case {
        const char* path;
        MockReply reply;
        const char* toast;
        const char* title;
        const char* followers;
    };
    // The cases build on one another, starting from followed with 57. A failed unfollow changes
    // nothing, a successful one goes down to 56, and a failed follow stays at 56, so their order
    // matters.
    const Case cases[] = {
        {unfollowPath, feed::failure(), "取消关注失败", "已关注", "关注 57"},
        {unfollowPath, MockReply::envelope(nullptr), "取消关注成功", "+ 关注", "关注 56"},
        {followPath, feed::failure("系统繁忙"), "关注失败", "+ 关注", "关注 56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        backend().on("POST", c.path, c.reply);
        // Removes the previous toast, so that the wait below ends on the toast of this answer.
        Toast::hide();
        harness->advance(1);
        const std::size_t before = backend().requests("POST", c.path).size();
        ASSERT_TRUE(harness->tap(followButton()));
        waitFor([&] { return !harness->toastTexts().empty(); }, "the answer");
        EXPECT_EQ(backend().requests("POST", c.path).size(), before + 1);
        EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{c.toast}) << "the fixed text, not the error's";
        EXPECT_EQ(followTitle(), c.title);
        EXPECT_TRUE(harness->findByText(c.followers));
    }
}

TEST_F(TopicDetailTest, AFailedPullKeepsTheRowsAndSaysWhy) {
    open(MockReply::envelope(topic()), MockReply::envelope(feed::posts(1, 3)));
    ASSERT_EQ(rows(), 3);
    backend().on("GET", postsPath, feed::failure("帖子加载失败"));
    // Only the posts' reply was replaced, so the topic itself still loads during this refresh and
    // the failure is the list's alone.
    harness->pullToRefresh(*list());
    waitFor([&] { return backend().requests("GET", postsPath).size() == 2; }, "the refresh");
    waitFor([&] { return toastShows("帖子加载失败"); }, "the error toast");
    settle();
    EXPECT_EQ(rows(), 3) << "the rows stay";
    EXPECT_FALSE(harness->findByText("暂无热门内容"));
    EXPECT_FALSE(list()->refreshControl()->isRefreshing());
}

TEST_F(TopicDetailTest, ARefreshThatLandsDuringAFollowIsNotTurnedAround) {
    open(MockReply::envelope(topic()), MockReply::envelope(feed::posts(1, 1)));
    auto follow = std::make_shared<testsupport::MockGate>();
    backend().on("POST", followPath, MockReply(MockReply::envelope(nullptr)).heldUntil(follow));
    // The follower count stays at 56 while the follow state is true: this stands for a back end
    // that has already counted the follow.
    json followed = topic();
    followed["is_following"] = true;
    backend().on("GET", detailPath, MockReply::envelope(followed));
    ASSERT_TRUE(harness->tap(followButton()));
    harness->pullToRefresh(*list());
    // The held reply is the follow. Once all else is quiet, the refresh has landed while the
    // follow is still waiting.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_EQ(backend().requests("GET", detailPath).size(), 2u) << "the refresh landed while the follow was out";
    follow->open();
    waitFor([&] { return toastShows("关注成功"); }, "the follow");
    settle();
    EXPECT_EQ(followTitle(), "已关注");
    // Adding one on top of the reloaded state would give 57 and count the same follow twice.
    EXPECT_TRUE(harness->findByText("关注 56")) << "the reload's count already holds the follow";
}

TEST_F(TopicDetailTest, TheIconComesFromItsAddress) {
    // Builds a small red picture in memory and serves it from the mock's own address, so the test
    // needs no image file.
    const std::vector<std::uint8_t> png = ui::Image::fromColor(ui::Color(1, 0, 0, 1), {8, 8})->pngData();
    backend().onRoot("GET", "/pictures/topic.png",
                     MockReply::text(std::string(png.begin(), png.end()), 200, "image/png"));
    json record = topic();
    record["icon"] = backend().origin() + "/pictures/topic.png";
    open(MockReply::envelope(record), MockReply::envelope(json::array()));
    // The icon has no id to look for and is picked out by its width of 64.
    auto* icon = harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.frame().width() == 64; });
    ASSERT_TRUE(icon);
    // An empty symbol name together with an image means that the loaded picture has taken the
    // placeholder's place.
    waitFor([&] { return ScreenHarness::symbolName(*icon).empty() && icon->image(); }, "the icon");

    // Neither address can be loaded as a web picture, so no third request may go out and the
    // number symbol stays.
    for (const char* address : {"file:///etc/passwd", "not a url"}) {
        SCOPED_TRACE(address);
        TearDown();
        SetUp();
        record["icon"] = address;
        open(MockReply::envelope(record), MockReply::envelope(json::array()));
        EXPECT_EQ(backend().requestCount(), 2u) << "only the topic and its posts";
        EXPECT_TRUE(harness->find<ui::ImageView>(
            [](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "number.square"; }));
    }
}

TEST_F(TopicDetailTest, PostRowsFallBackForTitleAndAuthor) {
    struct Case {
        std::optional<std::string> title;
        std::optional<std::string> content;
        std::optional<std::string> author;
        const char* shownTitle;
        const char* shownAuthor;
    };
    // An empty string falls back just as a missing value does: the title gives way to the content
    // and then to a fixed text, the author directly to the anonymous name.
    const Case cases[] = {
        {"标题", "正文", "小明", "标题", "小明"},
        {"", "正文", "", "正文", "匿名用户"},
        {std::nullopt, std::nullopt, std::nullopt, "无标题", "匿名用户"},
        {"", "", std::nullopt, "无标题", "匿名用户"},
    };
    // One cell serves all cases, as a reused row would, so text left over from the post before
    // would show up in the comparison.
    auto cell = std::make_shared<TopicDetail::PostListCell>(ui::TableViewCellStyle::Default,
                                                            TopicDetail::PostListCell::reuseIdentifier);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownTitle);
        Post post;
        post.title = c.title;
        post.content = c.content;
        post.authorName = c.author;
        // Large counts are expected in full digits, and a count of 0 still shows.
        post.likeCount = 12345;
        post.commentCount = 0;
        cell->configure(post);
        showCell(cell);
        EXPECT_EQ(textsIn(*cell), (std::vector<std::string>{c.shownTitle, c.shownAuthor, "12345", "0"}));
    }
}

} // namespace
