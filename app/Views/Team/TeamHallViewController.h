#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

struct TeamPostItem;
class EmptyStateView;
class ErrorView;
class LiquidGlassView;
class TeamHallViewModel;

namespace ui {
class Button;
class RefreshControl;
} // namespace ui

// The team-up hall: players' calls for team mates, the first page of them, refreshed on a pull and
// whenever the hall shows again (back from the composer, a call just published is listed).
// A row's join button, or the detail sheet a tap on the row opens, applies to join; the button at
// the top opens the composer. No posts, or a first page that could not be loaded, show a
// placeholder that says so and loads again. Nothing opens the hall itself: it is pushed by
// whoever makes it.
class TeamHallViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    TeamHallViewController();
    ~TeamHallViewController() override;

    // The detail sheet's message of `post`: game, mode, members, publishing time (zh_CN,
    // "yyyy-MM-dd HH:mm") and the description, "-" and "—" standing in for what is missing.
    static std::string detailMessage(const TeamPostItem& post);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupHeader();
    void setupTableView();
    void setupPlaceholders();
    void setupBindings();

    void loadData();
    void createTapped();
    void showDetail(const TeamPostItem& post);
    void joinTeam(const TeamPostItem& post);

    std::unique_ptr<TeamHallViewModel> viewModel;
    std::shared_ptr<LiquidGlassView> headerGlassView;
    std::shared_ptr<ui::Button> createButton;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    // Posts whose application is on its way: a second tap waits for the answer.
    std::set<int64_t> joiningPostIds;
    bool hasAppeared = false;
};
