/*
 * Drives toasts through the calls on Toast and watches them on a clock that moves only when a test
 * calls advance. The usual path is to show a message, take the view from Toast::current(),
 * advance, then check whether the view is showing, leaving or gone. A leaving toast stays attached
 * at alpha 0 for 0.2 s before it loses its superview. One current toast is shared by all hosts, so
 * showing a second one anywhere retires the first. Frames are read only after the window has been
 * laid out.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"

namespace {

class ToastTest : public kittest::KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        host = place(std::make_shared<ui::View>(), window->bounds());
    }

    // Alpha can be compared exactly because it reads 1 as soon as the toast is shown, even while
    // the entrance is still running. A null toast gives false.
    static bool isShowing(const std::shared_ptr<ui::View>& toast) {
        return toast && toast->superview() && toast->alpha() == 1;
    }
    // Alpha reads its final value 0 from the start of the fade, so the superview is what tells a
    // fading toast from a removed one.
    static bool isLeaving(const std::shared_ptr<ui::View>& toast) {
        return toast && toast->superview() && toast->alpha() == 0;
    }

    std::shared_ptr<ui::View> host;
};

// Counts pieces, not bytes: eight thumbs of 8 bytes each give 64 bytes. A count of zero or less
// gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST_F(ToastTest, StaysTwoOrTwoAndAHalfSecondsByUserPerceivedCharacters) {
    struct Case {
        const char* name;
        std::string message;
        double stays;
    };
    // The limit lies between 8 and 9 perceived characters. Eight accented letters are 16 code
    // points in 24 bytes and still stay 2.0 s, so counting bytes or code points would break these
    // rows.
    const Case cases[] = {
        {"8 letters", "abcdefgh", 2.0},
        {"9 letters", "abcdefghi", 2.5},
        {"4 Chinese characters", "关注成功", 2.0},
        {"13 Chinese characters, 39 bytes", "网络异常，请检查网络后重试", 2.5},
        {"8 Chinese characters, 24 bytes", "请稍后再试一下吧", 2.0},
        {"empty", "", 2.0},
        {"8 emoji with skin tones", repeat("👍🏽", 8), 2.0},
        {"9 emoji with skin tones", repeat("👍🏽", 9), 2.5},
        {"8 letters with combining accents", repeat("e\xCC\x81", 8), 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison works because 2.0 and 2.5 are both represented exactly as doubles.
        EXPECT_EQ(Toast::defaultDuration(c.message), c.stays);
        Toast::showInfo(c.message, *host);
        std::shared_ptr<ui::View> toast = Toast::current();
        ASSERT_TRUE(toast);
        // Stopping 0.05 s early and then stepping onto the limit pins the end from both sides: for
        // 2.5 s the toast shows at 2.45 and is leaving at 2.5.
        advance(c.stays - 0.05);
        EXPECT_TRUE(isShowing(toast));
        advance(0.05);
        EXPECT_TRUE(isLeaving(toast));
        // A leaving toast remains the current one until it is removed, unless another toast takes
        // its place.
        EXPECT_EQ(Toast::current(), toast);
        advance(0.2);
        EXPECT_EQ(toast->superview(), nullptr);
        EXPECT_EQ(Toast::current(), nullptr);
    }
}

TEST_F(ToastTest, GivenDurationWinsAndLoadingStaysUntilTheNextToast) {
    // Three characters would stay 2.0 s by default, so showing at 4.9 s proves that the given 5.0
    // s is used.
    Toast::show("上传中", ToastType::info, *host, 5.0);
    std::shared_ptr<ui::View> timed = Toast::current();
    advance(4.9);
    EXPECT_TRUE(isShowing(timed));
    advance(0.1);
    EXPECT_TRUE(isLeaving(timed));
    advance(0.2);

    Toast::showLoading(*host);
    std::shared_ptr<ui::View> loading = Toast::current();
    EXPECT_EQ(loading->accessibilityIdentifier(), "toast.loading");
    EXPECT_EQ(loading->accessibilityLabel(), "加载中...");
    ASSERT_EQ(findAll<ui::ActivityIndicatorView>(*loading).size(), 1u);
    EXPECT_TRUE(findAll<ui::ActivityIndicatorView>(*loading)[0]->isAnimating());
    // A minute is far beyond both default durations, so a loading toast that had picked up either
    // timer would be gone by now.
    advance(60);
    EXPECT_TRUE(isShowing(loading));

    Toast::showSuccess("保存成功", *host);
    std::shared_ptr<ui::View> success = Toast::current();
    EXPECT_TRUE(isLeaving(loading));
    advance(0.2);
    EXPECT_EQ(loading->superview(), nullptr);
    EXPECT_EQ(Toast::current(), success);
    // The success toast's time runs from its own showing, not from the end of the loading toast's
    // fade: 0.2 + 1.8 = 2.0 s.
    advance(1.8);
    EXPECT_TRUE(isLeaving(success));
}

TEST_F(ToastTest, ANewToastAnywhereSendsTheOldOneAwayAndCancelsItsTimer) {
    auto otherHost = place(std::make_shared<ui::View>(), {0, 0, 390, 400});
    // Twelve characters, so this toast would stay 2.5 s if nothing replaced it.
    Toast::showError("评论发送失败: 网络错误", *host);
    std::shared_ptr<ui::View> first = Toast::current();
    advance(1.0);
    Toast::showSuccess("关注成功", *otherHost);
    std::shared_ptr<ui::View> second = Toast::current();
    ASSERT_NE(first, second);
    // Both are briefly on screen: the first fading out, the second springing in.
    EXPECT_TRUE(isLeaving(first));
    EXPECT_TRUE(isShowing(second));
    EXPECT_EQ(second->superview(), otherHost.get());
    advance(0.2);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(Toast::current(), second);
    // The first toast's 2.5 s would have ended here; only the second's own 2.0 s count.
    advance(1.4);
    // The clock stands at 1.0 + 0.2 + 1.4 = 2.6 s, past the first toast's end, while the second is
    // only 1.6 s old.
    EXPECT_TRUE(isShowing(second));
    // Brings the second toast to 2.05 s, inside its fade between 2.0 and 2.2 s.
    advance(0.45);
    EXPECT_TRUE(isLeaving(second));
}

TEST_F(ToastTest, HidingTwiceRemovesTheToastOnceAndHidingNothingIsHarmless) {
    Toast::hide();
    EXPECT_EQ(Toast::current(), nullptr);

    Toast::showWarning("请先选择图片", *host);
    std::shared_ptr<ui::View> toast = Toast::current();
    Toast::hide();
    // This call lands while the fade from the first is running; the host must still end up with no
    // subviews.
    Toast::hide();
    EXPECT_TRUE(isLeaving(toast));
    advance(0.2);
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_EQ(Toast::current(), nullptr);
    EXPECT_EQ(host->subviews().size(), 0u);
}

TEST_F(ToastTest, SitsAboveTheSafeAreaCentredAndWrapsWithin40PointMargins) {
    struct Case {
        const char* name;
        std::string message;
        bool wraps;
    };
    const Case cases[] = {
        {"short", "已复制", false},
        {"long", repeat("这是一条很长很长的提示消息", 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::showInfo(c.message, *host);
        std::shared_ptr<ui::View> toast = Toast::current();
        window->layoutIfNeeded();
        const ui::Rect frame = toast->frame();
        // The bottom edge is expected at 750: the window height of 844, less 34 for the safe area
        // and 60 for the gap. The centre, 195, is half of the 390 width.
        EXPECT_NEAR(frame.maxY(), 844 - 34 - 60, 0.5);
        EXPECT_NEAR(frame.midX(), 195, 0.5);
        EXPECT_GE(frame.minX(), 40 - 0.5);
        EXPECT_LE(frame.maxX(), 350 + 0.5);
        auto labels = findAll<ui::Label>(*toast);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), c.message);
        // A label higher than 30 points is taken to have more than one line. Comparing with the
        // flag also requires the short text to stay on one.
        EXPECT_EQ(labels[0]->frame().height() > 30, c.wraps);
        auto icons = findAll<ui::ImageView>(*toast);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0]->frame().size, (ui::Size{22, 22}));
        EXPECT_TRUE(icons[0]->image());
        EXPECT_TRUE(toast->accessibilityIdentifier().starts_with("toast"));
        Toast::hide();
        advance(0.2);
    }
}

TEST_F(ToastTest, EachToastFitsItsOwnTextWhateverCameBefore) {
    const std::string wrapped = repeat("这是一条很长很长的提示消息", 4);
    const std::string shortText = "已复制";
    const std::string medium = "网络异常，请检查网络后重试";
    // Shows a toast, lays the window out and gives the toast's width.
    auto widthOf = [&](const std::string& message) {
        // The toast is left up on return, so the next call meets it unless the caller hides it or
        // waits.
        Toast::showInfo(message, *host);
        std::shared_ptr<ui::View> toast = Toast::current();
        window->layoutIfNeeded();
        return toast->frame().width();
    };
    std::map<std::string, double> alone;
    for (const std::string* message : {&shortText, &medium, &wrapped}) {
        alone[*message] = widthOf(*message);
        Toast::hide();
        advance(0.3);
    }
    // These checks guard the baselines: if the three widths did not differ, the sequences below
    // could not reveal a width carried over from an earlier toast.
    ASSERT_LT(alone[shortText], alone[medium]);
    ASSERT_LT(alone[medium], 310);
    ASSERT_NEAR(alone[wrapped], 310, 0.5) << "a wrapped toast spans the room between the margins";

    struct Case {
        const char* name;
        std::vector<std::string> messages;
        bool waitBetween; // the previous toast has left before the next one comes
    };
    const Case cases[] = {
        {"long then short, the long one still fading", {wrapped, shortText}, false},
        {"long then short, the long one gone", {wrapped, shortText}, true},
        {"short, long, medium, short", {shortText, wrapped, medium, shortText}, false},
        {"medium then short", {medium, shortText}, false},
        {"short then long", {shortText, wrapped}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& message : c.messages) {
            EXPECT_NEAR(widthOf(message), alone[message], 0.01) << message;
            // Three seconds cover the longest default stay and the fade, 2.5 + 0.2 = 2.7 s.
            // Without the wait, no clock time passes between one toast and the next.
            if (c.waitBetween) advance(3);
        }
        Toast::hide();
        advance(0.3);
    }
}

TEST_F(ToastTest, EachTypeHasItsIconAndAccentBorder) {
    struct Case {
        ToastType type;
        const char* identifier;
        const char* symbol;
    };
    const Case cases[] = {
        {ToastType::success, "toast.success", "checkmark.shield.fill"},
        {ToastType::error, "toast.error", "xmark.octagon.fill"},
        {ToastType::warning, "toast.warning", "exclamationmark.triangle.fill"},
        {ToastType::info, "toast.info", "info.circle.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        Toast::show("提示", c.type, *host);
        std::shared_ptr<ui::View> toast = Toast::current();
        EXPECT_EQ(toast->accessibilityIdentifier(), c.identifier);
        EXPECT_EQ(toast->layer().borderWidth(), 1);
        auto icons = findAll<ui::ImageView>(*toast);
        ASSERT_EQ(icons.size(), 1u);
        // The accent is checked by agreement between icon and border, so a new palette passes as
        // long as both use the same colour.
        EXPECT_EQ(icons[0]->tintColor(), toast->layer().borderColor());
        ASSERT_TRUE(icons[0]->image());
        EXPECT_EQ(icons[0]->image()->symbolName(), c.symbol);
    }
}

TEST_F(ToastTest, AHostOffScreenStillGetsTheToastAndItLeavesOnTime) {
    // This host is never placed in the window, so the toast's timer and removal have to work
    // without one.
    auto detached = std::make_shared<ui::View>(ui::Rect{0, 0, 300, 300});
    Toast::showInfo("收藏成功", *detached);
    std::shared_ptr<ui::View> toast = Toast::current();
    EXPECT_EQ(toast->superview(), detached.get());
    advance(2.0);
    advance(0.3);
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_EQ(Toast::current(), nullptr);

    // A screen that closes while its toast shows: the next toast elsewhere still sends it away.
    auto closing = place(std::make_shared<ui::View>(), {0, 0, 390, 844});
    Toast::showError("加载失败", *closing);
    std::shared_ptr<ui::View> orphan = Toast::current();
    closing->removeFromSuperview();
    // Dropping the test's reference lets the host go. The toast outlives it through orphan, and
    // its superview must then read null.
    closing.reset();
    EXPECT_EQ(orphan->superview(), nullptr);
    // Showing here has to cope with a previous toast that no longer has a superview to be removed
    // from.
    Toast::showInfo("已刷新", *host);
    advance(0.3);
    window->layoutIfNeeded();
    EXPECT_NE(Toast::current(), orphan);
    EXPECT_EQ(Toast::current()->superview(), host.get());
}

} // namespace
