#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace core {
class Bundle;
}
namespace ui {
class Label;
class ScrollView;
class View;
} // namespace ui

// A static page about the app: a header with icon, name and version, the app's information, its
// main features, document links and a rights notice. Built once when the view loads; it sends no
// request and its rows do nothing when tapped.
class AboutViewController : public ui::ViewController {
public:
    struct InfoRow {
        std::string title;
        std::string value;
    };

    AboutViewController();
    ~AboutViewController() override;

    // Name, version ("1.0.0" when the bundle has no text for it), build ("1" likewise) and size.
    static std::vector<InfoRow> appInfoRows(const core::Bundle& bundle);
    // The two-line rights notice for `year`.
    static std::string footerText(int year);

    void viewDidLoad() override;

private:
    void setupUI();
    void setupScrollView();
    void setupHeader();
    void setupAppInfo();
    void setupFeatures();
    void setupLinks();
    void setupFooter();

    std::shared_ptr<ui::Label> createSectionLabel(const std::string& title);
    std::shared_ptr<ui::View> createCard();
    std::shared_ptr<ui::View> createInfoRow(const std::string& title, const std::string& value);
    std::shared_ptr<ui::View> createFeatureRow(const std::string& icon, const std::string& title,
                                               const std::string& subtitle);
    std::shared_ptr<ui::View> createLinkRow(const std::string& title, const std::string& icon);
    // Stacks rows of `rowHeight` down `card`, the card ending with the last row.
    void stackRows(ui::View& card, const std::vector<std::shared_ptr<ui::View>>& rows, double rowHeight, double inset);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    // The bottom of the block placed last, for the next section to follow.
    std::shared_ptr<ui::View> lastBlock;
    bool firstSection = true;
};
