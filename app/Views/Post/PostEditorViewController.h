#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/CollectionView.h"

class NeonButton;
class NeonTextField;
class TechCardView;

namespace ui {
class Button;
class GradientLayer;
class Image;
class Label;
class ScrollView;
} // namespace ui

// The composer of a community post: a title, a body, up to nine pictures from the camera or the
// photo library, a game and a topic. It is shown as the root of its own navigation stack and
// closes by dismissing that stack. Publishing and drafts stay on this device: the input is checked,
// the publish button is busy for a moment, and the composer closes; nothing is sent or stored.
class PostEditorViewController : public ui::ViewController,
                                 public ui::TextFieldDelegate,
                                 public ui::TextViewDelegate,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate,
                                 public ui::ImagePickerControllerDelegate {
public:
    static constexpr std::size_t maximumImages = 9;
    // How long the publish button stays busy, and how long the success toast shows before closing.
    static constexpr double publishDelay = 1.5;
    static constexpr double closeDelay = 1.0;

    // The games a post can be linked to, and the preset topics, in the order offered.
    static const std::vector<std::string>& gameNames();
    static const std::vector<std::string>& presetTopics();
    // The topic made of what the user typed: trimmed at both ends and given a leading "#"; none for
    // blank input.
    static std::optional<std::string> topicFromInput(std::string_view typed);

    PostEditorViewController();
    ~PostEditorViewController() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Title field: return moves on to the body.
    bool shouldReturn(ui::TextField& field) override;
    // Body: the hint shows while it is empty.
    void didChange(ui::TextView& textView) override;
    // Picture strip: the pictures, then an add tile while fewer than nine are chosen.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    // Picker.
    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

private:
    void setupUI();
    void setupBackground();
    void setupScrollView();
    void setupTitle();
    void setupContent();
    void setupImages();
    void setupGameSelector();
    void setupTopicSelector();
    void setupButtons();
    void setupNavigation();
    void setupKeyboard();

    // A section heading placed `spacing` below `above` (the content view's top when none).
    std::shared_ptr<ui::Label> addSectionHeader(std::shared_ptr<ui::Label> label, const std::string& text,
                                                ui::View* above, double spacing);
    // A card with a prompt on the left and a chevron button on the right, 12 below `header`.
    void buildSelector(TechCardView& card, ui::Label& label, ui::Button& button, const std::string& prompt,
                       ui::View& header);
    // Shows the chosen game or topic in its card.
    static void showChoice(ui::Label& label, const std::string& choice);

    void closeTapped();
    void selectGameTapped();
    void selectTopicTapped();
    void publishTapped();
    void draftTapped();
    void dismissKeyboard();
    void addImageTapped();
    void openCamera();
    void openPhotoLibrary();
    void removeImage(std::size_t index);

    std::vector<std::shared_ptr<ui::Image>> selectedImages;

    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<NeonTextField> titleTextField;
    std::shared_ptr<ui::TextView> contentTextView;
    std::shared_ptr<ui::Label> placeholderLabel;
    std::shared_ptr<ui::Label> imagesHeaderLabel;
    std::shared_ptr<ui::CollectionView> imagesCollectionView;
    std::shared_ptr<ui::Label> gameHeaderLabel;
    std::shared_ptr<TechCardView> gameSelector;
    std::shared_ptr<ui::Label> selectedGameLabel;
    std::shared_ptr<ui::Button> selectGameButton;
    std::shared_ptr<ui::Label> topicHeaderLabel;
    std::shared_ptr<TechCardView> topicSelector;
    std::shared_ptr<ui::Label> selectedTopicLabel;
    std::shared_ptr<ui::Button> selectTopicButton;
    std::shared_ptr<NeonButton> publishButton;
    std::shared_ptr<NeonButton> draftButton;
};
