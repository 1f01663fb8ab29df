#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class Label;
}

namespace CustomerService {

// A common question with its answer, shown in an alert.
struct FAQItem {
    int64_t id = 0;
    std::string question;
    std::string answer;
};

// A way to reach the service; its title decides what a tap does.
struct ContactMethod {
    int64_t id = 0;
    std::string title;
    std::string icon;
    std::string subtitle;
};

enum class Section { common = 0, contact = 1 };

} // namespace CustomerService

// The help page: the online service with its hours, five common questions answered in an alert,
// and three ways to reach the service (online, telephone, e-mail). Everything it shows is its own;
// it asks the back end for nothing.
class CustomerServiceViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    // Shown in the telephone row and dialled as digits only.
    static constexpr const char* supportPhone = "400-860-2580";
    static constexpr const char* supportEmail = "support@quenvaro.com";

    CustomerServiceViewController();
    ~CustomerServiceViewController() override;

    void viewDidLoad() override;

    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupHeaderView();
    void setupTableView();
    void loadData();
    void onlineServiceTapped();
    void showFAQDetail(const CustomerService::FAQItem& item);
    void handleContact(const CustomerService::ContactMethod& method);
    void openLink(const std::string& link);

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::Label> serviceTimeLabel;
    std::vector<CustomerService::FAQItem> commonQuestions;
    std::vector<CustomerService::ContactMethod> contactMethods;
};
