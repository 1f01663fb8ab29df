/*
 * Checks the address view model: how the default address is chosen, and which changes fetch the
 * list again. Creating, editing and setting the default are followed by a new GET when they
 * succeed, while a delete shortens the list in place. The tests tell these apart by counting GET
 * requests and by the order of entries in the shared log, where completions are recorded next to
 * the model's callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedViewModelTest.h"
#include "ViewModels/AddressViewModel.h"
#include "support/MallSamples.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace mall = testsupport::mall;
using Strings = std::vector<std::string>;

class AddressViewModelTest : public FeedViewModelTest<AddressViewModel> {
protected:
    // Clears the log a second time after the load so that a test starts with its own entries. Each
    // call also adds one GET to the count that later checks rely on.
    void loadAddresses(const json& list) {
        backend().on("GET", "/trade/addresses", mall::ok(list));
        log.clear();
        model->loadAddresses();
        ASSERT_TRUE(waitForLog(4));
        log.clear();
    }
    // Writes to the same log as the model's callbacks, so a test can check where the answer falls
    // among them.
    std::function<void(bool)> recordAnswer() {
        return [this](bool ok) { log.push_back(ok ? "answer yes" : "answer no"); };
    }
};

TEST_F(AddressViewModelTest, TheDefaultAddressIsTheFirstMarkedElseTheFirst) {
    struct Case {
        json list;
        std::optional<int64_t> id;
    };
    // With 2 and 3 both marked, the earlier one in the list wins; with none marked, entry 1 is
    // taken; an empty list gives no address.
    const Case cases[] = {
        {json{mall::address(1, "A"), mall::address(2, "B", true), mall::address(3, "C", true)}, 2},
        {json{mall::address(1, "A"), mall::address(2, "B")}, 1},
        {json::array(), std::nullopt},
    };
    for (const Case& c : cases) {
        loadAddresses(c.list);
        const auto chosen = model->defaultAddress();
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.id);
    }
}

TEST_F(AddressViewModelTest, CreatingAndEditingSendTheFormAndLoadTheListAgain) {
    loadAddresses(json{mall::address(1, "A", true)});
    backend().on("POST", "/trade/addresses", mall::ok(mall::address(2, "B")));
    backend().on("PUT", "/trade/addresses/{id}", mall::done());
    // The blank name and empty region fields are sent as they are: the model neither trims nor
    // rejects them.
    model->createAddress(" ", "138", "", "", "", "科技园", false, recordAnswer());
    ASSERT_TRUE(waitForLog(7));
    // The first three entries belong to the POST, with the answer given before "loaded"; the last
    // four are the reload it triggers.
    EXPECT_EQ(log, (Strings{"loading", "answer yes", "loaded", "loading", "loaded", "success", "update"}));
    const json created = backend().requests("POST", "/trade/addresses").back().json();
    EXPECT_EQ(created, (json{{"name", " "},
                             {"phone", "138"},
                             {"province", ""},
                             {"city", ""},
                             {"district", ""},
                             {"detail", "科技园"},
                             {"is_default", false}}));

    model->updateAddress(1, "A", "139", "广东省", "深圳市", "南山区", "1号", true, recordAnswer());
    // The log was not cleared after the create, so the edit's seven entries bring it to 14.
    ASSERT_TRUE(waitForLog(14));
    const auto edit = backend().requests("PUT", "/trade/addresses/{id}").back();
    EXPECT_EQ(edit.path, "/trade/addresses/1");
    EXPECT_EQ(edit.json()["is_default"], true);
    // One GET from the set-up, one after the create and one after the edit.
    EXPECT_EQ(backend().requests("GET", "/trade/addresses").size(), 3u);

    backend().on("PUT", "/trade/addresses/{id}", mall::failure("手机号不对"));
    log.clear();
    model->updateAddress(1, "A", "1", "", "", "", "1号", true, recordAnswer());
    ASSERT_TRUE(waitForLog(4));
    // A failed edit ends with the error; no second "loading" follows because the list is not
    // fetched again.
    EXPECT_EQ(log, (Strings{"loading", "answer no", "loaded", "error 手机号不对"}));
}

TEST_F(AddressViewModelTest, DeletingShortensTheListWithoutALoadAndSettingTheDefaultLoadsIt) {
    loadAddresses(json{mall::address(1, "A", true), mall::address(2, "B")});
    // The replies are used in order: the first delete fails and leaves both rows, the second
    // succeeds and removes one.
    backend().on("DELETE", "/trade/addresses/{id}", std::vector<MockReply>{mall::failure("删除失败"), mall::done()});
    model->deleteAddress(2, recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(model->addresses.size(), 2u);
    log.clear();
    model->deleteAddress(2, recordAnswer());
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log, (Strings{"answer yes", "update"}));
    EXPECT_EQ(model->addresses.size(), 1u);
    // Still the set-up's GET alone, so the shorter list came from the model itself.
    EXPECT_EQ(backend().requests("GET", "/trade/addresses").size(), 1u);

    backend().on("POST", "/trade/addresses/{id}/default", mall::done());
    log.clear();
    // The id goes straight into the path: 2 is sent even though its delete has just succeeded, so
    // the model does not check it against its list.
    model->setDefault(2, recordAnswer());
    ASSERT_TRUE(waitForLog(5));
    EXPECT_EQ(backend().requests("POST", "/trade/addresses/{id}/default").back().path, "/trade/addresses/2/default");
    EXPECT_EQ(backend().requests("GET", "/trade/addresses").size(), 2u);
}

} // namespace
