#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class Label;
}

namespace Recharge {

// One cell of the recharge centre's amount grid.
struct CoinPackage {
    int64_t id = 0;
    int64_t coins = 0;
    double price = 0;
    int64_t bonus = 0;

    // Saturates rather than overflowing.
    int64_t totalCoins() const;
};

// A coin is a hundredth of a yuan: a package sells 100 coins a yuan, and the balance, kept in yuan
// to the cent, holds as many coins as it holds cents.
constexpr int64_t coinsPerYuan = 100;

// The coins an amount buys: its whole yuan (rounded down) times 100, at least 1; and the whole
// bonus coins, at least 0. Amounts no integer holds saturate.
int64_t coinsForAmount(double amount);
int64_t bonusCoins(double bonus);
// The coins a balance in yuan holds, its cents; a finite balance no integer holds saturates.
int64_t coinsInBalance(double yuan);

// An amount of the grid: the coins, the price to the cent and "送<bonus>" when there is a bonus;
// marked with a blue border and tint when chosen.
class CoinPackageCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "CoinPackageCell";

    CoinPackageCell();
    ~CoinPackageCell() override;

    void configure(const CoinPackage& package, bool isSelected);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> coinsLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> bonusLabel;
};

} // namespace Recharge
