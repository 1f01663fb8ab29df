/*
 * Builds the panel, answers its collection view's questions and turns taps into a send or a close.
 * The state is two integers, the selected index and the count, and both feed one total: a change
 * to either ends in updateCount, which rewrites the count label and then the price label.
 * Construction has two stages, because the constructor can lay out views and attach button actions
 * but cannot yet hand out a weak pointer to the panel; make() does that once a shared pointer owns
 * it. Both ways out, sending and closing, keep the panel alive while it removes itself.
 */
#include "Views/Live/LiveGiftPanel.h"

#include "Constants/AppColors.h"
#include "Views/Live/GiftCell.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace {

// Each row follows the order of Gift's fields: name, icon, price in coins, colour. A row's
// position is what selectedIndex refers to, and its name is what onSendGift reports, so renaming a
// gift changes what the host receives.
std::vector<LiveGiftPanel::Gift> makeGiftTable() {
    return {
        {"小心心", "heart.fill", 1, AppColors::neonPurple()},
        {"棒棒糖", "candybarphone", 10, AppColors::cyberCyan()},
        {"玫瑰花", "flower", 52, ui::Color::systemPink()},
        {"小皇冠", "crown.fill", 99, ui::Color::systemYellow()},
        {"小星星", "sparkles", 199, AppColors::neonPurple()},
        {"火箭", "rocket.fill", 520, AppColors::cyberCyan()},
        {"城堡", "building.2.fill", 1314, ui::Color::systemPink()},
        {"嘉年华", "party.popper", 5200, ui::Color::systemYellow()},
    };
}

// Gives a single row that scrolls sideways: with 8 pt of inset above and below, a 140 pt cell
// takes 156 of the 160 pt that setupConstraints gives the collection, so a second row has no room.
std::shared_ptr<ui::CollectionViewFlowLayout> makeGiftLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(8);
    layout->setMinimumInteritemSpacing(8);
    layout->setSectionInset({8, 16, 8, 16});
    layout->setItemSize({80, 140});
    return layout;
}

std::shared_ptr<ui::Button> makeSymbolButton(const char* symbol, const ui::Color& tint) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol));
    button->setTintColor(tint);
    return button;
}

} // namespace

std::shared_ptr<LiveGiftPanel> LiveGiftPanel::make(const ui::Rect& frame) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new inside
    // a shared_ptr.
    std::shared_ptr<LiveGiftPanel> panel(new LiveGiftPanel(frame));
    // Both links back to the panel are weak: the panel owns the collection view, and a strong
    // pointer the other way would keep the two alive forever.
    panel->collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(panel));
    panel->collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(panel));
    return panel;
}

LiveGiftPanel::LiveGiftPanel(const ui::Rect& frame)
    : ui::View(frame),
      giftTable(makeGiftTable()),
      titleLabel(std::make_shared<ui::Label>()),
      closeButton(makeSymbolButton("xmark.circle.fill", AppColors::textTertiary())),
      collectionView(std::make_shared<ui::CollectionView>(makeGiftLayout())),
      countLabel(std::make_shared<ui::Label>()),
      minusButton(makeSymbolButton("minus.circle.fill", AppColors::textSecondary())),
      countValueLabel(std::make_shared<ui::Label>()),
      plusButton(makeSymbolButton("plus.circle.fill", AppColors::cyberCyan())),
      priceLabel(std::make_shared<ui::Label>()),
      sendButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
    // Fills the price label, which setupUI leaves without text. The first gift costs 1 and the
    // count starts at 1, so the panel opens with "合计: 1 金币".
    updatePrice();
}

LiveGiftPanel::~LiveGiftPanel() = default;

