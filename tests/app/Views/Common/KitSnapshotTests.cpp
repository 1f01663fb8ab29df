/*
 * Renders the kit's widgets to PNG pictures and fails when one of them draws nothing where it
 * stands. Each test builds a root, puts widgets on it at fixed frames, shows it through the screen
 * harness, lets time pass where something has to appear or animate, and ends in write(). That
 * method takes the picture, renders the window again with the checked views hidden, and looks for
 * a differing pixel inside each view's frame. Toasts and the network address are shared beyond one
 * test, so they are undone afterwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Constants/AppColors.h"
#include "Services/NetworkService.h"
#include "Views/Common/AlertDialog.h"
#include "Views/Common/CornerBadge.h"
#include "Views/Common/CyberAvatarView.h"
#include "Views/Common/CyberNavigationTitle.h"
#include "Views/Common/CyberTitleLabel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LiquidGlassAvatarView.h"
#include "Views/Common/LiquidGlassButton.h"
#include "Views/Common/LiquidGlassCardView.h"
#include "Views/Common/LiquidGlassNavigationBar.h"
#include "Views/Common/LiquidGlassSearchBar.h"
#include "Views/Common/LiquidGlassSheetBackground.h"
#include "Views/Common/LiquidGlassTabBar.h"
#include "Views/Common/LiquidGlassTabIndicator.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonProgressView.h"
#include "Views/Common/NeonTextField.h"
#include "Views/Common/ScanLineView.h"
#include "Views/Common/StatusIndicator.h"
#include "Views/Common/TechCardView.h"
#include "Views/Common/TechDivider.h"
#include "Views/Common/Toast.h"
#include "Views/Common/UpdateDialog.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// A dark screen as the app's screens are.
std::shared_ptr<ui::View> plainScreen() {
    auto screen = std::make_shared<ui::View>();
    screen->setBackgroundColor(AppColors::background());
    return screen;
}

// A dark screen with a colourful band, so glass has something to blur.
std::shared_ptr<ui::View> darkScreen() {
    auto screen = plainScreen();
    auto band = ui::GradientLayer::make();
    band->setFrame({0, 180, 390, 260});
    band->setColors({AppColors::primary(), AppColors::neonPurple(), AppColors::neonGreen()});
    // Start and end both sit at half height, so the colours run from left to right.
    band->setStartPoint({0, 0.5});
    band->setEndPoint({1, 0.5});
    // Added as a bare layer and not as a view, so write() does not list the band among the views
    // it checks.
    screen->layer().addSublayer(band);
    return screen;
}

// Returns the view with its concrete type, so callers can chain a widget's own setter, as in
// put(...)->setText(...).
template <typename T>
std::shared_ptr<T> put(ui::View& screen, std::shared_ptr<T> view, const ui::Rect& frame) {
    view->setFrame(frame);
    screen.addSubview(view);
    return view;
}

std::shared_ptr<ui::Label> caption(const std::string& text) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setTextColor(AppColors::textPrimary());
    return label;
}

class KitSnapshotTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Toasts are app-wide. Hiding comes first, then a second of time for it to finish while
        // the harness is still there.
        Toast::hide();
        screen.advance(1);
    }

    // Writes the window as it looks now (through the layout check) and checks that every view on
    // the screen draws where it stands: the same window with those views hidden is the reference,
    // and each view's own frame must show pixels that differ from it. The views are the window's
    // children and theirs (the screen's root and what sits on it, a presented dialog and its
    // container).
    void write(const std::string& name) {
        screen.layout();
        const fs::path path = fs::path("kit") / (name + ".png");
        // The name is relative; snapshotPath() below turns the same name into the place where the
        // file is expected.
        auto pixels = screen.snapshot(path);
        ASSERT_TRUE(pixels) << name << ": " << pixels.error();
        EXPECT_TRUE(fs::exists(testsupport::ScreenHarness::snapshotPath(path))) << name;
        // 390 points at three pixels each make 1170. The reference render and the frame arithmetic
        // below use the same factor, so all of them have to change together.
        ASSERT_EQ(pixels->width(), 390 * 3);

        std::vector<ui::View*> shown;
        // Takes the children of the window's children, one level and no deeper. Deeper views, such
        // as a caption on a card, are hidden along with their parent and count as part of it.
        // Views that are already hidden are left out, so the restore below does not reveal them.
        for (const auto& top : screen.window().subviews())
            for (const auto& view : top->subviews())
                if (!view->isHidden()) shown.push_back(view.get());
        // With an empty list the loops below would check nothing and the test would pass without
        // proof.
        ASSERT_FALSE(shown.empty()) << name << " shows no view";
        for (ui::View* view : shown) view->setHidden(true);
        const ui::PixelBuffer reference = ui::renderPixels(screen.window(), 3);
        // Needed because a test may call write() again on the same screen, as the toast test does
        // for each case.
        for (ui::View* view : shown) view->setHidden(false);

        for (ui::View* view : shown) {
            // Converted to window coordinates, because both renders cover the whole window. A bar
            // at {24, 480, 342, 6} becomes pixel columns 72 to 1098 and rows 1440 to 1458, the end
            // values excluded.
            const ui::Rect frame = view->convertRectTo(view->bounds(), nullptr);
            // Clamping keeps the pixel reads inside the picture when a view reaches past the
            // window. A view wholly outside ends up with an empty range, so it counts as not drawn
            // and fails.
            const int left = std::clamp(static_cast<int>(frame.origin.x * 3), 0, pixels->width());
            const int top = std::clamp(static_cast<int>(frame.origin.y * 3), 0, pixels->height());
            const int right = std::clamp(static_cast<int>((frame.origin.x + frame.size.width) * 3), 0, pixels->width());
            const int bottom =
                std::clamp(static_cast<int>((frame.origin.y + frame.size.height) * 3), 0, pixels->height());
            bool drawn = false;
            // Both loops stop at the first differing pixel, so only a view that draws nothing has
            // its whole frame scanned.
            for (int y = top; y < bottom && !drawn; ++y)
                for (int x = left; x < right && !drawn; ++x) drawn = !(pixels->pixel(x, y) == reference.pixel(x, y));
            EXPECT_TRUE(drawn) << name << ": a " << typeid(*view).name() << " at (" << frame.origin.x << ", "
                               << frame.origin.y << ") drew nothing";
        }
    }

    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the harness and outlives it.
    testsupport::TempHome home;
    testsupport::ScreenHarness screen;
};

TEST_F(KitSnapshotTest, Toasts) {
    struct Case {
        const char* name;
        ToastType type;
        const char* message;
    };
    const Case cases[] = {
        {"toast_success", ToastType::success, "关注成功"},
        {"toast_error", ToastType::error, "评论发送失败: 无法连接到服务器，请检查网络设置后再试"},
        {"toast_warning", ToastType::warning, "请先选择图片"},
        {"toast_info", ToastType::info, "已复制到剪贴板"},
        {"toast_loading", ToastType::loading, "加载中..."},
    };
    auto root = darkScreen();
    screen.show(root);
    // The toasts follow one another on the same root with no hide in between, and each gets half a
    // second before its picture.
    for (const Case& c : cases) {
        Toast::show(c.message, c.type, *root);
        screen.advance(0.5);
        write(c.name);
    }
}

TEST_F(KitSnapshotTest, LoadingOverlay) {
    auto root = darkScreen();
    // Gives the page under the overlay some content of its own.
    put(*root, caption("正在加载的页面"), {24, 120, 300, 30});
    screen.show(root);
    LoadingView::show(*root);
    screen.advance(0.4);
    write("loading_view");
}

TEST_F(KitSnapshotTest, NeonControls) {
    auto root = darkScreen();
    put(*root, std::make_shared<CyberTitleLabel>(CyberTitleLabel::Style::h1), {24, 60, 340, 32})->setText("欢迎回来");
    put(*root, std::make_shared<CyberTitleLabel>(CyberTitleLabel::Style::h2), {24, 96, 340, 28})
        ->setText("登录你的账号");
    put(*root, std::make_shared<CyberTitleLabel>(CyberTitleLabel::Style::h3), {24, 126, 340, 24})->setText("三级标题");
    put(*root, std::make_shared<CyberNavigationTitle>(), {24, 150, 340, 28})->setText("导航标题");
    auto phone = put(*root, std::make_shared<NeonTextField>(), {24, 460, 342, 48});
    phone->setPlaceholder("请输入手机号");
    auto password = put(*root, std::make_shared<NeonTextField>(), {24, 520, 342, 48});
    password->setText("secret");
    password->setSecureTextEntry(true);
    // Styles and titles are paired by index, so both arrays must keep the same order and length.
    const NeonButton::Style styles[] = {NeonButton::Style::primary, NeonButton::Style::secondary,
                                        NeonButton::Style::success, NeonButton::Style::danger};
    const char* titles[] = {"登录", "注册", "签到", "删除"};
    // The buttons start at x 24, 110, 196 and 282. At 78 points wide they leave gaps of 8, and the
    // last ends at 360, inside the 390 of the screen.
    for (int i = 0; i < 4; ++i)
        put(*root, std::make_shared<NeonButton>(styles[i]), {24.0 + i * 86, 590, 78, 44})->setTitle(titles[i]);
    auto loading = put(*root, std::make_shared<NeonButton>(), {24, 650, 342, 48});
    loading->setTitle("提交");
    loading->setLoading(true);
    screen.show(root);
    // Focus is asked for only once the root is on screen. The phone field is left alone, so the
    // picture holds one field that was given focus and one that was not.
    password->becomeFirstResponder();
    screen.advance(0.5);
    write("neon_controls");
}

TEST_F(KitSnapshotTest, Indicators) {
    auto root = darkScreen();
    put(*root, std::make_shared<ScanLineView>(), {0, 0, 390, 100});
    // Covers both ends: at 0 the track alone has to produce visible pixels for write() to pass,
    // and 1.2 lies past the full bar.
    const double fractions[] = {0, 0.35, 0.7, 1.2};
    for (int i = 0; i < 4; ++i)
        put(*root, std::make_shared<NeonProgressView>(), {24, 480.0 + i * 24, 342, 6})->setProgress(fractions[i]);
    const StatusIndicator::Status states[] = {StatusIndicator::Status::online, StatusIndicator::Status::offline,
                                              StatusIndicator::Status::busy};
    for (int i = 0; i < 3; ++i)
        put(*root, std::make_shared<StatusIndicator>(), {40.0 + i * 40, 600, 8, 8})->setStatus(states[i]);
    screen.show(root);
    screen.advance(0.5);
    write("indicators");
}

TEST_F(KitSnapshotTest, CardsBadgesAndAvatar) {
    auto root = darkScreen();
    auto plainCard = put(*root, std::make_shared<TechCardView>(), {24, 60, 342, 90});
    // The caption's frame is relative to the card, not to the screen.
    put(*plainCard, caption("普通卡片"), {16, 16, 300, 24});
    auto highlighted = put(*root, std::make_shared<TechCardView>(TechCardView::Style::highlighted), {24, 470, 342, 90});
    put(*highlighted, caption("请确保填写的信息真实有效"), {16, 16, 300, 24});
    // One point high, so only three rows of pixels can prove that it draws.
    put(*root, std::make_shared<TechDivider>(), {24, 580, 342, 1});
    const CornerBadge::Style badges[] = {CornerBadge::Style::hot, CornerBadge::Style::new_,
                                         CornerBadge::Style::official, CornerBadge::Style::top};
    for (int i = 0; i < 4; ++i) {
        auto badge = std::make_shared<CornerBadge>(badges[i]);
        // The badges get no frame. The constraints fix only their leading edge (24, 84, 144 and
        // 204) and their top, so width and height must come from the badge itself.
        badge->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(badge);
        ui::LayoutConstraint::activate({badge->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 24 + i * 60),
                                        badge->topAnchor().constraintEqualTo(root->topAnchor(), 600)});
    }
    // Gets no image, so what an avatar shows without one has to be visible too.
    put(*root, std::make_shared<CyberAvatarView>(), {24, 640, 40, 40});
    put(*root, std::make_shared<CyberAvatarView>(), {80, 640, 80, 80})
        ->setImage(ui::Image::fromColor(AppColors::accentOrange(), {80, 80}));
    screen.show(root);
    write("cards_badges_avatar");
}

TEST_F(KitSnapshotTest, EmptyAndErrorViews) {
    // On the screen's own background, as a list shows them in place of its rows.
    auto root = plainScreen();
    auto empty = put(*root, std::make_shared<EmptyStateView>(), {0, 0, 390, 420});
    empty->configure(nullptr, "暂无订单", "去商城逛逛吧", true, "去逛逛");
    auto error = put(*root, std::make_shared<ErrorView>(), {0, 430, 390, 400});
    // Called without arguments, so the picture shows the view's default content.
    error->configure();
    screen.show(root);
    write("empty_and_error");
}

TEST_F(KitSnapshotTest, AlertDialog) {
    // The dialog is presented from a controller, so this test sets a root controller where the
    // others show a plain view.
    auto root = std::make_shared<ui::ViewController>();
    screen.setRoot(root);
    root->view()->setBackgroundColor(AppColors::background());
    AlertDialog::showLoginRequired(*root, [] {});
    // Gives the presentation time to finish, so the picture shows the dialog at rest.
    screen.advance(1);
    write("alert_login_required");
}

TEST_F(KitSnapshotTest, UpdateDialog) {
    // Lets the harness hand its base URL to the network service. It is set before the backend is
    // first used in this test, so the request below can reach the mock reply.
    testsupport::ScreenHarness::setBaseURLInjector(
        [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
    // Registered before the dialog code runs, because that code asks for the latest version and
    // presents only after the answer.
    screen.backend().on(
        "GET", "/app/versions/latest",
        testsupport::MockReply::envelope(
            {{"version", "1.2.0"}, {"force_update", false}, {"release_notes", "新增直播间弹幕特效\n修复已知问题"}}));
    auto root = std::make_shared<ui::ViewController>();
    screen.setRoot(root);
    root->view()->setBackgroundColor(AppColors::background());
    UpdateDialog::presentIfNeeded(root);
    // The reply does not arrive within the call, so the test waits for the presentation. It is an
    // EXPECT and not an ASSERT so that a failure still reaches the cleanup at the end.
    EXPECT_TRUE(screen.waitUntil([&] { return root->presentedViewController() != nullptr; }));
    screen.advance(1);
    write("update_dialog");
    // The injector and the override are static and would otherwise carry over into later tests.
    testsupport::ScreenHarness::setBaseURLInjector(nullptr);
    NetworkService::setBaseURLOverride(std::nullopt);
}

TEST_F(KitSnapshotTest, LiquidGlassStyles) {
    auto root = darkScreen();
    const LiquidGlassView::Style styles[] = {LiquidGlassView::Style::subtle, LiquidGlassView::Style::prominent,
                                             LiquidGlassView::Style::intense, LiquidGlassView::Style::ultra};
    const char* names[] = {"轻盈", "醒目", "浓郁", "极致"};
    for (int i = 0; i < 4; ++i) {
        // Fills a grid of two columns: index 3 lands in column 1, row 1, at x 24 + 176 = 200 and y
        // 150 + 170 = 320. Both rows overlap the colourful band, which spans y 180 to 440.
        auto glass = put(*root, std::make_shared<LiquidGlassView>(styles[i]),
                         {24.0 + (i % 2) * 176, 150.0 + (i / 2) * 170, 166, 150});
        put(*glass, caption(names[i]), {16, 16, 130, 24});
    }
    screen.show(root);
    write("liquid_glass_styles");
}

TEST_F(KitSnapshotTest, GlassControls) {
    auto root = darkScreen();
    auto bar = put(*root, std::make_shared<LiquidGlassNavigationBar>(), {0, 47, 390, 56});
    bar->setTitle("找回密码");
    bar->setRightButtonIcon("gearshape.fill");
    auto card = put(*root, std::make_shared<LiquidGlassCardView>(), {24, 200, 342, 120});
    auto content = caption("玻璃卡片的内容");
    content->setFrame({0, 0, 300, 24});
    card->addSubview(content);
    put(*root, std::make_shared<LiquidGlassButton>(), {24, 340, 342, 50})->setTitle("玻璃按钮");
    put(*root, std::make_shared<LiquidGlassSearchBar>(), {24, 410, 342, 44});
    put(*root, std::make_shared<LiquidGlassAvatarView>(), {24, 480, 64, 64})
        ->setImage(ui::Image::fromColor(AppColors::neonPurple(), {64, 64}));
    // Starts at 760 and is 84 high, so it ends exactly at the window's bottom of 844.
    put(*root, std::make_shared<LiquidGlassTabBar>(), {0, 760, 390, 84});
    // Lies within the tab bar's frame and is added after it, so it is drawn on top.
    put(*root, std::make_shared<LiquidGlassTabIndicator>(), {20, 766, 60, 8});
    screen.show(root);
    write("glass_controls");
}

TEST_F(KitSnapshotTest, GlassSheet) {
    auto root = darkScreen();
    put(*root, caption("下层页面"), {24, 120, 300, 30});
    screen.show(root);
    auto sheet = std::make_shared<LiquidGlassSheetBackground>();
    // Shown after the root is on screen; the second that follows lets the sheet settle before the
    // picture.
    sheet->show(*root);
    screen.advance(1);
    write("glass_sheet");
}

} // namespace
