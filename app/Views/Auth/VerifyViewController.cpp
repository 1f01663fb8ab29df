#include "Views/Auth/VerifyViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationItem.h"

VerifyViewController::VerifyViewController() : PlaceholderViewController("实名认证") {}

VerifyViewController::~VerifyViewController() = default;

void VerifyViewController::viewDidLoad()
{
    PlaceholderViewController::viewDidLoad();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain, [weakSelf] {
            if (auto self = weakSelf.lock())
                self->dismiss(true);
        }));
}
