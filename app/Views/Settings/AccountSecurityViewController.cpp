/*
 * Builds the account security page, a scrolled column of three glass panels for changing the
 * password, showing the phone, e-mail and Steam bindings, and signing in on a PC by scanning a
 * code. Two independent reads fill the binding rows, and the flags profileKnown and steamKnown
 * record whether each has ever answered. Those flags decide what a failed read does to a row and
 * whether a tap on its button retries the read or starts binding. The password form is checked on
 * the device before a request goes out, and a third flag keeps a second request from starting
 * meanwhile. The layout is built before the reads begin, each panel hanging from the one above it.
 */
#include "Views/Settings/AccountSecurityViewController.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/SteamModels.h"
#include "Models/UserModels.h"
#include "Navigation/Screens/Home.h"
#include "Navigation/Screens/Me.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/CS2Endpoints.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/FigureFit.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Settings/SecurityTextField.h"
#include "platform/core/Text.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/Font.h"

namespace {

// A row's value tells three states apart: no answer yet ("--"), a failed first read ("加载失败"), and
// an answer without a binding ("未绑定"). Keep them distinct, since "未绑定" states a fact about the
// account that is not known before a read succeeds.
constexpr const char* unboundText = "未绑定";
constexpr const char* unknownText = "--";
constexpr const char* unreadText = "加载失败";
constexpr const char* bindTitle = "绑定";
constexpr const char* changeTitle = "更换";
constexpr const char* retryTitle = "重试";
// Counted in user-perceived characters, not bytes. The new-password placeholder and the message in
// passwordProblem spell out the 6 themselves, so a change here has to be made in those texts too.
constexpr std::size_t shortestPassword = 6;
// Between the PC-login panel and the end of the page.
constexpr double bottomMargin = 32;

std::shared_ptr<ui::Label> makeLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// Aspect fit keeps the symbol's proportions inside the square size its constraints give it, 24 or
// 16 on this page.
std::shared_ptr<ui::ImageView> makeSymbol(const char* name, const ui::Color& tint) {
    auto icon = std::make_shared<ui::ImageView>(ui::Image::systemName(name));
    icon->setTintColor(tint);
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    return icon;
}

// The "绑定" title is a starting value; the show functions and the failure handlers replace it
// before unhiding the button, so one button serves as bind, change, manage or retry.
std::shared_ptr<ui::Button> makeBindButton(const ui::Color& tint) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(bindTitle);
    button->titleLabel().setFont(AppFonts::body());
    button->setTintColor(tint);
    // Offered once the row's binding is known.
    button->setHidden(true);
    return button;
}

// An empty string counts as no value, so a profile answering with an empty phone shows as unbound
// just like one without the field.
bool hasText(const std::optional<std::string>& value) { return value && !value->empty(); }

} // namespace

