#include "Views/Auth/VerifyViewController.h"

VerifyViewController::VerifyViewController() : PlaceholderViewController("实名认证") {}

VerifyViewController::~VerifyViewController() = default;

void VerifyViewController::viewDidLoad()
{
    PlaceholderViewController::viewDidLoad();
    addCloseButton();
}
