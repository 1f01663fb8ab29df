#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/drawing/Color.h"
#include "platform/ui/views/View.h"

namespace ui {
class StackView;
}

namespace Profile {

// The function entries, in the grid's order (left to right, then down).
enum class ProfileFunctionType {
    collection,
    history,
    wallet,
    orders,
    customerService,
    help,
    certification,
    steamBind,
    pointsMall,
    creator,
    dataCenter
};

// One grid entry: the icon over its title; a tap anywhere on it is reported.
class ProfileFunctionItemView : public ui::View {
public:
    ProfileFunctionItemView(const std::string& icon, const std::string& title, const ui::Color& color);
    ~ProfileFunctionItemView() override;

    std::function<void()> onTap;

private:
    void setupUI(const std::string& icon, const std::string& title, const ui::Color& color);
};

// Eleven entries three to a row (3, 3, 3 and 2; the last row's two each take half the width).
class ProfileFunctionGridView : public ui::View {
public:
    struct Item {
        ProfileFunctionType type;
        const char* icon;
        const char* title;
        const ui::Color& color;
    };

    ProfileFunctionGridView();
    ~ProfileFunctionGridView() override;

    std::function<void(ProfileFunctionType)> onItemTapped;

private:
    void setupUI();

    std::shared_ptr<ui::StackView> stackView;
    std::vector<Item> items;
};

} // namespace Profile
