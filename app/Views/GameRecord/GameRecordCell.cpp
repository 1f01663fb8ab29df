/*
 * Draws one game as a rounded card and fills it from a GameItem. The views and their constraints
 * are built once, in the constructor; configure then rewrites the labels each time the table hands
 * the cell another game. Because cells are reused, whatever configure changes for one game it has
 * to set again for the next.
 */
#include "Views/GameRecord/GameRecordCell.h"

#include <initializer_list>
#include <string>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/GameModels.h"
#include "Utils/NumberText.h"
#include "Views/Common/FigureFit.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace GameRecordDetail {

namespace {

// Serves both as the label's width constraint and as the limit in configure's fit test. The two
// have to agree, or the test would judge a width the label does not have.
constexpr double nameColumnWidth = 60;

} // namespace

GameRecordCell::GameRecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      resultLabel(std::make_shared<ui::Label>()),
      modeLabel(std::make_shared<ui::Label>()),
      scoreLabel(std::make_shared<ui::Label>()),
      dateLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

GameRecordCell::~GameRecordCell() = default;

void GameRecordCell::setupUI() {
    // Only the card is painted. Its 4-point insets leave 72 points of an 80-point row and put 8
    // points between neighbouring cards.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);

    resultLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Bold));
    resultLabel->setTextColor(AppColors::primary());
    resultLabel->setTextAlignment(ui::TextAlignment::Center);
    // Provides the ellipsis for names that are still too long after configure has given them two
    // lines.
    resultLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    modeLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    modeLabel->setTextColor(AppColors::textPrimary());
    dateLabel->setFont(ui::Font::systemFont(12));
    dateLabel->setTextColor(AppColors::textTertiary());
    scoreLabel->setFont(ui::Font::systemFont(20, ui::FontWeight::Bold));
    scoreLabel->setTextColor(AppColors::primary());
    scoreLabel->setTextAlignment(ui::TextAlignment::Right);
    // The score is never squeezed: a long category or developer gives way and is cut instead.
    scoreLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);

    // All views join the tree before any constraint is made, since labels constrained to one
    // another need a common ancestor.
    contentView().addSubview(containerView);
    for (const auto& label :
         std::initializer_list<std::shared_ptr<ui::View>>{resultLabel, modeLabel, scoreLabel, dateLabel})
        containerView->addSubview(label);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(4);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    resultLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.width.equalTo(nameColumnWidth);
    });
    scoreLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });
    // The text starts 16 + 60 + 16 = 92 points into the card. Its trailing edge is a limit, not a
    // fixed position, so a long text stops 8 points short of the score.
    modeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(resultLabel->snp().trailing).offset(16);
        make.top.equalToSuperview().offset(16);
        make.trailing.lessThanOrEqualTo(scoreLabel->snp().leading).offset(-8);
    });
    dateLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(modeLabel->snp().leading);
        make.bottom.equalToSuperview().offset(-16);
        make.trailing.lessThanOrEqualTo(scoreLabel->snp().leading).offset(-8);
    });
}

void GameRecordCell::configure(const GameItem& game) {
    const std::string name = game.name.value_or("游戏");
    resultLabel->setText(name);
    // The column is narrow: a name that fits it on one line at the smallest size shrinks to fit;
    // a longer one takes two lines at that size and then ends in an ellipsis.
    const bool oneLine = smallestTextWidth(*resultLabel, name) <= nameColumnWidth;
    // Both the size and the line count are set on either path, because a reused cell may still
    // carry the other one. A name 58 points wide at the smallest size starts from 16 points on one
    // line; one of 75 exceeds 60 and gets two lines.
    resultLabel->setFont(ui::Font::systemFont(oneLine ? 16 : AppFonts::small().pointSize(), ui::FontWeight::Bold));
    resultLabel->setNumberOfLines(oneLine ? 1 : 2);
    shrinkText(*resultLabel);
    modeLabel->setText(game.category.value_or("未分类"));
    // A missing developer leaves the line blank, while a missing name or category gets a
    // substitute text.
    dateLabel->setText(game.developer.value_or(""));
    // A game nobody has rated has no score yet, not a score of 0.
    scoreLabel->setText(starRatingText(game.ratingCount == 0 ? std::nullopt : game.rating));
}

} // namespace GameRecordDetail