// The controls kept as members are all created here, so the layout code and the handlers can
// dereference them without null checks. The value labels start at "--" and the bind buttons
// hidden, which is the state before the first answer.
AccountSecurityViewController::AccountSecurityViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      changePasswordSection(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      oldPasswordField(std::make_shared<SecurityTextField>()),
      newPasswordField(std::make_shared<SecurityTextField>()),
      confirmPasswordField(std::make_shared<SecurityTextField>()),
      changePasswordButton(std::make_shared<NeonButton>(NeonButton::Style::primary)),
      bindingSection(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      phoneLabel(makeLabel("手机号", AppFonts::body(), AppColors::textSecondary())),
      phoneValueLabel(makeLabel(unknownText, AppFonts::body(), AppColors::textTertiary())),
      bindPhoneButton(makeBindButton(AppColors::cyberCyan())),
      emailLabel(makeLabel("邮箱", AppFonts::body(), AppColors::textSecondary())),
      emailValueLabel(makeLabel(unknownText, AppFonts::body(), AppColors::textTertiary())),
      bindEmailButton(makeBindButton(AppColors::neonPurple())),
      steamLabel(makeLabel("Steam", AppFonts::body(), AppColors::textSecondary())),
      steamValueLabel(makeLabel(unknownText, AppFonts::body(), AppColors::textTertiary())),
      bindSteamButton(makeBindButton(AppColors::accentGold())),
      pcLoginSection(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      scanPcLoginButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

AccountSecurityViewController::~AccountSecurityViewController() = default;

void AccountSecurityViewController::viewDidLoad() {
    // The base class runs first, then the layout, then load is attached, and the first reads come
    // last because both go through load.
    ui::ViewController::viewDidLoad();
    setupUI();
    // The rows tell their own failures (with a retry in the row); the form is always there. Shown
    // again (back from the Steam binding, say), the profile and the binding are read again quietly.
    load.attach(*this,
                {.reload =
                     [this] {
                         // These are the same two reads as the first load. Rows that have been
                         // answered keep their text while a repeat is out; a profile never yet
                         // read goes back to "--" with its buttons hidden.
                         loadCurrentInfo();
                         refreshSteamBindRow();
                     },
                 .hasContent = [] { return true; }},
                {.loadingOverlay = false, .failureToast = false, .readAgainWhenShown = true});
    // The two reads do not wait for each other and may answer in either order, which is harmless
    // because each touches its own rows and its own flag.
    loadCurrentInfo();
    refreshSteamBindRow();
}

// ---- Layout ------------------------------------------------------------------------------------

void AccountSecurityViewController::setupUI() {
    ui::View& root = *view();
    setTitle("账号安全");
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    scrollView->setShowsVerticalScrollIndicator(false);
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
    // The fields stay reachable above the keyboard.
    KeyboardAvoidance::insetContent(*this, scrollView);

    // The order of these three lines matters: a heading is constrained to the panel above it, and
    // that panel joins contentView inside the preceding setup call. The pointer returned by
    // addHeading lives to the end of the statement, so the reference stays valid throughout the
    // setup call.
    setupPasswordSection(*addHeading("修改密码", nullptr));
    setupBindingSection(*addHeading("账号绑定", changePasswordSection.get()));
    setupPcLoginSection(*addHeading("PC端登录", bindingSection.get()));
}

// A group's heading, 24 below the top of the page for the first group and 32 below the panel
// above for the others.
std::shared_ptr<ui::Label> AccountSecurityViewController::addHeading(const std::string& text, ui::View* panelAbove) {
    auto heading = makeLabel(text, AppFonts::subtitle(), AppColors::textPrimary());
    contentView->addSubview(heading);
    heading->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // The first heading has no panel to hang from and is placed against the top of the content
        // instead.
        if (panelAbove) make.top.equalTo(panelAbove->snp().bottom).offset(32);
        else make.top.equalToSuperview().offset(24);
        make.leading.equalToSuperview().offset(24);
    });
    return heading;
}

// The panel has no height of its own; an unbroken vertical chain from its top to the button's
// bottom gives it one. The fixed parts add up to 300: 20 at the top, three times 8 + 44 for the
// fields, two gaps of 20, then 24 + 40 + 20 around the button. The three label heights come on
// top.
void AccountSecurityViewController::setupPasswordSection(ui::Label& heading) {
    contentView->addSubview(changePasswordSection);
    changePasswordSection->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(heading.snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
    });

    // The table holds references to the member fields, so configuring an entry configures the real
    // control. It is needed during setup alone.
    struct Field {
        const char* label;
        const char* placeholder;
        SecurityTextField& field;
    };
    const Field fields[] = {
        {"旧密码", "请输入旧密码", *oldPasswordField},
        {"新密码", "请输入新密码（至少6位）", *newPasswordField},
        {"确认密码", "请再次输入新密码", *confirmPasswordField},
    };
    // Null marks the first entry, which starts from the panel's top; later entries start 20 below
    // the previous field.
    ui::View* above = nullptr;
    for (const Field& entry : fields) {
        auto label = makeLabel(entry.label, AppFonts::body(), AppColors::textSecondary());
        changePasswordSection->addSubview(label);
        label->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            if (above) make.top.equalTo(above->snp().bottom).offset(20);
            else make.top.equalToSuperview().offset(20);
            make.leading.equalToSuperview().offset(20);
        });
        entry.field.setPlaceholder(entry.placeholder);
        entry.field.setSecureTextEntry(true);
        // Taking a shared pointer from the reference works because the constructor made the fields
        // with make_shared; a field held by value would fail here.
        changePasswordSection->addSubview(entry.field.shared_from_this());
        entry.field.snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.top.equalTo(label->snp().bottom).offset(8);
            make.leading.trailing.equalToSuperview().inset(20);
            make.height.equalTo(44);
        });
        above = &entry.field;
    }

    changePasswordButton->setTitle("修改密码");
    changePasswordSection->addSubview(changePasswordButton);
    changePasswordButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(confirmPasswordField->snp().bottom).offset(24);
        make.centerX.equalToSuperview();
        make.width.equalTo(200);
        make.height.equalTo(40);
        // This bottom constraint closes the chain. Without it nothing would tie the panel's height
        // to its content, and the next heading, which hangs from the panel's bottom, would have no
        // settled place.
        make.bottom.equalToSuperview().offset(-20);
    });
    // The handler captures a plain this, which does not keep the screen alive, hence the
    // whileAlive wrapper.
    changePasswordButton->addAction(whileAlive(*this, [this](ui::Control&) { changePasswordTapped(); }),
                                    ui::ControlEvent::TouchUpInside);
}

