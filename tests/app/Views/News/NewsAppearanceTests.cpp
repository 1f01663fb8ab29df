#include <gtest/gtest.h>

#include <memory>

#include "Views/News/GameNewsDetailViewController.h"
#include "platform/ui/drawing/Color.h"
#include "support/SampleScreenTest.h"

namespace {

// The family's screens in the light appearance, filled by the sample back end.
class NewsAppearanceTest : public testsupport::SampleScreenTest {};

TEST_F(NewsAppearanceTest, AnArticleInTheLightAppearance) {
    showTabs(ui::UserInterfaceStyle::Light, 0);
    push(std::make_shared<GameNewsDetailViewController>(2001));
    snapshot("news/light-article.png");
}

} // namespace
