#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {
class StackView;
}

namespace Profile {

// The settings rows, top to bottom.
enum class ProfileSettingsType { account, notification, privacy, about };

// One settings row: icon, title and chevron; a tap anywhere on it is reported.
class ProfileSettingsItemView : public ui::View {
public:
    ProfileSettingsItemView(const std::string& icon, const std::string& title);
    ~ProfileSettingsItemView() override;

    std::function<void()> onTap;

private:
    void setupUI(const std::string& icon, const std::string& title);
};

// Four rows divided by hairlines (none above the first or below the last).
class ProfileSettingsListView : public ui::View {
public:
    struct Item {
        ProfileSettingsType type;
        const char* icon;
        const char* title;
    };

    ProfileSettingsListView();
    ~ProfileSettingsListView() override;

    std::function<void(ProfileSettingsType)> onItemTapped;

private:
    void setupUI();
    std::shared_ptr<ui::View> createSeparator() const;

    std::shared_ptr<ui::StackView> stackView;
    std::vector<Item> items;
};

} // namespace Profile
