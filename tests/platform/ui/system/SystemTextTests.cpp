/*
 * Checks that system texts and stock bar button titles follow the current core::Locale, in Chinese
 * by default and in English once en_US is set.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Locale.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/system/SystemText.h"

namespace {

using Item = ui::BarButtonItem::SystemItem;

// Builds a throwaway item on each call, so the title reflects the locale set at that moment.
std::string stockTitle(Item item) { return ui::BarButtonItem(item, nullptr).displayTitle(); }

// The app's language is its bundle's development region (zh_CN), not the machine's locale.
TEST(SystemTextTest, TheSystemSpeaksTheAppsLanguage) {
    core::Locale::setCurrent(std::nullopt);
    EXPECT_EQ(core::Locale::current().identifier(), "zh_CN");
    EXPECT_EQ(ui::systemText("取消", "Cancel"), "取消");
    EXPECT_EQ(stockTitle(Item::Done), "完成");
    EXPECT_EQ(stockTitle(Item::Cancel), "取消");
    EXPECT_EQ(stockTitle(Item::Edit), "编辑");
    EXPECT_EQ(stockTitle(Item::Save), "存储");

    core::Locale::setCurrent(core::Locale("en_US"));
    EXPECT_EQ(stockTitle(Item::Cancel), "Cancel");
    EXPECT_EQ(stockTitle(Item::Done), "Done");
    // The locale is process-wide, so the override is removed for later tests.
    core::Locale::setCurrent(std::nullopt);
}

} // namespace
