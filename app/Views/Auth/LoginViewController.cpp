#include "Views/Auth/LoginViewController.h"

#include "Views/Common/Toast.h"
#include "Views/Splash/RootRouter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationItem.h"

LoginViewController::LoginViewController() : PlaceholderViewController("登录") {}

LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad()
{
    PlaceholderViewController::viewDidLoad();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain, [weakSelf] {
            if (auto self = std::static_pointer_cast<LoginViewController>(weakSelf.lock()))
                self->closeTapped();
        }));
}

void LoginViewController::closeTapped()
{
    dismiss(true);
}

void LoginViewController::didSignIn()
{
    Toast::showSuccess("登录成功", *view());
    RootRouter::finishSignIn(*this);
}
