#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Models/UserModels.h"
#include "Views/Common/LoadBinding.h"
#include "Views/Common/UploadCompression.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class ErrorView;
class LoadingView;
class NeonButton;

namespace ui {
class Button;
class DatePicker;
class ImageView;
class ScrollView;
class SegmentedControl;
} // namespace ui

namespace EditProfile {

// The editor's text input: dark, bordered, rounded, its text 12 points in from either edge.
class ProfileTechTextField : public ui::TextField {
public:
    ProfileTechTextField();
    ~ProfileTechTextField() override;
};

} // namespace EditProfile

// The signed-in user's own profile: nickname, signature, gender, birthday and region, saved in one
// request, and a new avatar, compressed and uploaded on its own. The form is filled from a fresh
// profile load each time the screen opens, and again quietly when it shows again while the user
// has changed nothing in it (what the user typed is never overwritten). A profile that could not
// be had says why with a retry in the form's place. It closes itself: popped when it was pushed,
// dismissed when it was presented.
class EditProfileViewController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
public:
    // The delay between the saved message and closing.
    static constexpr double closeDelay = 1.0;

    EditProfileViewController();
    ~EditProfileViewController() override;

    // Set by the opener; the form is filled from the server, not from this.
    std::optional<UserItem> user;

    void viewDidLoad() override;

    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

private:
    void setupUI();
    void setupNavigation();
    void setupAvatarCard(ui::View& content);
    void setupFormCard(ui::View& content);
    void loadCurrentProfile();
    void fill(const UserItem& profile);
    void formEdited();
    void cancelTapped();
    void changeAvatarTapped();
    void genderChanged();
    void saveTapped();
    void uploadAvatar(std::shared_ptr<ui::Image> picked);
    void sendAvatar(CompressedUpload compressed, std::shared_ptr<LoadingView> overlay,
                    std::shared_ptr<ui::Image> previous);
    void close();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> avatarCard;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Button> changeAvatarButton;
    std::shared_ptr<ui::View> formCard;
    std::shared_ptr<EditProfile::ProfileTechTextField> nicknameField;
    std::shared_ptr<EditProfile::ProfileTechTextField> bioField;
    std::shared_ptr<ui::SegmentedControl> genderSegment;
    std::shared_ptr<ui::DatePicker> birthdayPicker;
    std::shared_ptr<EditProfile::ProfileTechTextField> regionField;
    std::shared_ptr<NeonButton> saveButton;
    // The gender sent: the segment's, or the profile's own text while the user has not chosen one
    // (empty for a profile without one, which selects no segment).
    std::string selectedGender;
    // The birthday the loaded profile carries, sent back unchanged unless the user turns the
    // picker: a profile without one must not get the picker's starting date saved as its birthday.
    std::string loadedBirthday;
    bool birthdayChanged = false;
    // Saving sends every field, so it waits for the form to hold the stored profile.
    bool profileLoaded = false;
    // The user changed a field since the form was last filled: a read again keeps the form.
    bool edited = false;
    bool isSaving = false;
    bool isUploading = false;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
