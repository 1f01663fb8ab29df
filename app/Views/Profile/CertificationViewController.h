#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/CertificationModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/core/Cancellable.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/ViewController.h"

class CertificationViewModel;
class ErrorView;

namespace ui {
class Button;
class Label;
class ScrollView;
class StackView;
class TextField;
} // namespace ui

// The personal certification form: where the certification stands, the name and identity-card
// number, photos of the card's two sides from the photo library, and submit. The photos are made
// again from their pixels as JPEG (nothing else of the picked file goes with them) and live only
// in this screen's memory. The status line follows the view model, and the form is offered only
// once the status is known: a status that could not be read says why with a retry in the page's
// place, and the status is read again quietly whenever the screen shows again. While a submission
// runs the screen shows it and takes no second one, and its outcome is shown as a toast. The Me
// tab pushes it.
class CertificationViewController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
public:
    static constexpr double photoQuality = 0.7;

    CertificationViewController();
    ~CertificationViewController() override;

    void viewDidLoad() override;

    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    // The JPEG of each chosen side.
    std::optional<std::string> frontImageData;
    std::optional<std::string> backImageData;
    // The side the open picker chooses for: true for the back.
    bool pickingBack = false;
    // A picked photo is being encoded.
    bool isPreparingPhoto = false;

private:
    void setupViews();
    void observeViewModel();
    void loadStatus();
    void updateStatusDisplay(CertificationStatus status);
    void updateSubmitButton(bool loading, CertificationStatus status);
    void uploadFront();
    void uploadBack();
    void openPhotoPicker();
    void submit();

    std::unique_ptr<CertificationViewModel> viewModel;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::StackView> contentStack;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::TextField> realNameField;
    std::shared_ptr<ui::TextField> idNumberField;
    std::shared_ptr<ui::Button> frontImageButton;
    std::shared_ptr<ui::Button> backImageButton;
    std::shared_ptr<ui::Button> submitButton;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    std::vector<core::Cancellable> subscriptions;
};
