/*
 * Checks the conversation between a search bar, its inner text field and its delegate. The fixture
 * puts a bar with a logging delegate in the window, the tests drive it with taps and keys, and the
 * log is compared as one ordered list. That catches missing, extra and misplaced calls alike.
 * Changes made from code must leave no entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"

namespace {

using testsupport::ControlTestFixture;

// Logs the callbacks in the order they arrive. The two flags let a test refuse editing or give up
// focus from inside the search callback, which is where a real screen would dismiss the keyboard.
class SearchLog : public ui::SearchBarDelegate {
public:
    bool allowBegin = true;
    bool resignOnSearch = false;
    std::vector<std::string> log;
    bool shouldBeginEditing(ui::SearchBar&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textDidBeginEditing(ui::SearchBar&) override { log.push_back("didBegin"); }
    void textDidEndEditing(ui::SearchBar&) override { log.push_back("didEnd"); }
    void textDidChange(ui::SearchBar&, const std::string& text) override { log.push_back("change:" + text); }
    void searchButtonClicked(ui::SearchBar& bar) override {
        log.push_back("search:" + bar.text());
        if (resignOnSearch) bar.resignFirstResponder();
    }
    void cancelButtonClicked(ui::SearchBar&) override { log.push_back("cancel"); }
};

class SearchBarTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        bar = add(std::make_shared<ui::SearchBar>(), {0, 100, 390, 56});
        bar->setPlaceholder("搜索直播");
        delegate = std::make_shared<SearchLog>();
        bar->setDelegate(delegate);
        bar->layoutIfNeeded();
    }
    std::shared_ptr<ui::SearchBar> bar;
    std::shared_ptr<SearchLog> delegate;
};

TEST_F(SearchBarTests, DelegateHearsTypingClearingAndTheSearchKey) {
    bar->setText("from code");
    EXPECT_EQ(bar->text(), "from code");
    EXPECT_EQ(bar->searchTextField().text(), "from code");
    // Back to empty before typing, so that the texts in the log hold just what the user entered.
    bar->setText("");
    EXPECT_TRUE(delegate->log.empty());

    dispatcher->tap(bar->searchTextField());
    ASSERT_TRUE(bar->isFirstResponder());
    dispatcher->typeText("王者");
    dispatcher->deleteBackward();
    // The search key reports and leaves the keyboard to the delegate.
    dispatcher->pressReturn();
    EXPECT_TRUE(bar->isFirstResponder());
    // Layout runs again so the clear button reflects the text typed since the last pass.
    bar->layoutIfNeeded();
    const ui::Button* clear = bar->searchTextField().clearButton();
    ASSERT_FALSE(clear->isHidden());
    dispatcher->tap(*clear);
    EXPECT_EQ(bar->text(), "");
    delegate->resignOnSearch = true;
    dispatcher->pressReturn();
    EXPECT_FALSE(bar->isFirstResponder());
    // Typing reports after each character and deleting reports the shortened text. The clear
    // button counts as a user change, hence the entry with nothing after the colon, and return
    // still searches when the text is empty.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldBegin", "didBegin", "change:王", "change:王者",
                                                       "change:王", "search:王", "change:", "search:", "didEnd"}));
}

TEST_F(SearchBarTests, RefusedBeginAndTheCancelButton) {
    delegate->allowBegin = false;
    dispatcher->tap(bar->searchTextField());
    EXPECT_FALSE(bar->isFirstResponder());

    EXPECT_TRUE(bar->cancelButton().isHidden());
    // Measured before the cancel button appears, because the field has to give up width to make
    // room for it.
    const double wide = bar->searchTextField().frame().size.width;
    bar->setShowsCancelButton(true);
    bar->layoutIfNeeded();
    EXPECT_FALSE(bar->cancelButton().isHidden());
    EXPECT_LT(bar->searchTextField().frame().size.width, wide);
    advance(1);
    dispatcher->tap(bar->cancelButton());
    // The refused tap stops after the question, with no didBegin, and cancelling does not depend
    // on the bar having focus.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldBegin", "cancel"}));
    EXPECT_EQ(bar->placeholder(), "搜索直播");
}

} // namespace