void LiveGiftPanel::setupUI() {
    // The panel lies over its room in front of everything; tools and tests know it by this name.
    setAccessibilityIdentifier("liveGiftPanel");
    setBackgroundColor(AppColors::darkSurface());
    layer().setCornerRadius(20);
    layer().setMaskedCorners(ui::RectCorner::TopLeft | ui::RectCorner::TopRight);
    layer().setBorderWidth(1);
    layer().setBorderColor(AppColors::border());

    titleLabel->setText("送礼物");
    titleLabel->setFont(ui::Font::boldSystemFont(16));
    titleLabel->setTextColor(AppColors::textPrimary());
    addSubview(titleLabel);

    addSubview(closeButton);

    collectionView->setBackgroundColor(ui::Color::clear());
    collectionView->setShowsHorizontalScrollIndicator(false);
    // The class must be registered before the first dequeue under this identifier, and it has to
    // be the type that cellForItemAt casts to.
    collectionView->registerClass<LiveGift::GiftCell>(LiveGift::GiftCell::reuseIdentifier);
    addSubview(collectionView);

    countLabel->setText("数量:");
    countLabel->setFont(ui::Font::systemFont(14));
    countLabel->setTextColor(AppColors::textSecondary());
    addSubview(countLabel);

    addSubview(minusButton);

    // Matches the initial value of count. From the first change on, updateCount writes this label.
    countValueLabel->setText("1");
    countValueLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    countValueLabel->setTextColor(AppColors::textPrimary());
    countValueLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(countValueLabel);

    addSubview(plusButton);

    priceLabel->setFont(ui::Font::systemFont(14));
    priceLabel->setTextColor(AppColors::textSecondary());
    priceLabel->setTextAlignment(ui::TextAlignment::Right);
    addSubview(priceLabel);

    sendButton->setTitle("赠送");
    sendButton->titleLabel().setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    sendButton->setTintColor(ui::Color::white());
    sendButton->setTitleColor(ui::Color::white());
    sendButton->setBackgroundColor(AppColors::neonPurpleLight());
    // Half of the button's 40 pt height, which rounds its ends fully; change the two together.
    sendButton->layer().setCornerRadius(20);
    addSubview(sendButton);

    // Has to follow the last addSubview, since the constraints tie sibling views to each other
    // through their common superview.
    setupConstraints();

    // The buttons live inside the panel, so the panel outlives every tap on them.
    closeButton->addAction([this](ui::Control&) { closeTapped(); }, ui::ControlEvent::TouchUpInside);
    minusButton->addAction([this](ui::Control&) { decreaseCount(); }, ui::ControlEvent::TouchUpInside);
    plusButton->addAction([this](ui::Control&) { increaseCount(); }, ui::ControlEvent::TouchUpInside);
    sendButton->addAction([this](ui::Control&) { sendTapped(); }, ui::ControlEvent::TouchUpInside);
}

// Hangs the views in a chain: title, then the gift row below it, then the count label, on whose
// centre the rest of the bottom row is aligned. From the count label's trailing edge the minus
// button starts at 12 pt, the number at 48, the plus button at 96, and that ends at 124. Nothing
// here fixes the panel's own size.
void LiveGiftPanel::setupConstraints() {
    titleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.equalToSuperview().offset(20);
    });
    closeButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.trailing.equalToSuperview().offset(-16);
        make.size.equalTo(core::Size{28, 28});
    });
    collectionView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview();
        make.height.equalTo(160);
    });
    countLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(collectionView->snp().bottom).offset(16);
        make.leading.equalToSuperview().offset(20);
    });
    minusButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(countLabel->snp().trailing).offset(12);
        make.centerY.equalTo(countLabel);
        make.size.equalTo(core::Size{28, 28});
    });
    countValueLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(minusButton->snp().trailing).offset(8);
        make.centerY.equalTo(countLabel);
        // A fixed width keeps the plus button in place while the number grows from one digit to
        // four.
        make.width.equalTo(40);
    });
    plusButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(countValueLabel->snp().trailing).offset(8);
        make.centerY.equalTo(countLabel);
        make.size.equalTo(core::Size{28, 28});
    });
    // On a phone-wide panel a total of four digits needs more than the row leaves it: the gap
    // before it and then the send button (down to 72 pt) give way, so the total is read whole.
    priceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.greaterThanOrEqualTo(plusButton->snp().trailing).offset(8);
        make.leading.equalTo(plusButton->snp().trailing).offset(20).priority(ui::ConstraintPriority::low);
        make.trailing.equalTo(sendButton->snp().leading).offset(-12);
        make.centerY.equalTo(countLabel);
    });
    sendButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-20);
        make.centerY.equalTo(countLabel);
        make.height.equalTo(40);
        make.width.lessThanOrEqualTo(100);
        make.width.greaterThanOrEqualTo(72);
        // Below required priority, so it is a wish: the button is 100 pt wide where there is room
        // and may shrink as far as the required minimum of 72.
        make.width.equalTo(100).priority(700);
    });
}

