/*
 * Checks the points mall against a mock back end: the balance line, the product grid with its
 * pictures, and the redemption that asks first and then sends. Opening the screen reads balance
 * and products by separate requests, and a redemption answered with true, or the screen shown
 * again, reads both once more. The tests therefore change the list route before the step that
 * causes a reload and count requests to tell whether one took place. Gates hold back pictures,
 * lists and redemptions, so that late answers and second taps meet the screen at a chosen moment.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Points/PointsMallViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/ScreenHarness.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* mallBalancePath = "/points/balance";
constexpr const char* mallProductsPath = "/points/products";
constexpr const char* redeemPath = "/points/redeem";

// A complete product except for its picture address; tests add image_url where they need one, or
// erase type to make a product that does not read.
json mallProduct(int64_t id, const char* name, int points) {
    return {{"id", id}, {"name", name}, {"description", "说明"}, {"points", points}, {"type", "virtual"}};
}

class PointsMallTest : public posttest::PostScreenTest {
protected:
    // Both routes must answer before the screen is shown, since it asks for both. The waits cover
    // the first request to each path, so on a second screen in the same test they are already met
    // by the first one's requests.
    void open(MockReply balance, MockReply products) {
        backend().on("GET", mallBalancePath, std::move(balance));
        backend().on("GET", mallProductsPath, std::move(products));
        show(std::make_shared<PointsMallViewController>());
        waitForRequests("GET", mallProductsPath, 1);
        waitForRequests("GET", mallBalancePath, 1);
    }
    ui::CollectionView* grid() const { return harness->find<ui::CollectionView>(); }
    // -1 stands for no grid at all, which keeps it apart from a grid with 0 items.
    int items() const { return grid() ? grid()->numberOfItems(0) : -1; }
    std::size_t sent(const char* method, const char* path) { return backend().requests(method, path).size(); }
    // The picture of the card at `item`: its image view inside the cell.
    ui::ImageView* picture(int item) const {
        std::shared_ptr<ui::CollectionViewCell> cell = grid() ? grid()->cellForItemAt({0, item}) : nullptr;
        if (!cell) return nullptr;
        return harness->find<ui::ImageView>([&cell](const ui::ImageView& v) { return v.isDescendant(cell.get()); });
    }
    // A picture drawn from the address's bytes, not the card's symbol.
    bool showsPicture(int item) const {
        ui::ImageView* view = picture(item);
        return view && view->image() && testsupport::ScreenHarness::symbolName(*view).empty();
    }
    // Registers the picture at the server's root and returns the origin plus the path, ready to be
    // used as a product's image_url.
    std::string servePicture(const char* path, MockReply reply) {
        backend().onRoot("GET", path, std::move(reply));
        return backend().origin() + path;
    }
    // Encodes a real 8 by 8 picture, so that it decodes like any other. The string is built from
    // both ends of the byte vector because a PNG holds zero bytes, at which a C string would stop.
    static MockReply png(ui::Color colour) {
        const std::vector<std::uint8_t> bytes = ui::Image::fromColor(colour, {8, 8})->pngData();
        return MockReply::text(std::string(bytes.begin(), bytes.end()), 200, "image/png");
    }
};

TEST_F(PointsMallTest, ShowsThePointsAndTheProducts) {
    json withPicture = mallProduct(2, "战队徽章 · 金属材质限量版，附赠收藏证书与专属编号", 1200);
    // The mock back end does not serve this address; the card has to show its name and points
    // without the picture.
    withPicture["image_url"] = "http://127.0.0.1:9/none.png";
    open(MockReply::envelope(1200), MockReply::envelope(json::array({mallProduct(1, "改名卡", 500), withPicture})));
    EXPECT_TRUE(harness->findByText("当前积分: 1200"));
    ASSERT_EQ(items(), 2);
    EXPECT_TRUE(harness->findByText("改名卡"));
    EXPECT_TRUE(harness->findByText("500 积分"));
    EXPECT_TRUE(harness->findByText("1200 积分"));
    EXPECT_EQ(grid()->cellForItemAt({0, 1})->frame().height(), 180) << "a long name keeps the card's height";
    EXPECT_TRUE(harness->snapshot("points/mall.png"));
}

TEST_F(PointsMallTest, ACardShowsThePictureAtItsAddressAndKeepsItsSymbolOtherwise) {
    struct Case {
        const char* name;
        std::string address;    // empty: the product has no picture address
        const char* servedPath; // the path asked for, or none
        bool shows;
    };
    // servePicture runs while this list is built, so the three routes exist before the screen
    // opens, and each case holds the full address it returned.
    const std::vector<Case> cases = {
        {"a picture", servePicture("/pictures/badge.png", png(ui::Color(1, 0, 0, 1))), "/pictures/badge.png", true},
        {"bytes that are no picture",
         servePicture("/pictures/page.png", MockReply::text("<html>gone</html>", 200, "text/html")),
         "/pictures/page.png", false},
        {"a missing picture", servePicture("/pictures/none.png", MockReply::text("", 404, "text/plain")),
         "/pictures/none.png", false},
        {"a file address", "file:///etc/passwd", nullptr, false},
        {"no address", "", nullptr, false},
    };
    // One name for each case in the same order; the check below keeps the two lists at the same
    // length, as names[i] is read for every case.
    const char* names[] = {"战队徽章", "头像框", "改名卡", "聊天气泡", "经验卡"};
    ASSERT_EQ(std::size(names), cases.size());
    json products = json::array();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        json product = mallProduct(static_cast<int64_t>(i + 1), names[i], 100);
        if (!cases[i].address.empty()) product["image_url"] = cases[i].address;
        products.push_back(product);
    }
    open(MockReply::envelope(500), MockReply::envelope(products));
    ASSERT_EQ(items(), static_cast<int>(cases.size()));
    // First the three requests, then the one picture that can show, then settle: a picture shown
    // wrongly in another card has had its time to appear before the loop looks.
    for (const Case& c : cases)
        if (c.servedPath) waitForRequests("GET", c.servedPath, 1);
    waitFor([&] { return showsPicture(0); }, "the served picture");
    settle();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ui::ImageView* view = picture(static_cast<int>(i));
        ASSERT_TRUE(view);
        EXPECT_EQ(showsPicture(static_cast<int>(i)), cases[i].shows);
        if (!cases[i].shows) {
            EXPECT_EQ(testsupport::ScreenHarness::symbolName(*view), "gift");
        }
        if (cases[i].servedPath) {
            EXPECT_EQ(sent("GET", cases[i].servedPath), 1u) << "asked for once";
        }
    }
    EXPECT_EQ(backend().requestCount(), 5u) << "the balance, the list and the three web addresses only";
    EXPECT_TRUE(harness->snapshot("points/mall-pictures.png"));
}

TEST_F(PointsMallTest, APictureThatArrivesAfterItsCardShowsAnotherProductIsNotShown) {
    // Keeps the first product's picture on its way until the card has passed to another product.
    auto held = std::make_shared<testsupport::MockGate>();
    json first = mallProduct(7, "改名卡", 500);
    first["image_url"] = servePicture("/pictures/rename.png", png(ui::Color(1, 0, 0, 1)).heldUntil(held));
    open(MockReply::envelope(900), MockReply::envelope(json::array({first})));
    waitForRequests("GET", "/pictures/rename.png", 1);

    // A redemption reloads the list; the same card now shows a product without a picture.
    backend().on("GET", mallProductsPath, MockReply::envelope(json::array({mallProduct(8, "头像框", 300)})));
    // The list route already gives product 8 at this point, so the reload after the redemption
    // brings a different product into the only card.
    backend().on("POST", redeemPath, MockReply::envelope(true));
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("兑换"));
    // Two loads: one from opening the screen, one from the redemption.
    waitForRequests("GET", mallProductsPath, 2);
    waitFor([&] { return harness->findByText("头像框") != nullptr; }, "the reloaded list");
    // The picture for product 7 arrives only now, and settle lets the screen deal with it before
    // the card is checked.
    held->open();
    settle();
    ASSERT_EQ(items(), 1);
    ASSERT_TRUE(picture(0));
    EXPECT_FALSE(showsPicture(0)) << "the earlier product's picture stays off the new product";
    EXPECT_EQ(testsupport::ScreenHarness::symbolName(*picture(0)), "gift");
}

TEST_F(PointsMallTest, RedeemingAsksFirstAndOnlyATrueAnswerIsDone) {
    // These replies are bare JSON without the envelope the other tests use; the screen has to read
    // both forms.
    open(MockReply::json(300), MockReply::json(json::array({mallProduct(7, "改名卡", 500)})));
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "改名卡");
    EXPECT_EQ(alert->message(), "确定用 500 积分兑换？");
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    // Gives a request time to go out, so that the zero below means something.
    settle();
    EXPECT_EQ(sent("POST", redeemPath), 0u) << "cancelling sends nothing";

    struct Case {
        const char* name;
        MockReply reply;
        const char* toast;
        bool reloads;
    };
    const Case cases[] = {
        {"true", MockReply::envelope(true), "兑换成功", true},
        {"false", MockReply::envelope(false), "兑换失败，请稍后再试", false},
        {"refused in the envelope", MockReply::envelope(nullptr, 400, "积分不足"), "积分不足", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("POST", redeemPath, c.reply);
        // The counts grow from case to case, so each case measures from its own start. Products
        // are loaded once on opening and again after "true", which makes 2; "false" and the
        // refusal must leave it at 2.
        const std::size_t productLoads = sent("GET", mallProductsPath);
        const std::size_t balanceLoads = sent("GET", mallBalancePath);
        const std::size_t redeems = sent("POST", redeemPath);
        ASSERT_TRUE(harness->tap("改名卡"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("兑换"));
        waitForRequests("POST", redeemPath, redeems + 1);
        // Compares the whole body, so a further field beside product_id would fail as well.
        EXPECT_EQ(backend().requests("POST", redeemPath).back().json(), (json{{"product_id", 7}}));
        EXPECT_TRUE(toastShows(c.toast));
        if (c.reloads) {
            waitForRequests("GET", mallProductsPath, productLoads + 1);
            waitForRequests("GET", mallBalancePath, balanceLoads + 1);
        }
        // Checked in all cases, after the wait where there is one: a single reload after "true",
        // none otherwise.
        EXPECT_EQ(sent("GET", mallProductsPath), productLoads + (c.reloads ? 1 : 0));
        EXPECT_EQ(sent("GET", mallBalancePath), balanceLoads + (c.reloads ? 1 : 0));
        // The balance route keeps answering 300, so the line stays the same whether or not it was
        // read again.
        EXPECT_TRUE(harness->findByText("当前积分: 300"));
    }
}

TEST_F(PointsMallTest, AListWithABadProductIsNoListAndARedemptionKeepsWhatShows) {
    // One product without a type spoils the whole list: the sound product beside it must not show
    // either.
    json noType = mallProduct(2, "战队徽章", 1200);
    noType.erase("type");
    open(MockReply::envelope(nullptr, 500, "维护中"),
         MockReply::envelope(json::array({mallProduct(1, "改名卡", 500), noType})));
    EXPECT_FALSE(harness->findByText("改名卡")) << "a list with a bad product is no list";
    EXPECT_FALSE(harness->findContainingText("当前积分")) << "no balance, no line";

    // Lets go of the first screen's navigation before a second mall is opened on the same back
    // end; the request counts carry on from the first.
    navigation.reset();
    open(MockReply::envelope(80), MockReply::envelope(json::array({mallProduct(1, "改名卡", 500)})));
    ASSERT_EQ(items(), 1);
    backend().on("GET", mallProductsPath, MockReply::envelope(json::array({noType})));
    auto redeemed = std::make_shared<testsupport::MockGate>();
    // The redemption is held, so the second confirmation falls while the first has no answer yet.
    backend().on("POST", redeemPath, MockReply::envelope(true).heldUntil(redeemed));
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("兑换"));
    // The question still comes up a second time; it is the sending after it that must not happen
    // twice.
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("兑换")) << "asked again while the first is on its way";
    waitForRequests("POST", redeemPath, 1);
    redeemed->open();
    settle();
    EXPECT_EQ(sent("POST", redeemPath), 1u) << "one redemption at a time";
    // Three loads: one for each of the two screens opened, and the reload after the redemption,
    // which gets the list that does not read.
    waitFor([&] { return sent("GET", mallProductsPath) >= 3; }, "the reload");
    settle();
    EXPECT_EQ(items(), 1) << "a reload that does not read keeps the grid";
}

// Shown again, the balance and the products are read again quietly: what shows stays meanwhile,
// the answers replace it, and the replies of an earlier return, held until after, change nothing.
TEST_F(PointsMallTest, ShownAgainTheMallIsReadAgainQuietly) {
    open(MockReply::envelope(300), MockReply::envelope(json::array({mallProduct(1, "改名卡", 500)})));
    settle();
    // An empty screen is put on top and taken off again without animation; the half seconds let
    // what follows from each step run.
    const auto coverAndUncover = [&] {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        navigation->popViewController(false);
        harness->advance(0.5);
    };
    // One gate holds both answers. They carry the old values, 300 points and one product, so
    // taking them late would visibly undo the newer 120 points and two products.
    auto earlier = std::make_shared<testsupport::MockGate>();
    backend().on("GET", mallBalancePath, MockReply::envelope(300).heldUntil(earlier));
    backend().on("GET", mallProductsPath,
                 MockReply::envelope(json::array({mallProduct(1, "改名卡", 500)})).heldUntil(earlier));
    coverAndUncover();
    // Both the balance and the list have to be out and waiting before the screen is covered a
    // second time.
    ASSERT_TRUE(backend().waitForHeldReplies(2)) << "shown again, the mall is read again";
    EXPECT_EQ(items(), 1);
    EXPECT_TRUE(harness->findByText("当前积分: 300"));

    backend().on("GET", mallBalancePath, MockReply::envelope(120));
    backend().on("GET", mallProductsPath,
                 MockReply::envelope(json::array({mallProduct(1, "改名卡", 500), mallProduct(2, "头像框", 100)})));
    coverAndUncover();
    // Waits for both new answers, so that the old ones are let in strictly after them.
    waitFor([&] { return items() == 2 && harness->findByText("当前积分: 120"); }, "the mall of now");
    earlier->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_EQ(items(), 2) << "the earlier return's late replies change nothing";
    EXPECT_TRUE(harness->findByText("当前积分: 120"));
    // A quiet reload says nothing, neither for the new answers nor for the late ones.
    EXPECT_TRUE(harness->toastTexts().empty());
}

} // namespace
