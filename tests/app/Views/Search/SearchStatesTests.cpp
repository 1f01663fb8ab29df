#include <gtest/gtest.h>

#include <memory>

#include "Views/Search/SearchResultsViewController.h"
#include "support/StateScreenTest.h"

namespace {

// Search results, opened from the Home tab, in the states users meet.
class SearchStatesTest : public testsupport::StateScreenTest {};

TEST_F(SearchStatesTest, ASearchOffline)
{
    goOffline();
    showInTab(std::make_shared<SearchResultsViewController>("王者荣耀"), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilToast("网络错误"));
    EXPECT_TRUE(harness->snapshot("search/state-offline.png"));
}

} // namespace
