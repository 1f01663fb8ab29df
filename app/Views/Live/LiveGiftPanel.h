#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/View.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// The gift picker of the live rooms: eight fixed gifts, a count and the coin total. It knows no
// balance and charges nothing: a send hands the chosen gift's name and the count to the host and
// takes the panel out of its superview, as the close button does. The host decides what a send
// means and animates the panel in and out.
class LiveGiftPanel : public ui::View,
                      public ui::CollectionViewDataSource,
                      public ui::CollectionViewDelegateFlowLayout {
public:
    struct Gift {
        std::string name;
        std::string icon;
        int64_t price = 0;
        ui::Color color;
    };

    // The count stops here, so the total always fits.
    static constexpr int maxGiftCount = 9999;

    // The panel is its collection's data source, which a shared panel only can be.
    static std::shared_ptr<LiveGiftPanel> make(const ui::Rect& frame = {});
    ~LiveGiftPanel() override;

    // Called with the chosen gift's name and the count, before the panel leaves its superview.
    std::function<void(const std::string& giftName, int count)> onSendGift;

    const std::vector<Gift>& gifts() const { return giftTable; }
    int selectedGiftIndex() const { return selectedIndex; }
    int giftCount() const { return count; }

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    core::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                             ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    explicit LiveGiftPanel(const ui::Rect& frame);
    void setupUI();
    void setupConstraints();
    void closeTapped();
    void decreaseCount();
    void increaseCount();
    void sendTapped();
    void updateCount(int newCount);
    void updatePrice();

    const std::vector<Gift> giftTable;
    int selectedIndex = 0;
    int count = 1;

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::Button> minusButton;
    std::shared_ptr<ui::Label> countValueLabel;
    std::shared_ptr<ui::Button> plusButton;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Button> sendButton;
};
