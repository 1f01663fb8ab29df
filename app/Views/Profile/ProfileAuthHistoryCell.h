#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class AuthBadgeView;
class TechCardView;
struct AuthApplicationItem;

namespace ui {
class Label;
}

namespace AuthCenter {

// One application: its level, review state in the state's colour, when it was sent and, for a
// rejected one with a note, why.
class ProfileAuthHistoryCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ProfileAuthHistoryCell";

    ProfileAuthHistoryCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ProfileAuthHistoryCell() override;

    void configure(const AuthApplicationItem& application);

    // The height of the row that shows `application` in a table `width` wide: `standardHeight`,
    // or as tall as a rejection reason's lines need.
    static double height(const AuthApplicationItem& application, double width);
    static constexpr double standardHeight = 100;

private:
    void setupView();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<AuthBadgeView> badgeView;
    std::shared_ptr<ui::Label> authTypeLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Label> reasonLabel;
};

} // namespace AuthCenter
