/*
 * Shows the comments of one post, loads them and posts new ones. viewDidLoad builds the views,
 * hooks the reply bar to the keyboard and starts the first load. Reads and sends both go through
 * the list binding, which is attached to the table, the refresh control and the placeholders. The
 * comments vector is the one source of rows: a finished read replaces it, and a successful send
 * puts its comment in front. Rows are drawn as comments or as replies depending on whether they
 * have a parent.
 */
#include "Views/Comment/CommentDetailViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Services/Endpoints/ContentEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Views/Comment/CommentCell.h"
#include "Views/Comment/CommentReplyBar.h"
#include "Views/Comment/CommentReplyCell.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using CommentDetail::CommentCell;
using CommentDetail::CommentReplyBar;
using CommentDetail::CommentReplyCell;

namespace {
// Used both for the bar's height and for the space the table leaves free at the bottom, so the
// list ends where the resting bar begins.
constexpr double replyBarHeight = 60;
} // namespace

// Only plain objects are made here. The wiring waits for viewDidLoad because shared_from_this does
// not work inside a constructor; until then the placeholders and replyBarBottom are null.
CommentDetailViewController::CommentDetailViewController(int64_t postId)
    : postId(postId),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      replyBar(std::make_shared<CommentReplyBar>()) {}

CommentDetailViewController::~CommentDetailViewController() = default;

void CommentDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The order matters: the keyboard setup needs the constraint made in setupReplyBar, and
    // loadData needs the list that setupEmptyState attaches.
    setupUI();
    setupKeyboardObservers();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void CommentDetailViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("评论详情");
    setupTableView();
    // Must come before setupEmptyState, whose placeholders are constrained to the top of the bar
    // and so need it in the same view tree.
    setupReplyBar();
    setupEmptyState();
}

void CommentDetailViewController::setupTableView() {
    ui::View& root = *view();
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::Interactive);
    // Row heights come from the constraints inside the cells; the 100 below is just an estimate
    // for rows not yet measured.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(100);
    // Both identifiers have to be registered before cellForRowAt dequeues a cell by either of
    // them.
    tableView->registerClass<CommentCell>(CommentCell::reuseIdentifier);
    tableView->registerClass<CommentReplyCell>(CommentReplyCell::reuseIdentifier);
    auto self = std::static_pointer_cast<CommentDetailViewController>(shared_from_this());
    // The controller owns the table, so the table gets weak pointers back; strong ones would form
    // a cycle and neither would be freed.
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    refreshControl->setTintColor(AppColors::primary());

    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);
    ui::LayoutConstraint::activate({
        tableView->topAnchor().constraintEqualTo(root.topAnchor()),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -replyBarHeight),
    });
}

void CommentDetailViewController::setupReplyBar() {
    ui::View& root = *view();
    // The lambda holds a bare this, so it is wrapped by whileAlive, tied to this controller,
    // instead of being stored as it is.
    replyBar->onSend = whileAlive(*this, [this](const std::string& text) { sendComment(text); });
    replyBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(replyBar);
    // Kept in a member because setupKeyboardObservers hands it on later.
    replyBarBottom = replyBar->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor());
    ui::LayoutConstraint::activate({
        replyBar->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        replyBar->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        replyBarBottom,
        replyBar->heightAnchor().constraintEqualToConstant(replyBarHeight),
    });
}

void CommentDetailViewController::setupEmptyState() {
    ui::View& root = *view();
    emptyStateView = std::make_shared<EmptyStateView>();
    // Without a list there is nothing to pull, so the placeholders offer the reload themselves.
    emptyStateView->configure(ui::Image::systemName("bubble.left"), "暂无评论", "来说说你的看法吧", true, "刷新");
    emptyStateView->action = whileAlive(*this, [this] { loadData(); });
    // Hidden at first, since before the first answer nobody knows whether the post has comments.
    emptyStateView->setHidden(true);
    errorView = std::make_shared<ErrorView>();
    errorView->configure("评论加载失败");
    // They span the space above the reply bar, so that their buttons lie inside them and take
    // taps, and the bar stays usable.
    for (const std::shared_ptr<ui::View>& placeholder :
         {std::shared_ptr<ui::View>(emptyStateView), std::shared_ptr<ui::View>(errorView)}) {
        placeholder->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(placeholder);
        // The width is a share of the screen: 312 points on a 390-point one. The lower edge
        // follows the reply bar, not the screen, so the placeholder shrinks when the bar moves up.
        ui::LayoutConstraint::activate({
            placeholder->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
            placeholder->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
            placeholder->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
            placeholder->bottomAnchor().constraintEqualTo(replyBar->topAnchor()),
        });
    }

    // A failure says which load failed in its own words (the toast); in place of a list without
    // rows the error placeholder says so too, with the retry.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return comments.size(); }, .refresh = [this] { refreshData(); }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .loadingOverlay = true,
                 .failureToast = false,
                 .readAgainWhenShown = true});
}

