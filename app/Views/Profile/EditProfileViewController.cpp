/*
 * Lays out and runs the profile editing form: an avatar card, five input rows and a save button in
 * one scroll column. The layout comes first, then a profile read fills the inputs and opens
 * saving; each edit sets a flag that makes later reads leave the inputs alone. A save sends all
 * the fields at once and closes the screen a moment after it succeeds. The avatar takes its own
 * path from picker to compression to upload, guarded by its own flag, and neither needs the save
 * button nor marks the form as edited.
 */
#include "Views/Profile/EditProfileViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Network/FailureWords.h"
#include "Services/Network/Uploads.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/LiquidGlassView.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/PictureWork.h"
#include "Views/Common/UploadCompression.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/ScrollView.h"

using EditProfile::ProfileTechTextField;

namespace {

// Wire values of the gender segments, in their order.
const char* const genderValues[] = {"male", "female", "secret"};

// One formatter both parses the stored birthday and writes the chosen one, so the text keeps one
// shape in both directions: "1990-05-01" read into the picker comes out as "1990-05-01". It is
// built on first use and kept.
const core::DateFormatter& birthdayFormat() {
    static const core::DateFormatter formatter("yyyy-MM-dd");
    return formatter;
}

// A blank view 12 points wide, placed beside the text to hold it off the border. Each call makes a
// new one, so the left and right sides of a field do not share a view.
std::shared_ptr<ui::View> makeFieldMargin() { return std::make_shared<ui::View>(ui::Rect{0, 0, 12, 44}); }

} // namespace

// Both side views are shown in the Always mode, so the text keeps its margin whether the field is
// empty, filled or being edited.
EditProfile::ProfileTechTextField::ProfileTechTextField() {
    setBackgroundColor(AppColors::darkSurface());
    setTextColor(AppColors::textPrimary());
    setFont(AppFonts::body());
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    layer().setBorderColor(AppColors::border());
    setLeftView(makeFieldMargin());
    setLeftViewMode(ui::TextFieldViewMode::Always);
    setRightView(makeFieldMargin());
    setRightViewMode(ui::TextFieldViewMode::Always);
}

EditProfile::ProfileTechTextField::~ProfileTechTextField() = default;

// Only makes the controls; their places and actions are set in viewDidLoad. The segment titles
// must stay in the order of genderValues, because the selected index is what picks the value to
// send: the first title stands for "male", the second for "female", the third for "secret".
EditProfileViewController::EditProfileViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      avatarCard(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      avatarImageView(std::make_shared<ui::ImageView>()),
      changeAvatarButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      formCard(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      nicknameField(std::make_shared<ProfileTechTextField>()),
      bioField(std::make_shared<ProfileTechTextField>()),
      genderSegment(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"男", "女", "保密"})),
      birthdayPicker(std::make_shared<ui::DatePicker>()),
      regionField(std::make_shared<ProfileTechTextField>()),
      saveButton(std::make_shared<NeonButton>(NeonButton::Style::primary)),
      errorView(std::make_shared<ErrorView>()) {}

EditProfileViewController::~EditProfileViewController() = default;

// The layout has to come before the read: setupUI attaches the load binding to its error view and
// content, and the read reports through that binding.
void EditProfileViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadCurrentProfile();
}

// ---- Layout ------------------------------------------------------------------------------------

void EditProfileViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setupNavigation();

    scrollView->setShowsVerticalScrollIndicator(false);
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);

    // The cards go in from the top down: the form card's top is tied to the avatar card's bottom,
    // and the save button's top to the form card's bottom.
    setupAvatarCard(*contentView);
    setupFormCard(*contentView);

    saveButton->setTitle("保存");
    // Nothing to save until the form shows the stored profile: a save sends every field.
    saveButton->setEnabled(false);
    saveButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(saveButton);
    // The last constraint ties the button to the bottom of the content, 40 points up. It closes
    // the chain that runs from the content's top through both cards, and so lets what the column
    // holds decide how far it scrolls.
    ui::LayoutConstraint::activate({
        saveButton->widthAnchor().constraintEqualToConstant(200),
        saveButton->heightAnchor().constraintEqualToConstant(44),
        saveButton->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
        saveButton->topAnchor().constraintEqualTo(formCard->bottomAnchor(), 32),
        saveButton->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -40),
    });
    // The controls live in this screen's view, so the screen outlives every tap on them.
    saveButton->addAction([this](ui::Control&) { saveTapped(); }, ui::ControlEvent::TouchUpInside);
    PlaceholderStack::centreOver(root, *scrollView, {errorView});
    // Whether there is content is answered by profileLoaded and not by looking at the fields, so a
    // profile whose fields are all empty still counts as loaded.
    load.attach(*this, {.reload = [this] { loadCurrentProfile(); }, .hasContent = [this] { return profileLoaded; }},
                {.errorView = errorView, .content = {scrollView}, .errorSaysWhy = true, .readAgainWhenShown = true});
}

void EditProfileViewController::setupNavigation() {
    setTitle("编辑资料");
    // The bar item belongs to the navigation item and not to this screen's view, so its action
    // goes through whileAlive instead of relying on the view's lifetime as the other controls do.
    navigationItem().setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::Image::systemName("xmark"), ui::BarButtonItem::Style::Plain,
                                            whileAlive(*this, [this] { cancelTapped(); })));
}

void EditProfileViewController::setupAvatarCard(ui::View& content) {
    avatarCard->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(avatarCard);

    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture that is not square reach past the view, so it has to be clipped:
    // a 200 by 100 picture fills the 100 point square at full height and loses 50 points on either
    // side. The radius of 50, half the side, then makes the square a circle.
    avatarImageView->setClipsToBounds(true);
    avatarImageView->layer().setCornerRadius(50);
    avatarImageView->setBackgroundColor(AppColors::cardBackground());
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::cyberCyan());
    changeAvatarButton->setTitle("更换头像");
    changeAvatarButton->titleLabel().setFont(AppFonts::caption());
    changeAvatarButton->setTintColor(AppColors::cyberCyan());
    changeAvatarButton->addAction([this](ui::Control&) { changeAvatarTapped(); }, ui::ControlEvent::TouchUpInside);
    avatarImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    changeAvatarButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    avatarCard->addSubview(avatarImageView);
    avatarCard->addSubview(changeAvatarButton);

    // The card is as tall as what it holds (16 + 100 + 8 + the button + 8), not a fixed square.
    ui::LayoutConstraint::activate({
        avatarCard->widthAnchor().constraintEqualToConstant(120),
        avatarCard->centerXAnchor().constraintEqualTo(content.centerXAnchor()),
        avatarCard->topAnchor().constraintEqualTo(content.topAnchor(), 24),
        avatarImageView->widthAnchor().constraintEqualToConstant(100),
        avatarImageView->heightAnchor().constraintEqualToConstant(100),
        avatarImageView->centerXAnchor().constraintEqualTo(avatarCard->centerXAnchor()),
        avatarImageView->topAnchor().constraintEqualTo(avatarCard->topAnchor(), 16),
        changeAvatarButton->centerXAnchor().constraintEqualTo(avatarCard->centerXAnchor()),
        changeAvatarButton->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 8),
        changeAvatarButton->bottomAnchor().constraintEqualTo(avatarCard->bottomAnchor(), -8),
    });
}

