/*
 * Shows one of the two friend-request lists at a time and sends the user's answers to received
 * requests. Loads run through `list`, and their rows land in `requests`, from which the table
 * takes its count and cells. A tap in a cell passes through acceptRequest or rejectRequest to
 * answerRequest, which posts the answer, patches the row and has the list read again.
 * `requestsAreReceived` changes together with the rows, so the buttons follow the list held rather
 * than the segment picked.
 */
#include "Views/Social/FriendRequestsViewController.h"

#include <string>
#include <string_view>

#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Social/FriendRequestCell.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"

using FriendRequests::FriendRequestCell;

FriendRequestsViewController::FriendRequestsViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"收到", "发送"})),
      tableView(std::make_shared<ui::TableView>()),
      emptyView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

FriendRequestsViewController::~FriendRequestsViewController() = default;

void FriendRequestsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    // Comes after setupViews, which attaches `list` to the table and the notices; the load reports
    // through it.
    loadRequests();
}

void FriendRequestsViewController::setupViews() {
    ui::View& root = *view();
    setTitle("好友申请");
    root.setBackgroundColor(ui::Color::systemBackground());

    // Segment 0 is "收到" and agrees with the initial `isShowingReceived`, so the first load asks
    // for the list the switch shows.
    segmentedControl->setSelectedSegmentIndex(0);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);

    // shared_from_this needs a shared_ptr that already owns the controller, so this setup cannot
    // move into the constructor. The cast goes to the derived type because the data source and
    // delegate are bases of this class, not of ui::ViewController.
    auto self = std::static_pointer_cast<FriendRequestsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->registerClass<FriendRequestCell>(FriendRequestCell::reuseIdentifier);
    tableView->setRowHeight(ui::TableView::automaticDimension);

    // Both views join the root before any constraint is made, since the constraints refer to the
    // superview and to the neighbouring view.
    root.addSubview(segmentedControl);
    root.addSubview(tableView);
    segmentedControl->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(8);
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-16);
    });
    tableView->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.top.equalTo(segmentedControl->snp().bottom).offset(8);
        make.leading.trailing.bottom.equalToSuperview();
    });

    emptyView->configure(ui::Image::systemName("person.badge.plus"), "暂无好友申请");
    emptyView->useSystemColours();
    errorView->useSystemColours();
    // The element type is spelled out because the two pointers differ in type. Added after the
    // table and pinned to its edges, a notice covers the rows but leaves the switch free to tap.
    for (const auto& notice : std::initializer_list<std::shared_ptr<ui::View>>{emptyView, errorView}) {
        notice->setHidden(true);
        root.addSubview(notice);
        notice->snp().makeConstraints([this](ui::ConstraintMaker& make) { make.edges.equalTo(tableView); });
    }
    // Shown again, the list is read again quietly; a failure keeps the rows shown without a word.
    list.attach(*this, tableView, nullptr,
                {.rowCount = [this] { return requests.size(); }, .refresh = [this] { loadRequests(); }},
                {.emptyView = emptyView,
                 .errorView = errorView,
                 .failureToast = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

// The rows of the other list never stand under this segment, not even while its own list loads:
// a list that cannot be had then shows its failure in their place.
void FriendRequestsViewController::segmentChanged() {
    // Must change before loadRequests, which picks its path from this flag.
    isShowingReceived = segmentedControl->selectedSegmentIndex() == 0;
    requests.clear();
    requestsAreReceived = isShowingReceived;
    // The table redraws from the emptied vector; without this the old rows would stay on screen
    // until the reply.
    list.reload();
    emptyView->setHidden(true);
    errorView->setHidden(true);
    loadRequests();
}

void FriendRequestsViewController::loadRequests() {
    const char* path = isShowingReceived ? "/social/friend-requests/received" : "/social/friend-requests/sent";
    // Copied when the request goes out: the switch may move before the reply, and the label has to
    // name the list that was asked for.
    const bool received = isShowingReceived;
    // A later load (another segment, or the list after an answer) decides what shows.
    NetworkService::request<std::vector<FriendRequest>>(path, "GET", std::nullopt,
                                                        listOf(FriendRequests::readFriendRequest),
                                                        list.read([this, received](std::vector<FriendRequest> loaded) {
                                                            requests = std::move(loaded);
                                                            requestsAreReceived = received;
                                                        }));
}

void FriendRequestsViewController::acceptRequest(const FriendRequest& request) { answerRequest(request, "/accept"); }

void FriendRequestsViewController::rejectRequest(const FriendRequest& request) { answerRequest(request, "/reject"); }

// Posts one answer for one request. `answer` is the end of the path: request 42 with "/accept"
// posts to "/social/friend-requests/42/accept" and marks the row "accepted". Any text other than
// "/accept" marks it "rejected", so pass just the two used above.
void FriendRequestsViewController::answerRequest(const FriendRequest& request, const char* answer) {
    // insert reports false for an id already in the set, so a second tap, be it accept or reject,
    // sends nothing while the first is out.
    if (!answering.insert(request.id).second) return;
    // Compared as a string_view because == on two char pointers would compare addresses, not text.
    const std::string answered = std::string_view(answer) == "/accept" ? "accepted" : "rejected";
    // The answer taken shows on its row at once (no buttons left to tap) and outranks the reads out;
    // the list is then read again for how the request stands.
    NetworkService::requestSimple("/social/friend-requests/" + std::to_string(request.id) + answer, "POST",
                                  std::nullopt, list.write([this, id = request.id, answered](Result<bool> result) {
                                      // Done before the result is looked at, so a refused answer
                                      // can be tried again.
                                      answering.erase(id);
                                      if (!result) {
                                          Toast::showError(result.error().localizedDescription(), *view());
                                          return;
                                      }
                                      // Found by id, not by row: the list may have changed since
                                      // the tap, and if it no longer holds the request nothing is
                                      // altered.
                                      for (FriendRequest& shown : requests)
                                          if (shown.id == id) shown.status = answered;
                                      list.reload();
                                      list.readAgain();
                                  }));
}

int FriendRequestsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(requests.size());
}

std::shared_ptr<ui::TableViewCell> FriendRequestsViewController::cellForRowAt(ui::TableView& table,
                                                                              ui::IndexPath indexPath) {
    // The unchecked cast holds because setupViews registered FriendRequestCell under this
    // identifier.
    auto cell = std::static_pointer_cast<FriendRequestCell>(
        table.dequeueReusableCell(FriendRequestCell::reuseIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside `requests` returns the cell unconfigured instead of reading past the end of
    // the vector.
    if (indexPath.row < 0 || row >= requests.size()) return cell;
    const FriendRequest& request = requests[row];
    cell->configure(request, requestsAreReceived);
    // The lambdas copy the request, since the reference points into a vector that the next load
    // replaces. Both are set again for each configured row, so a reused cell does not answer the
    // request it showed before.
    cell->onAccept = whileAlive(*this, [this, request] { acceptRequest(request); });
    cell->onReject = whileAlive(*this, [this, request] { rejectRequest(request); });
    return cell;
}
