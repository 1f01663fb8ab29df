/*
 * Shows one recharge package as a grid cell and holds the arithmetic between yuan and coins.
 * Amounts arrive as doubles and pass through coinCount, which turns them into whole int64_t counts
 * without casting a value the integer can't hold. The cell is built once with its look and layout
 * fixed, and configure then fills in a package's figures and the chosen look. It can be called
 * again for another package, as it sets each part that varies.
 */
#include "Views/Recharge/CoinPackageCell.h"

#include <cmath>
#include <limits>

#include "Constants/AppColors.h"
#include "Utils/NumberText.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Recharge {

namespace {

// A whole number of coins no smaller than `floor`, saturating at the largest one.
int64_t coinCount(double value, int64_t floor) {
    // Written as a negated >= so that NaN, which fails the comparison, lands on the floor too
    // instead of reaching the cast.
    if (!(value >= static_cast<double>(floor))) return floor;
    // The limit is 2 to the 63rd, one past the largest int64_t and exact as a double; casting it
    // or more would be undefined.
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(value);
}

} // namespace

int64_t CoinPackage::totalCoins() const {
    int64_t total = 0;
    if (__builtin_add_overflow(coins, bonus, &total)) return std::numeric_limits<int64_t>::max();
    return total;
}

// 12.99 is floored to 12 and gives 1200 coins; 0.5 floors to 0 and is raised to 1.
int64_t coinsForAmount(double amount) { return coinCount(std::floor(amount) * coinsPerYuan, 1); }

int64_t bonusCoins(double bonus) { return coinCount(std::floor(bonus), 0); }

int64_t coinsInBalance(double yuan) {
    // Rounded, not cut: 0.29 yuan is 28.999... hundredths in binary and holds 29 coins.
    const double coins = std::round(yuan * coinsPerYuan);
    // A negative balance is counted by its size and the sign put back, since a floor of 0 would
    // turn it into nothing: -0.29 gives -29.
    if (coins < 0) return -coinCount(-coins, 0);
    return coinCount(coins, 0);
}

CoinPackageCell::CoinPackageCell()
    : containerView(std::make_shared<ui::View>()),
      coinsLabel(std::make_shared<ui::Label>()),
      priceLabel(std::make_shared<ui::Label>()),
      bonusLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

CoinPackageCell::~CoinPackageCell() = default;

void CoinPackageCell::setupUI() {
    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);
    // The border is there from the start but clear; configure shows it by changing only its
    // colour.
    containerView->layer().setBorderWidth(2);
    containerView->layer().setBorderColor(ui::Color::clear());
    contentView().addSubview(containerView);
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });

    coinsLabel->setFont(ui::Font::boldSystemFont(18));
    coinsLabel->setTextColor(AppColors::textPrimary());
    priceLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    priceLabel->setTextColor(AppColors::primary());
    bonusLabel->setFont(ui::Font::systemFont(10, ui::FontWeight::Medium));
    bonusLabel->setTextColor(AppColors::accentGold());
    bonusLabel->setHidden(true);
    for (const auto& label : {coinsLabel, priceLabel, bonusLabel}) {
        label->setTextAlignment(ui::TextAlignment::Center);
        // A figure too long for the cell shrinks rather than being cut.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        containerView->addSubview(label);
    }
    // The three lines sit a little above the middle, so that the bonus line keeps clear of the
    // border of a chosen cell.
    coinsLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX.equalToSuperview();
        make.centerY.equalToSuperview().offset(-14);
        // Limits rather than fixed edges: a short figure stays centred, and a long one stops 4
        // points from each side and shrinks there.
        make.leading.greaterThanOrEqualToSuperview().offset(4);
        make.trailing.lessThanOrEqualToSuperview().offset(-4);
    });
    priceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(coinsLabel->snp().bottom).offset(4);
        make.centerX.equalToSuperview();
        make.leading.greaterThanOrEqualToSuperview().offset(4);
        make.trailing.lessThanOrEqualToSuperview().offset(-4);
    });
    bonusLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(priceLabel->snp().bottom).offset(2);
        make.centerX.equalToSuperview();
        make.leading.greaterThanOrEqualToSuperview().offset(4);
        make.trailing.lessThanOrEqualToSuperview().offset(-4);
    });
}

void CoinPackageCell::configure(const CoinPackage& package, bool isSelected) {
    coinsLabel->setText(std::to_string(package.coins));
    priceLabel->setText(priceText(package.price));
    bonusLabel->setHidden(package.bonus <= 0);
    bonusLabel->setText(package.bonus > 0 ? "送" + std::to_string(package.bonus) : "");
    containerView->layer().setBorderColor(isSelected ? AppColors::primary() : ui::Color::clear());
    containerView->setBackgroundColor(isSelected ? AppColors::primary().withAlphaComponent(0.1) : AppColors::surface());
}

} // namespace Recharge