void EditProfileViewController::setupFormCard(ui::View& content) {
    formCard->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(formCard);
    ui::LayoutConstraint::activate({
        formCard->topAnchor().constraintEqualTo(avatarCard->bottomAnchor(), 24),
        formCard->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        formCard->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
    });

    nicknameField->setPlaceholder("请输入昵称");
    bioField->setPlaceholder("请输入个性签名");
    regionField->setPlaceholder("请输入地区");

    // No gender is shown as chosen until a profile has been read.
    genderSegment->setSelectedSegmentIndex(ui::SegmentedControl::noSegment);
    genderSegment->setBackgroundColor(AppColors::darkSurface());
    applySegmentLook(*genderSegment, {.tint = AppColors::cyberCyan(), .selectedText = AppColors::deepSpaceBlack()});
    genderSegment->addAction([this](ui::Control&) { genderChanged(); }, ui::ControlEvent::ValueChanged);
    // The text fields share one handler, as their text is read only on saving. Gender and birthday
    // have handlers of their own, which record more before they mark the form as edited.
    for (ProfileTechTextField* field : {nicknameField.get(), bioField.get(), regionField.get()})
        field->addAction([this](ui::Control&) { formEdited(); }, ui::ControlEvent::EditingChanged);

    birthdayPicker->setDatePickerMode(ui::DatePickerMode::Date);
    birthdayPicker->setPreferredDatePickerStyle(ui::DatePickerStyle::Wheels);
    // Keeps birthdays in the future out of reach. The limit is the moment the form is built and
    // does not move while the screen stays open.
    birthdayPicker->setMaximumDate(core::Date::now());
    birthdayPicker->setBackgroundColor(AppColors::darkSurface());
    birthdayPicker->setTintColor(AppColors::cyberCyan());
    // A picker tells of a change by the user only.
    birthdayPicker->addAction(
        [this](ui::Control&) {
            // Kept apart from the general edited flag, so that changing only the nickname does not
            // send the picker's date as the birthday.
            birthdayChanged = true;
            formEdited();
        },
        ui::ControlEvent::ValueChanged);

    struct Row {
        const char* title;
        std::shared_ptr<ui::View> input;
        double height;
    };
    // The rows in their order from top to bottom, each with the height of its input. With the gaps
    // of 20 and 8 points the card comes to 448 points plus the five labels: 288 for the inputs,
    // 120 for six gaps of 20 and 40 for five of 8.
    const Row rows[] = {
        {"昵称", nicknameField, 44},   {"个性签名", bioField, 44}, {"性别", genderSegment, 36},
        {"生日", birthdayPicker, 120}, {"地区", regionField, 44},
    };
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints;
    // The input of the row before. It is null for the first row, whose label hangs from the card's
    // top; each later label hangs from the input above it.
    ui::View* above = nullptr;
    for (const Row& row : rows) {
        auto label = std::make_shared<ui::Label>();
        label->setText(row.title);
        label->setFont(AppFonts::body());
        label->setTextColor(AppColors::textSecondary());
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        row.input->setTranslatesAutoresizingMaskIntoConstraints(false);
        formCard->addSubview(label);
        formCard->addSubview(row.input);
        constraints.push_back(label->leadingAnchor().constraintEqualTo(formCard->leadingAnchor(), 20));
        constraints.push_back(above ? label->topAnchor().constraintEqualTo(above->bottomAnchor(), 20)
                                    : label->topAnchor().constraintEqualTo(formCard->topAnchor(), 20));
        constraints.push_back(row.input->topAnchor().constraintEqualTo(label->bottomAnchor(), 8));
        constraints.push_back(row.input->leadingAnchor().constraintEqualTo(formCard->leadingAnchor(), 20));
        constraints.push_back(row.input->trailingAnchor().constraintEqualTo(formCard->trailingAnchor(), -20));
        constraints.push_back(row.input->heightAnchor().constraintEqualToConstant(row.height));
        above = row.input.get();
    }
    // Ties the card's height to its rows. It names the region field because that is the last row,
    // so a new last row has to take its place here.
    constraints.push_back(regionField->bottomAnchor().constraintEqualTo(formCard->bottomAnchor(), -20));
    ui::LayoutConstraint::activate(constraints);
}

// ---- Data --------------------------------------------------------------------------------------

// A failure with no form filled yet takes the form's place with its words and a retry, and keeps
// it closed to saving; shown again, the profile is read again quietly.
void EditProfileViewController::loadCurrentProfile() {
    NetworkService::getUserProfile(load.read([this](UserItem profile) {
        // What the user typed since the form was filled stays: the answer only fills an untouched form.
        if (!edited) fill(profile);
        // Nothing sets this back, so once one read has succeeded, a later one that fails leaves
        // saving open.
        profileLoaded = true;
        saveButton->setEnabled(true);
    }));
}

