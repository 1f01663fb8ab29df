#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Models/SearchModels.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// What one keyword finds, in five segments over one combined reply: all (the posts, then the
// users), posts, users, games and topics. The keyword is searched when the view loads, again on a
// pull and, quietly, when the screen is shown again; switching segments sends nothing. A post
// opens its detail, a user their page, a game its page and a topic its own. A segment without hits
// shows the empty state instead of its list; a search that failed with nothing found before it
// says why, with a retry. No tab leads here: it is made with its keyword and pushed.
class SearchResultsViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    explicit SearchResultsViewController(std::string keyword);
    ~SearchResultsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    enum class ResultType : int { all = 0, posts = 1, users = 2, games = 3, topics = 4 };
    // What one row of the list shows.
    enum class RowKind { post, user, game, topic };
    struct Row {
        RowKind kind;
        std::size_t index; // into the list of its kind
    };

    void setupUI();
    void setupSegmentedControl();
    void setupTableView();
    void setupEmptyState();
    void segmentChanged();
    void refreshData();
    void loadData();

    ResultType currentType() const;
    std::size_t rowCount() const;
    std::optional<Row> row(int index) const;
    void push(std::shared_ptr<ui::ViewController> screen);

    std::string keyword;
    std::optional<SearchResultItem> results;
    // Why the last search could not be had; results found before it stay shown.
    std::optional<NetworkError> failure;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    // Each search is a read of the list's: the answer of one a later search superseded is dropped.
    ListBinding list;
};
