#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace CustomerService {

struct FAQItem;
struct ContactMethod;

// A common question on one line, with the row's arrow.
class FAQCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "FAQCell";

    FAQCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~FAQCell() override;

    void configure(const FAQItem& item);

private:
    std::shared_ptr<ui::Label> questionLabel;
};

// A way to reach the service: its icon, title and subtitle, with the row's arrow.
class CustomerServiceCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "CustomerServiceCell";

    CustomerServiceCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~CustomerServiceCell() override;

    void configure(const ContactMethod& method);

private:
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
};

} // namespace CustomerService