int LiveGiftPanel::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(giftTable.size()); }

std::shared_ptr<ui::CollectionViewCell> LiveGiftPanel::cellForItemAt(ui::CollectionView& view,
                                                                     ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<LiveGift::GiftCell>(
        view.dequeueReusableCell(LiveGift::GiftCell::reuseIdentifier, indexPath));
    // The cast gives null for a cell of another type, and null is then returned. An index outside
    // the table leaves the cell as it was dequeued.
    if (cell && indexPath.item() >= 0 && indexPath.item() < static_cast<int>(giftTable.size())) {
        const Gift& gift = giftTable[static_cast<size_t>(indexPath.item())];
        // The cell takes the icon before the name, the reverse of the order in the table. The last
        // argument marks the selected gift, so a change of selection shows once the cells are
        // configured again.
        cell->configure(gift.icon, gift.name, gift.price, gift.color, indexPath.item() == selectedIndex);
    }
    return cell;
}

// Repeats the item size set in makeGiftLayout; the two should stay equal, and within the
// collection's 160 pt height.
core::Size LiveGiftPanel::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return {80, 140};
}

void LiveGiftPanel::didSelectItemAt(ui::CollectionView& view, ui::IndexPath indexPath) {
    // This check is what lets updatePrice and sendTapped index the table unchecked: selectedIndex
    // starts at 0 and is written nowhere else, and the table is const.
    if (indexPath.item() < 0 || indexPath.item() >= static_cast<int>(giftTable.size())) return;
    selectedIndex = indexPath.item();
    // Starts the new gift at one, and must come after the index is set because the total is worked
    // out from it. With three 玫瑰花 at 156 coins, a tap on 火箭 gives a count of 1 and 520 coins.
    // Tapping the gift already selected resets the count too.
    updateCount(1);
    view.reloadData();
}

// Stops at 1, so a send never carries a zero count; at the limit a tap changes nothing.
void LiveGiftPanel::decreaseCount() {
    if (count > 1) updateCount(count - 1);
}

void LiveGiftPanel::increaseCount() {
    if (count < maxGiftCount) updateCount(count + 1);
}

// Does not check the range itself: its callers keep the count between 1 and maxGiftCount.
void LiveGiftPanel::updateCount(int newCount) {
    count = newCount;
    countValueLabel->setText(std::to_string(count));
    updatePrice();
}

void LiveGiftPanel::updatePrice() {
    // The price is 64-bit, so the product is too. The largest total is 5200 * 9999 = 51,994,800.
    const int64_t total = giftTable[static_cast<size_t>(selectedIndex)].price * count;
    priceLabel->setText("合计: " + std::to_string(total) + " 金币");
}

void LiveGiftPanel::sendTapped() {
    const Gift& gift = giftTable[static_cast<size_t>(selectedIndex)];
    // The host may drop its hold on the panel from inside the callback.
    auto keepAlive = shared_from_this();
    // The name is a reference into the panel's own table, which keepAlive holds valid during the
    // callback. With no callback set, the tap just closes the panel.
    if (onSendGift) onSendGift(gift.name, count);
    removeFromSuperview();
}

void LiveGiftPanel::closeTapped() {
    // The superview may hold the last shared pointer, and removal would then destroy the panel in
    // the middle of its own button action. onSendGift is not called on this path.
    auto keepAlive = shared_from_this();
    removeFromSuperview();
}
