#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionReusableView.h"

namespace ui {
class Button;
class Label;
} // namespace ui

namespace LiveHome {

// The head of a live home section: a bold title on the left and, on request, a "更多 >" button on
// the right, which leads nowhere yet.
class HomeLiveSectionHeaderView : public ui::CollectionReusableView {
public:
    static constexpr const char* reuseIdentifier = "HomeLiveSectionHeaderView";

    HomeLiveSectionHeaderView();
    ~HomeLiveSectionHeaderView() override;

    void configure(const std::string& title, bool showMore);

private:
    void setupUI();

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> moreButton;
};

} // namespace LiveHome
