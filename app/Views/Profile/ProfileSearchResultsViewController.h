#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModels/SearchViewModel.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class TechCardView;

namespace ui {
class ImageView;
class Label;
class RefreshControl;
class SegmentedControl;
} // namespace ui

namespace ProfileSearchResults {

// What a hit's kind reads as on its badge: "游戏", "帖子", "用户" for "game", "post", "user" in
// any case, "其他" for a kind the list does not know.
std::string kindText(const std::string& type);

// One hit: an icon square, its title and second line, and its kind.
class ProfileSearchResultCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SearchResultCell";

    ProfileSearchResultCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ProfileSearchResultCell() override;

    void configure(const SearchResultAdapter& result);

private:
    void setupUI();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<ui::Label> typeLabel;
};

} // namespace ProfileSearchResults

// Games, posts and users found by a text, in one list; a hit opens its game, post or user.
// Every search shown is the first page of the text in the bar, the hits of another text gone as
// soon as it is searched; the segments show all hits or one kind, and repeat the search. Shown
// again (back from a hit), the text shown is searched again quietly. A search that failed with no
// hit shown says why with a retry in the list's place.
class ProfileSearchResultsViewController : public ui::ViewController,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public ui::SearchBarDelegate {
public:
    explicit ProfileSearchResultsViewController(std::optional<std::string> query = std::nullopt);
    ~ProfileSearchResultsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void searchButtonClicked(ui::SearchBar& searchBar) override;

private:
    void setupUI();
    void setupViewModel();
    void segmentChanged();
    void refreshData();
    void search(const std::string& text);
    void showHits();

    std::unique_ptr<SearchViewModel> viewModel;
    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ErrorView> errorView;
    std::optional<std::string> initialQuery;
    // Every hit of the last answer, and the text they were found by.
    std::vector<SearchResultAdapter> heldResults;
    std::string shownQuery;
    // The hits the table was last reloaded with (those of the segment chosen): rows and taps read
    // these only.
    std::vector<SearchResultAdapter> shownResults;
    ListBinding list;
};
