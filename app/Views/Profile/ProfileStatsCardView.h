#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

struct UserStatsItem;

namespace ui {
class Label;
class StackView;
} // namespace ui

namespace Profile {

// The four tiles of the statistics card, from the leading edge.
enum class ProfileStatType { following, followers, likes, points };

// One tile: a count over its caption; a tap anywhere on it is reported.
class ProfileStatItemView : public ui::View {
public:
    ProfileStatItemView(const std::string& title, const std::string& value);
    ~ProfileStatItemView() override;

    std::function<void()> onTap;
    void setValue(const std::string& value);

private:
    void setupUI(const std::string& title, const std::string& value);

    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<ui::Label> titleLabel;
};

// Following, followers, likes and points, each "--" (not known) until filled; 92 points tall.
class ProfileStatsCardView : public ui::View {
public:
    ProfileStatsCardView();
    ~ProfileStatsCardView() override;

    // Looked up at tap time, so one set after the tiles exist counts for all of them.
    std::function<void(ProfileStatType)> onStatTapped;

    // Following, followers, the post count on the likes tile (the record counts no likes) and
    // the points, in plain decimals.
    void configure(const UserStatsItem& stats);
    // The points tile alone.
    void updatePoints(int64_t points);

private:
    void setupUI();
    std::shared_ptr<ProfileStatItemView> createStatView(const std::string& title, ProfileStatType type);

    std::shared_ptr<ui::StackView> stackView;
    std::shared_ptr<ProfileStatItemView> followingView;
    std::shared_ptr<ProfileStatItemView> followersView;
    std::shared_ptr<ProfileStatItemView> likesView;
    std::shared_ptr<ProfileStatItemView> pointsView;
};

} // namespace Profile