void CommentDetailViewController::setupKeyboardObservers() { KeyboardAvoidance::keepAbove(*this, replyBarBottom); }

// ---- Data --------------------------------------------------------------------------------------

void CommentDetailViewController::loadData() {
    // A later load supersedes one still out (its reply is dropped). A failed load keeps the list the user was reading, and says which load failed (a quiet one,
    // when the screen is shown again, says nothing).
    NetworkService::getComments(postId,
                                list.read(
                                    "comments", [this](std::vector<Comment> loaded) { comments = std::move(loaded); },
                                    [this](const NetworkError& error, bool quiet) {
                                        // The binding's own failure toast is switched off in
                                        // setupEmptyState, so this is the place where a failed
                                        // read is put into words.
                                        if (!quiet) list.toastFailure(messageAfter("评论加载失败: ", error));
                                    }));
}

// A pull takes the same path as the first load, so it replaces the whole list and does not append.
void CommentDetailViewController::refreshData() { loadData(); }

// The section is ignored: the comments form a single one.
int CommentDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(comments.size());
}

std::shared_ptr<ui::TableViewCell> CommentDetailViewController::cellForRowAt(ui::TableView& table,
                                                                             ui::IndexPath indexPath) {
    // A null pointer means the row has no comment, and the table then gets a blank cell. A valid
    // one points into the vector, so it must not be kept beyond this call.
    const Comment* shown = ListBinding::row(comments, indexPath.row);
    if (!shown) return table.dequeueReusableCell(CommentCell::reuseIdentifier, indexPath);
    const Comment& comment = *shown;
    // Having a parent id, whatever its value, makes the comment a reply. The identifier and the
    // cast must name the same class in each branch, because static_pointer_cast checks nothing at
    // run time.
    if (comment.parentId) {
        auto cell = std::static_pointer_cast<CommentReplyCell>(
            table.dequeueReusableCell(CommentReplyCell::reuseIdentifier, indexPath));
        cell->configure(comment);
        return cell;
    }
    auto cell =
        std::static_pointer_cast<CommentCell>(table.dequeueReusableCell(CommentCell::reuseIdentifier, indexPath));
    cell->configure(comment);
    return cell;
}

void CommentDetailViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Without this the row would stay selected after the tap.
    table.deselectRow(indexPath, true);
    replyBar->becomeFirstResponder();
}

void CommentDetailViewController::sendComment(const std::string& content) {
    // While one send is out, a further tap does nothing and its text stays in the bar, so a quick
    // double tap posts one comment.
    if (content.empty() || isSending) return;
    isSending = true;
    // The text is captured by copy because the reference may be gone when the answer comes. It is
    // later compared with the field: if "nice" was sent and the field now says "nice one", the
    // field is left alone.
    NetworkService::addComment(postId, content, list.writeThenReadAgain([this, content](Result<Comment> result) {
        // Cleared before the result is looked at, so a failed send does not block the next one.
        isSending = false;
        if (!result) {
            // Returns without touching the bar, so the text is still there for another try.
            Toast::showError(messageAfter("评论发送失败: ", result.error()), *view());
            return;
        }
        // A read answered meanwhile may hold it already.
        if (std::none_of(comments.begin(), comments.end(),
                         [&](const Comment& shown) { return shown.id == result->id; }))
            comments.insert(comments.begin(), std::move(*result));
        // Comes after the insertion, because the binding's row count is read from the vector.
        list.loaded();
        // What was typed since the send stays, with the keyboard.
        if (replyBar->text() == content) replyBar->clearText();
        Toast::showSuccess("评论发送成功", *view());
    }));
}