// A missing nickname is filled in with the username, and a save then sends it as the nickname: a
// profile with only the username "sam" shows "sam" and saves "sam". A nickname that is present but
// empty stays empty.
void EditProfileViewController::fill(const UserItem& profile) {
    nicknameField->setText(profile.nickname ? *profile.nickname : profile.username.value_or(""));
    bioField->setText(profile.bio.value_or(""));
    regionField->setText(profile.region.value_or(""));
    // A gender the profile does not have is not shown as one: no segment, and none is sent for it.
    const std::string gender = profile.gender.value_or("");
    genderSegment->setSelectedSegmentIndex(gender.empty()       ? ui::SegmentedControl::noSegment
                                           : gender == "male"   ? 0
                                           : gender == "female" ? 1
                                                                : 2);
    // Keeps the profile's own text and not the segment's value. A text other than "male" or
    // "female" shows the third segment, yet goes back unchanged on saving until the user picks a
    // segment.
    selectedGender = gender;
    loadedBirthday = profile.birthday.value_or("");
    birthdayChanged = false;
    // A birthday that is empty or does not parse leaves the picker where it stands, while
    // loadedBirthday still holds the text to send back.
    if (std::optional<core::Date> birthday = birthdayFormat().parse(loadedBirthday)) birthdayPicker->setDate(*birthday);
}

// The flag is only ever set, so from the first edit on no read refills the form, not even after a
// failed save.
void EditProfileViewController::formEdited() { edited = true; }

// ---- Actions -----------------------------------------------------------------------------------

void EditProfileViewController::cancelTapped() { close(); }

void EditProfileViewController::genderChanged() {
    const int index = genderSegment->selectedSegmentIndex();
    // Index 0 gives "male" and 1 gives "female"; every other index gives "secret", which also
    // keeps the lookup inside the array when no segment is selected.
    selectedGender = genderValues[index >= 0 && index < 2 ? index : 2];
    formEdited();
}

void EditProfileViewController::saveTapped() {
    // Refuses a second save while one is running or while the saved screen waits to close, and any
    // save before a profile has been read.
    if (isSaving || !profileLoaded) return;
    const std::string nickname = nicknameField->text();
    // Checked before isSaving is set, so this early return has no flag to undo. The nickname is
    // the only field that must not be empty.
    if (nickname.empty()) {
        Toast::showError("请输入昵称", *view());
        return;
    }
    // With a stored birthday of "1990-05-01" and an untouched picker, that same text is sent; once
    // the picker is turned, its date is formatted instead. A profile without a birthday sends an
    // empty text until then.
    const std::string birthday = birthdayChanged ? birthdayFormat().format(birthdayPicker->date()) : loadedBirthday;
    isSaving = true;
    LoadingView::show(*view());
    // The save's answer outranks a read still out: no older profile refills the form meanwhile.
    NetworkService::updateUserProfileDetails(nickname, bioField->text(), selectedGender, birthday, regionField->text(),
                                             load.write([this](Result<UserItem> result) {
                                                 // The overlay comes down before the outcome is
                                                 // looked at, so neither toast appears beneath it.
                                                 LoadingView::hide(*view());
                                                 if (!result) {
                                                     // Only a failure opens saving again; the fields keep
                                                     // what the user typed for another try.
                                                     isSaving = false;
                                                     Toast::showError(result.error().localizedDescription(), *view());
                                                     return;
                                                 }
                                                 Toast::showSuccess("资料更新成功", *view());
                                                 // Holds the screen until it has closed; taps on save stay ignored meanwhile.
                                                 core::DispatchQueue::main().asyncAfter(
                                                     closeDelay, [self = shared_from_this(), this] { close(); });
                                             }));
}