// Rows are built from top to bottom because each later row needs a separator hung from the icon of
// the row before. The icons and separators carry the vertical chain, while names, values and
// buttons are just centred on their icon.
void AccountSecurityViewController::setupBindingSection(ui::Label& heading) {
    contentView->addSubview(bindingSection);
    bindingSection->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(heading.snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
    });

    // The first row has no separator, so it starts 20 below the panel's top. Its value gets no
    // trailing limit, unlike the e-mail and Steam values, whose length can vary widely.
    auto phoneIcon = addBindingRow("phone.fill", AppColors::cyberCyan(), *phoneLabel, *phoneValueLabel,
                                   *bindPhoneButton, nullptr, false);
    auto emailIcon = addBindingRow("envelope.fill", AppColors::neonPurple(), *emailLabel, *emailValueLabel,
                                   *bindEmailButton, addSeparator(*phoneIcon).get(), true);
    auto steamIcon = addBindingRow("gamecontroller.fill", AppColors::accentGold(), *steamLabel, *steamValueLabel,
                                   *bindSteamButton, addSeparator(*emailIcon).get(), true);
    // Closes the panel's height at 178: 20 above the first icon, three icons of 24, two gaps of 16
    // + 1 + 16 around the separators, and 20 below the last icon. A new last row would have to
    // take this constraint over.
    steamIcon->snp().makeConstraints([](ui::ConstraintMaker& make) { make.bottom.equalToSuperview().offset(-20); });
    // An address keeps to one line, never broken inside: smaller first, then shortened in its
    // middle, so that both its name and its domain still show. A Steam name shrinks, then ends in an
    // ellipsis.
    emailValueLabel->setNumberOfLines(1);
    emailValueLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingMiddle);
    shrinkText(*emailValueLabel);
    steamValueLabel->setNumberOfLines(1);
    shrinkText(*steamValueLabel);

    // Ties a button to a member function. The inner lambda copies the function pointer, because it
    // outlives both this call and the local helper.
    auto on = [this](ui::Button& button, void (AccountSecurityViewController::*action)()) {
        button.addAction(whileAlive(*this, [this, action](ui::Control&) { (this->*action)(); }),
                         ui::ControlEvent::TouchUpInside);
    };
    on(*bindPhoneButton, &AccountSecurityViewController::bindPhoneTapped);
    on(*bindEmailButton, &AccountSecurityViewController::bindEmailTapped);
    on(*bindSteamButton, &AccountSecurityViewController::bindSteamTapped);
}

// One binding row: icon, name, value and button, all centred on the icon. Returns the icon, which
// the next row's separator hangs from. A value that `limitsValue` stops 8 before the button.
std::shared_ptr<ui::View> AccountSecurityViewController::addBindingRow(const char* symbol, const ui::Color& color,
                                                                       ui::Label& nameLabel, ui::Label& valueLabel,
                                                                       ui::Button& button, ui::View* separatorAbove,
                                                                       bool limitsValue) {
    auto icon = makeSymbol(symbol, color);
    bindingSection->addSubview(icon);
    icon->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        if (separatorAbove) make.top.equalTo(separatorAbove->snp().bottom).offset(16);
        else make.top.equalToSuperview().offset(20);
        make.leading.equalToSuperview().offset(20);
        make.width.height.equalTo(24);
    });
    // The name keeps its room; a long value gives way.
    nameLabel.setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    valueLabel.setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Horizontal);
    bindingSection->addSubview(nameLabel.shared_from_this());
    nameLabel.snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(icon->snp().trailing).offset(12);
        make.centerY.equalTo(icon->snp().centerY);
    });
    // The button goes in before the value label because the value's trailing limit refers to it,
    // and both have to be in the panel when that constraint is made.
    bindingSection->addSubview(button.shared_from_this());
    button.snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-20);
        make.centerY.equalTo(icon->snp().centerY);
    });
    bindingSection->addSubview(valueLabel.shared_from_this());
    valueLabel.snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel.snp().trailing).offset(12);
        make.centerY.equalTo(icon->snp().centerY);
        // An upper bound, not an equality: a short value keeps its natural width next to the name,
        // and a long one is squeezed once it comes within 8 of the button.
        if (limitsValue) make.trailing.lessThanOrEqualTo(button.snp().leading).offset(-8);
    });
    return icon;
}

