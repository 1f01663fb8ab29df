#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A card of the fixed tool catalogues: a blue symbol, the tool's name and one line on it, from the
// leading edge. Each catalogue names its own card with the symbol's height and the spacing it
// wants:
//
//     class AIToolCell final : public AIToolCardCell {
//     public:
//         AIToolCell() : AIToolCardCell({.iconHeight = 28, .spacing = 6}) {}
//     };
class AIToolCardCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "AIToolCell";

    struct Metrics {
        double iconHeight;
        // Between the symbol, the name and the description.
        double spacing;
    };

    ~AIToolCardCell() override;

    void configure(const std::string& icon, const std::string& name, const std::string& description);

protected:
    explicit AIToolCardCell(Metrics metrics);

private:
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descLabel;
};
