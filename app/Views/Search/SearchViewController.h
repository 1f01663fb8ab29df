#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/GameModels.h"
#include "Models/PostModels.h"
#include "Models/UserModels.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableView.h"

class LiquidGlassView;

namespace ui {
class SegmentedControl;
} // namespace ui

// The global search: a keyword is searched among users, posts or games, whichever tab is
// selected when it is submitted, and the first page of hits fills that tab's list alone. Each tab
// keeps the hits of its last search; a tab shown whose hits answer an older keyword than the last
// one submitted searches that keyword at once (its old hits gone meanwhile), so a list never shows
// another keyword's hits under the field's, and a tab that holds them sends nothing. A hit opens
// the user's profile, the post or the game's page. Home makes it with the keyword its search bar
// submitted, which is searched among users as soon as the screen loads.
class SearchViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::SearchBarDelegate {
public:
    SearchViewController();
    ~SearchViewController() override;

    // The keyword to search when the view loads, set before it loads; read once.
    std::optional<std::string> searchQuery;

    void viewDidLoad() override;

    void searchButtonClicked(ui::SearchBar& searchBar) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    enum Tab : int { usersTab = 0, postsTab = 1, gamesTab = 2 };

    void setupUI();
    void setupSearchField();
    void setupSegmentedControl();
    void setupTableView();
    void segmentChanged();
    // One request, for the tab selected now; none for an empty query or while one is out.
    void performSearch(const std::string& query);
    // The shown tab's hits, emptied.
    void clearShownTab();
    std::size_t rowCount() const;
    void push(std::shared_ptr<ui::ViewController> screen);

    std::shared_ptr<LiquidGlassView> searchGlassView;
    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    int currentTab = usersTab;
    std::vector<UserItem> users;
    std::vector<Post> posts;
    std::vector<GameItem> games;
    // The keyword each tab's hits answer, by tab; none before its first answer.
    std::optional<std::string> answeredQuery[3];
    // The keyword submitted last (the preset one counts); none before the first.
    std::optional<std::string> lastQuery;
    bool isLoading = false;
    ListBinding list;
};
