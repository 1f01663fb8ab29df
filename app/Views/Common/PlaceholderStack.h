#pragma once

#include <initializer_list>
#include <memory>

namespace ui {
class StackView;
class View;
} // namespace ui

// The layout the placeholder views share: a picture 80 points square above the other members,
// all in a vertical stack centred in the host and kept 32 points from its sides; a host without a
// height of its own is as tall as the stack.
class PlaceholderStack {
public:
    static void install(ui::View& host, const std::shared_ptr<ui::StackView>& stack,
                        const std::shared_ptr<ui::View>& picture,
                        std::initializer_list<std::shared_ptr<ui::View>> below);

    // Where a screen puts its placeholders (an empty state, an error view): each added to `host`,
    // centred over `area` (the list it stands in for, or the host itself), 0.8 of the host's width.
    static void centreOver(ui::View& host, ui::View& area,
                           std::initializer_list<std::shared_ptr<ui::View>> placeholders);
};
