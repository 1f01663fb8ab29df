#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class LiveViewModel;

namespace ui {
class ScrollView;
class StackView;
} // namespace ui

// The first page of live streams as frosted cards under a frosted bar, reloaded by a pull and read
// again quietly when the list is shown again; with a category, its streams alone. A tapped card
// hands its stream's id to the creator's callback; the list opens nothing itself.
class LiveListViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit LiveListViewController(std::function<void(int64_t streamId)> onLiveTap,
                                    std::optional<std::string> category = std::nullopt);
    ~LiveListViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double estimatedHeightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    std::function<void(int64_t streamId)> onLiveTap;

private:
    void setupUI();
    void setupViewModel();
    void loadData();

    std::unique_ptr<LiveViewModel> viewModel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::ScrollView> categoryScrollView;
    std::shared_ptr<ui::StackView> categoryStackView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
};