// Returned so that the next row can start 16 below the line.
std::shared_ptr<ui::View> AccountSecurityViewController::addSeparator(ui::View& iconAbove) {
    auto separator = std::make_shared<ui::View>();
    separator->setBackgroundColor(AppColors::border());
    bindingSection->addSubview(separator);
    separator->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(iconAbove.snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(20);
        make.height.equalTo(1);
    });
    return separator;
}

void AccountSecurityViewController::setupPcLoginSection(ui::Label& heading) {
    contentView->addSubview(pcLoginSection);
    pcLoginSection->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(heading.snp().bottom).offset(12);
        make.leading.trailing.equalToSuperview().inset(16);
        // The last panel ends the vertical chain of the whole page, so this constraint is what
        // gives the scrolled content its height.
        make.bottom.equalToSuperview().offset(-bottomMargin);
    });

    // The button covers the upper part of the panel and holds the panel's content, so that a tap
    // anywhere there opens the scanner.
    pcLoginSection->addSubview(scanPcLoginButton);
    // Lets the button stretch beyond its own content height, so the pins to the panel's top and
    // bottom decide how tall it is.
    scanPcLoginButton->setContentHuggingPriority(200, ui::LayoutAxis::Vertical);
    scanPcLoginButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.trailing.equalToSuperview();
        make.bottom.equalToSuperview().offset(-20);
    });
    scanPcLoginButton->addAction(whileAlive(*this, [this](ui::Control&) { scanPcLoginTapped(); }),
                                 ui::ControlEvent::TouchUpInside);

    auto icon = makeSymbol("qrcode.viewfinder", AppColors::cyberCyan());
    scanPcLoginButton->addSubview(icon);
    // The icon is a child of the button but is constrained to the panel. Centred on the button, it
    // would sit 10 higher, since the button stops 20 short of the panel's bottom.
    icon->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(pcLoginSection->snp().leading).offset(20);
        make.centerY.equalTo(pcLoginSection->snp().centerY);
        make.width.height.equalTo(24);
    });
    auto title = makeLabel("扫码登录PC端", AppFonts::body(), AppColors::textPrimary());
    scanPcLoginButton->addSubview(title);
    title->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(pcLoginSection->snp().top).offset(16);
        make.leading.equalTo(icon->snp().trailing).offset(12);
    });
    auto subtitle = makeLabel("扫描PC端二维码快速登录", ui::Font::systemFont(12), AppColors::textTertiary());
    scanPcLoginButton->addSubview(subtitle);
    // With the title, this sets the panel's least height: 16 + title + 4 + subtitle + 12, or 32
    // plus the two lines of text.
    subtitle->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(title->snp().bottom).offset(4);
        make.leading.equalTo(title->snp().leading);
        // The panel is at least as tall as its two lines, whatever the button's own height.
        make.bottom.lessThanOrEqualTo(pcLoginSection->snp().bottom).offset(-12);
    });
    auto chevron = makeSymbol("chevron.right", AppColors::textTertiary());
    scanPcLoginButton->addSubview(chevron);
    chevron->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalTo(pcLoginSection->snp().trailing).offset(-20);
        make.centerY.equalTo(pcLoginSection->snp().centerY);
        make.width.height.equalTo(16);
    });
}

// ---- Profile and Steam rows --------------------------------------------------------------------

