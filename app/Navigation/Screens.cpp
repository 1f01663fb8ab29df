#include "Navigation/Screens.h"

#include "Navigation/PlaceholderScreens.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/VerifyViewController.h"
#include "Views/Comment/CommentDetailViewController.h"

namespace Screens {

std::shared_ptr<ui::ViewController> makeHome() { return std::make_shared<HomeViewController>(); }
std::shared_ptr<ui::ViewController> makeCommunity() { return std::make_shared<CommunityViewController>(); }
std::shared_ptr<ui::ViewController> makeTools() { return std::make_shared<ToolsViewController>(); }
std::shared_ptr<ui::ViewController> makeMessages() { return std::make_shared<MessagesViewController>(); }
std::shared_ptr<ui::ViewController> makeProfile() { return std::make_shared<ProfileViewController>(); }

std::shared_ptr<ui::ViewController> makeLogin() { return std::make_shared<LoginViewController>(); }
std::shared_ptr<ui::ViewController> makeVerify() { return std::make_shared<VerifyViewController>(); }

std::shared_ptr<ui::ViewController> makeCommentDetail(int64_t postId)
{
    return std::make_shared<CommentDetailViewController>(postId);
}

} // namespace Screens
