/*
 * Checks the views shown in place of content: the empty state and the error page. Both stack a
 * picture, texts and a button, and hide the parts a call does not ask for, so the tests mostly
 * compare which parts of the stack are visible. Views are configured more than once on purpose,
 * because what an earlier call left behind must not show through a later one. The error page also
 * chooses its message and button from the network error it is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "Constants/AppColors.h"
#include "Views/Common/EmptyStateView.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/ErrorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/StackView.h"

namespace {

class PlaceholderViewsTest : public kittest::KitFixture {
protected:
    std::shared_ptr<EmptyStateView> empty() { return place(std::make_shared<EmptyStateView>(), {0, 0, 390, 600}); }
    // The visible parts, top to bottom.
    static std::vector<ui::View*> shown(ui::View& view) {
        // Keeps only direct children of a stack view that are not hidden. The image view and label
        // inside a button are left out, since their parent is the button.
        std::vector<ui::View*> parts;
        for (ui::View* part : findAll<ui::View>(view))
            if (part->superview() && dynamic_cast<ui::StackView*>(part->superview()) && !part->isHidden())
                parts.push_back(part);
        return parts;
    }
};

TEST_F(PlaceholderViewsTest, EmptyStateShowsOnlyWhatItWasGiven) {
    auto view = empty();
    // The picture comes first; the button holds an image view of its own.
    auto images = findAll<ui::ImageView>(*view);
    auto buttons = findAll<ui::Button>(*view);
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(buttons.size(), 1u);
    ui::ImageView& picture = *images[0];
    ui::Button& button = *buttons[0];

    // The button's title is given but the button is not asked for, so it stays hidden; only the
    // picture and the title show, and the missing picture is replaced by the tray symbol.
    view->configure(nullptr, "暂无内容", std::nullopt, false, "去发布");
    window->layoutIfNeeded();
    ASSERT_TRUE(picture.image());
    EXPECT_EQ(picture.image()->symbolName(), "tray");
    EXPECT_EQ(picture.frame().size, (ui::Size{80, 80}));
    EXPECT_EQ(shown(*view).size(), 2u);
    EXPECT_TRUE(button.isHidden());

    auto own = ui::Image::fromColor(ui::Color::redColor(), {20, 20});
    view->configure(own, "还没有订单", "去商城逛逛吧", true, "去逛逛");
    window->layoutIfNeeded();
    EXPECT_EQ(picture.image(), own);
    // Picture, title, subtitle and button.
    EXPECT_EQ(shown(*view).size(), 4u);
    EXPECT_EQ(button.title(ui::ControlState::Normal), "去逛逛");
    int taps = 0;
    view->action = [&] { ++taps; };
    dispatcher->tap(button);
    EXPECT_EQ(taps, 1);

    // A later call without a subtitle hides it again; an empty subtitle still takes its place.
    view->configure(nullptr, "暂无内容");
    // The defaults bring back the two-part layout, and the button's title returns to its default
    // even though the button is hidden.
    EXPECT_EQ(shown(*view).size(), 2u);
    EXPECT_EQ(button.title(ui::ControlState::Normal), "重试");
    // A missing subtitle and an empty one are different: the empty one counts as a third visible
    // part.
    view->configure(nullptr, "暂无内容", "");
    EXPECT_EQ(shown(*view).size(), 3u);
}

TEST_F(PlaceholderViewsTest, EmptyStateStackStaysCentredWithin32PointMargins) {
    auto view = empty();
    // The title is long enough to need more than one line at the width that remains, 390 - 2 * 32
    // = 326 points.
    view->configure(nullptr, "一段很长很长很长很长很长很长很长很长很长很长很长很长很长很长的说明文字", "副标题");
    window->layoutIfNeeded();
    auto labels = findAll<ui::Label>(*view);
    ui::View* stack = labels[0]->superview();
    // The centre of the 390 by 600 view is (195, 300). The half point of tolerance allows for
    // rounding in layout.
    EXPECT_NEAR(stack->frame().midX(), 195, 0.5);
    EXPECT_NEAR(stack->frame().midY(), 300, 0.5);
    EXPECT_GE(stack->frame().minX(), 32 - 0.5);
    EXPECT_LE(stack->frame().maxX(), 358 + 0.5);
    // Taller than a single line, so the text wrapped instead of being cut off or pushing the stack
    // past its margins.
    EXPECT_GT(labels[0]->frame().height(), 30);
}

TEST_F(PlaceholderViewsTest, BreathingPulsesThePictureUntilStopped) {
    auto view = empty();
    view->configure(nullptr, "暂无内容");
    ui::ImageView& picture = *findAll<ui::ImageView>(*view)[0];
    // Stopping before any start must be harmless and leave the picture at its normal size.
    view->stopBreathingAnimation();
    EXPECT_EQ(picture.transform(), ui::AffineTransform::identity());

    view->startBreathingAnimation();
    // The transform takes its scaled value as soon as the animation starts, so stopping has to
    // reset it as well as remove the animation.
    EXPECT_EQ(picture.transform(), ui::AffineTransform::makeScale(0.98, 0.98));
    // The animation is still there after ten seconds, so it does not end by itself.
    advance(10);
    EXPECT_TRUE(picture.layer().hasAnimations());
    view->stopBreathingAnimation();
    EXPECT_FALSE(picture.layer().hasAnimations());
    EXPECT_EQ(picture.transform(), ui::AffineTransform::identity());
}

TEST_F(PlaceholderViewsTest, ErrorViewShowsTheNetworkMessageByDefaultAndRetries) {
    auto view = place(std::make_shared<ErrorView>(), {0, 0, 390, 600});
    auto labels = findAll<ui::Label>(*view);
    // The button holds a label too, so the message is picked out as the label whose parent is not
    // a button.
    auto message = std::find_if(labels.begin(), labels.end(),
                                [](ui::Label* l) { return !dynamic_cast<ui::Button*>(l->superview()); });
    ASSERT_NE(message, labels.end());
    EXPECT_EQ((*message)->text(), "");
    view->configure();
    EXPECT_EQ((*message)->text(), "网络异常，请检查网络后重试");
    view->configure("服务器异常，请稍后重试");
    EXPECT_EQ((*message)->text(), "服务器异常，请稍后重试");

    ui::ImageView& picture = *findAll<ui::ImageView>(*view)[0];
    ASSERT_TRUE(picture.image());
    EXPECT_EQ(picture.image()->symbolName(), "exclamationmark.triangle");
    EXPECT_EQ(picture.tintColor(), AppColors::danger());

    ui::Button& retry = *findAll<ui::Button>(*view)[0];
    EXPECT_EQ(retry.title(ui::ControlState::Normal), "重试");
    window->layoutIfNeeded();
    // Tapped before a retry action is set: this must do nothing. The count of one at the end comes
    // from the second tap alone.
    dispatcher->tap(retry);
    int retries = 0;
    view->retryAction = [&] { ++retries; };
    dispatcher->tap(retry);
    EXPECT_EQ(retries, 1);
}

TEST_F(PlaceholderViewsTest, AFailurePageOffersOnlyWhatCanHelp) {
    struct Case {
        const char* name;
        NetworkError error;
        const char* message;
        const char* button; // none: no button
    };
    // For server errors the third value decides, not the first: code 1001 offers a retry with 200
    // but no button with 403. Of the others, 500 and 429 offer a retry and 404 does not. An
    // expired session keeps a button, but its title asks to sign in again.
    const Case cases[] = {
        {"a connection that failed may come back",
         NetworkError::networkError(core::URLError::make(core::URLError::Code::cannotConnectToHost, true)),
         "网络错误: 无法连接到服务器", "重试"},
        {"a fault of the server may pass", NetworkError::serverError(500, "服务繁忙", 500), "服务繁忙", "重试"},
        {"a server asking to try later", NetworkError::serverError(429, "请求过于频繁", 429), "请求过于频繁", "重试"},
        {"the back end's own code on a reply that went through tells nothing",
         NetworkError::serverError(1001, "服务器开小差了", 200), "服务器开小差了", "重试"},
        {"the server's refusal stands", NetworkError::serverError(1001, "请先成为创作者", 403), "请先成为创作者",
         nullptr},
        {"a missing record stays missing", NetworkError::serverError(404, "直播间不存在", 404), "直播间不存在",
         nullptr},
        {"an ended session signs in again", NetworkError::unauthorized(), "登录已过期，请重新登录", "重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = place(std::make_shared<ErrorView>(), {0, 0, 390, 600});
        // Shows a failure with a retry button first, so a case without a button also proves that
        // the earlier one gets hidden.
        view->showFailure(NetworkError::serverError(500, "服务繁忙"), true);
        view->showFailure(c.error, true);
        window->layoutIfNeeded();
        ui::Button& button = *findAll<ui::Button>(*view)[0];
        std::vector<std::string> texts;
        // Collects the visible texts in order, with the button's title taken only when the button
        // itself is visible. One comparison then covers the message, the button's presence and its
        // title.
        for (ui::View* part : shown(*view)) {
            if (auto* label = dynamic_cast<ui::Label*>(part)) texts.push_back(label->text());
            if (part == &button) texts.push_back(button.title(ui::ControlState::Normal).value_or(""));
        }
        std::vector<std::string> expected{c.message};
        // Without a button the message must be the only text left.
        if (c.button) expected.emplace_back(c.button);
        EXPECT_EQ(texts, expected);
    }
}

} // namespace