// Until the profile answers the phone and e-mail rows are not known: no "未绑定" and no bind for
// what may well be bound. A failure says so and offers a retry; one after the rows were known keeps
// them.
void AccountSecurityViewController::loadCurrentInfo() {
    // Hiding the buttons also stops a second retry tap while the read is out; either callback
    // brings them back.
    if (!profileKnown) {
        for (ui::Label* value : {phoneValueLabel.get(), emailValueLabel.get()}) value->setText(unknownText);
        for (ui::Button* button : {bindPhoneButton.get(), bindEmailButton.get()}) button->setHidden(true);
    }
    NetworkService::getUserProfile(load.read(
        "profile",
        [this](UserItem profile) {
            // Nothing here sets the flag back to false, so after one success the phone and e-mail
            // buttons open their dialogs for the rest of the screen's life. It is set even when
            // the profile has neither value, because that is an answer too.
            profileKnown = true;
            showProfileRows(profile.phone, profile.email);
        },
        [this](const NetworkError&) {
            if (profileKnown) return;
            for (ui::Label* value : {phoneValueLabel.get(), emailValueLabel.get()}) value->setText(unreadText);
            // Both buttons turn into retries because one read serves both rows; tapping either one
            // fills the two together.
            for (ui::Button* button : {bindPhoneButton.get(), bindEmailButton.get()}) {
                button->setTitle(retryTitle);
                button->setHidden(false);
            }
        }));
}

void AccountSecurityViewController::showProfileRows(const std::optional<std::string>& phone,
                                                    const std::optional<std::string>& email) {
    // Text and title come from the same test, so they cannot disagree: a bound value is shown with
    // "更换", a missing or empty one gives "未绑定" with "绑定".
    const auto show = [](ui::Label& value, ui::Button& button, const std::optional<std::string>& bound) {
        value.setText(hasText(bound) ? *bound : std::string(unboundText));
        button.setTitle(hasText(bound) ? changeTitle : bindTitle);
        button.setHidden(false);
    };
    show(*phoneValueLabel, *bindPhoneButton, phone);
    show(*emailValueLabel, *bindEmailButton, email);
}

// A failed read after a known one keeps the row; one that never came says so, with a retry.
void AccountSecurityViewController::refreshSteamBindRow() {
    NetworkService::getCS2SteamBindInfo(load.read(
        "steam",
        [this](CS2SteamBindInfo info) {
            // Known means answered, not bound, so an account without a Steam binding sets it as
            // well.
            steamKnown = true;
            if (info.countsAsBound()) {
                // Picks the most readable label available: the name, else the 64-bit id, else the
                // plain "已绑定". A binding with an id and no name therefore shows the id.
                showSteamRow(info.steamName   ? *info.steamName
                             : info.steam64Id ? *info.steam64Id
                                              : std::string("已绑定"),
                             true);
            } else {
                showSteamRow(unboundText, false);
            }
        },
        [this](const NetworkError&) {
            // A quiet repeat may fail without disturbing what an earlier answer put in the row.
            if (steamKnown) return;
            steamValueLabel->setText(unreadText);
            steamValueLabel->setTextColor(AppColors::textTertiary());
            bindSteamButton->setTitle(retryTitle);
            bindSteamButton->setHidden(false);
        }));
}

// The bound state drives the colour and the button's title together. The tap leads to the same
// screen either way, so "管理" and "绑定" differ in wording alone.
void AccountSecurityViewController::showSteamRow(const std::string& value, bool bound) {
    steamValueLabel->setText(value);
    steamValueLabel->setTextColor(bound ? AppColors::textPrimary() : AppColors::textTertiary());
    bindSteamButton->setTitle(bound ? "管理" : bindTitle);
    bindSteamButton->setHidden(false);
}

// ---- Password ----------------------------------------------------------------------------------

std::optional<std::string> AccountSecurityViewController::passwordProblem(const std::string& oldPassword,
                                                                          const std::string& newPassword,
                                                                          const std::string& confirmation) {
    // The checks run in the order of the fields and the first problem found is returned, so one
    // message shows at a time; nullopt means the form may be sent. The old password is tested for
    // being empty but not for length.
    if (oldPassword.empty()) return "请输入旧密码";
    if (newPassword.empty()) return "请输入新密码";
    // Counts what the user sees as characters: "abc12" has five and is refused, while an accented
    // letter counts once however many bytes it takes.
    if (core::Text::graphemeCount(newPassword) < shortestPassword) return "新密码至少6位";
    // Compares by canonical equivalence, so an "é" typed as one code point matches one typed as
    // "e" plus a combining accent, although their bytes differ.
    if (!core::Text::canonicallyEquivalent(newPassword, confirmation)) return "两次密码输入不一致";
    return std::nullopt;
}