void EditProfileViewController::changeAvatarTapped() {
    // One avatar at a time: the picker does not open while an earlier photo is being compressed or
    // sent.
    if (isUploading) return;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
        Toast::showError("无法访问相册,请检查系统权限", *view());
        return;
    }
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    // Lets the user crop the photo; the crop comes back as the edited image.
    picker->setAllowsEditing(true);
    // The picker gets a weak pointer and so does not keep this screen alive. The cast goes through
    // this class because it is this class that implements the delegate interface.
    picker->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(
        std::static_pointer_cast<EditProfileViewController>(shared_from_this())));
    present(picker, true);
}

void EditProfileViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                              const ui::ImagePickerInfo& info) {
    // The user's crop wins over the whole photo. Both may be missing, which is checked once the
    // picker has closed.
    std::shared_ptr<ui::Image> picked = info.editedImage ? info.editedImage : info.originalImage;
    // The upload waits for the picker to be gone, since its overlay and toasts belong to this
    // screen's view. The callback holds the picture itself, as the info is only lent for this
    // call, and does nothing if the screen has gone.
    picker.dismiss(true, whileAlive(*this, [this, picked = std::move(picked)] {
                       if (!picked) return;
                       uploadAvatar(picked);
                   }));
}

void EditProfileViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismiss(true);
}

void EditProfileViewController::uploadAvatar(std::shared_ptr<ui::Image> picked) {
    // Asked again here, because the check at the tap was made before the picker opened.
    if (isUploading) return;
    // A large photo takes longer than a frame to compress: it is compressed off the main queue
    // under the overlay, which stays up through the upload.
    isUploading = true;
    // An overlay object of its own, not the shared show and hide pair used for saving: it is
    // handed from step to step, and whichever step ends the upload hides it.
    auto overlay = std::make_shared<LoadingView>(*view());
    overlay->show();
    // The compressing step captures only the picture and touches nothing of the screen, as it runs
    // off the main queue. Everything that changes views or flags waits for the second callback.
    PictureWork::run(
        weak_from_this(), [picked] { return compressForUpload(*picked); },
        [this, picked, overlay](CompressedUpload compressed) {
            // Empty data means the compression failed. The avatar has not been replaced at this
            // point, so only the overlay and the flag need undoing.
            if (compressed.data.empty()) {
                overlay->hide();
                isUploading = false;
                Toast::showError("图片压缩失败", *view());
                return;
            }
            // Shown while it goes up; a failed upload puts the avatar of before back.
            std::shared_ptr<ui::Image> previous = avatarImageView->image();
            avatarImageView->setImage(picked);
            sendAvatar(std::move(compressed), overlay, std::move(previous));
        });
}

void EditProfileViewController::sendAvatar(CompressedUpload compressed, std::shared_ptr<LoadingView> overlay,
                                           std::shared_ptr<ui::Image> previous) {
    NetworkService::uploadAvatar(
        std::string(compressed.data.begin(), compressed.data.end()),
        whileAlive(*this, [this, overlay, previous = std::move(previous)](Result<UploadResultItem> result) {
            // Done ahead of the check on the result, so either outcome leaves the screen usable
            // and ready for another photo.
            overlay->hide();
            isUploading = false;
            if (result) {
                Toast::showSuccess("头像上传成功", *view());
                return;
            }
            // Goes back to what was shown just before this upload, not to the picture the screen
            // opened with: if one photo was uploaded and a second one fails, the first returns.
            avatarImageView->setImage(previous);
            Toast::showError(messageAfter("头像上传失败:", result.error()), *view());
        }));
}

void EditProfileViewController::close() {
    // Pops only when this screen is on top of a stack with something below it, so no other screen
    // is popped in its place. As the sole screen of a navigation controller, or presented without
    // one, it is dismissed instead; with neither a presenter nor a navigation controller nothing
    // happens.
    ui::NavigationController* navigation = navigationController();
    if (navigation && navigation->viewControllers().size() > 1 && navigation->viewControllers().back().get() == this)
        navigation->popViewController(true);
    else if (presentingViewController() || navigation) dismiss(true);
}
