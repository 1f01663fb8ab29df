#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class Button;
class ScrollView;
class SegmentedControl;
class TextField;
class TextView;
} // namespace ui

// "AI 故事创作": a topic, a genre and a length go to the back end, and the story it writes replaces
// the result (its title is read but not shown). The button ignores taps while the request runs;
// a failure shows the error toast and keeps the story.
class AIStoryWriterViewController : public ui::ViewController {
public:
    AIStoryWriterViewController();
    ~AIStoryWriterViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void generate();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextField> topicField;
    std::shared_ptr<ui::SegmentedControl> genreSegmented;
    std::shared_ptr<ui::SegmentedControl> lengthSegmented;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::TextView> resultTextView;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