void AccountSecurityViewController::changePasswordTapped() {
    // Ignores taps while a request is out; the flag is cleared when the answer arrives.
    if (isChangingPassword) return;
    // The texts are copied so that they can be checked first and then moved into the request. What
    // is sent is the text of the new-password field, not the confirmation, which matters when the
    // two are equivalent but encoded differently.
    std::string oldPassword = oldPasswordField->text();
    std::string newPassword = newPasswordField->text();
    if (auto problem = passwordProblem(oldPassword, newPassword, confirmPasswordField->text())) {
        Toast::showError(*problem, *view());
        return;
    }
    // Reached after the form has passed its checks, so a rejected form does not lose the keyboard.
    view()->endEditing(true);
    isChangingPassword = true;
    LoadingView::show(*view());
    NetworkService::changePassword(
        std::move(oldPassword), std::move(newPassword), whileAlive(*this, [this](Result<bool>&& result) {
            // The flag and the loading view are undone before the result is looked at, so success
            // and failure both leave the form usable.
            isChangingPassword = false;
            LoadingView::hide(*view());
            // A failure leaves the three fields as typed, so the user can correct and resend;
            // success empties them.
            if (!result) {
                Toast::showError(result.error().errorDescription(), *view());
                return;
            }
            Toast::showSuccess("密码修改成功", *view());
            for (SecurityTextField* field :
                 {oldPasswordField.get(), newPasswordField.get(), confirmPasswordField.get()})
                field->setText("");
        }));
}

// ---- Bindings ----------------------------------------------------------------------------------

void AccountSecurityViewController::bindPhoneTapped() {
    // Until the profile has answered, the visible button is a retry, so the tap reads the profile
    // again instead of opening the dialog.
    if (!profileKnown) {
        loadCurrentInfo();
        return;
    }
    presentBindingDialog("绑定手机号", "请输入手机号", "手机号", true, "验证码已发送");
}

void AccountSecurityViewController::bindEmailTapped() {
    if (!profileKnown) {
        loadCurrentInfo();
        return;
    }
    presentBindingDialog("绑定邮箱", "请输入邮箱地址", "邮箱", false, "验证链接已发送");
}

// The dialog answers on the device: any text gets the notice; nothing is checked or sent.
void AccountSecurityViewController::presentBindingDialog(const char* title, const char* message,
                                                         const char* placeholder, bool phone, const char* notice) {
    auto alert = ui::AlertController::make(title, message, ui::AlertControllerStyle::Alert);
    // The placeholder is captured as a bare pointer, which holds because the callers pass string
    // literals; a temporary string's buffer would not be fit to pass here.
    alert->addTextField([placeholder, phone](ui::TextField& field) {
        field.setPlaceholder(placeholder);
        field.setKeyboardType(phone ? ui::KeyboardType::PhonePad : ui::KeyboardType::EmailAddress);
    });
    alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
    // The field has to be added first, since front() on an empty list is undefined. The weak
    // pointer keeps the action's closure, held by the alert, from owning the alert's own field.
    std::weak_ptr<ui::TextField> field = alert->textFields().front();
    // If the field is gone or its text is empty, the tap ends without a notice. The notice is
    // copied into the closure as a string, so it does not depend on the caller's pointer.
    alert->addAction(
        ui::AlertAction::make("下一步", ui::AlertActionStyle::Default,
                              whileAlive(*this, [this, field, notice = std::string(notice)](ui::AlertAction&) {
                                  auto shown = field.lock();
                                  if (!shown || shown->text().empty()) return;
                                  Toast::showInfo(notice, *view());
                              })));
    present(alert, true);
}

void AccountSecurityViewController::bindSteamTapped() {
    // Here the tap is a retry. The row is put back to "--" at this point because
    // refreshSteamBindRow, unlike loadCurrentInfo, does not reset it; hiding the button prevents
    // another tap before the answer.
    if (!steamKnown) {
        steamValueLabel->setText(unknownText);
        bindSteamButton->setHidden(true);
        refreshSteamBindRow();
        return;
    }
    ui::NavigationController* navigation = navigationController();
    // A screen outside a navigation stack has nowhere to push to, so the tap does nothing.
    if (!navigation) return;
    std::shared_ptr<ui::ViewController> steam = Screens::makeSteamBind();
    // Set before the push, because the bar's visibility is settled as the screen is pushed.
    steam->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(steam), true);
}

void AccountSecurityViewController::scanPcLoginTapped() {
    // Needs no answer from the profile or Steam reads, so the scanner can be opened while they are
    // out or after they have failed.
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(Screens::makeQRCodeScanner(), true);
}
