/*
 * Turns a topic, a genre and a length into one POST request and puts the story from the reply into
 * the result view. The constructor only creates the controls; setupViews, run from viewDidLoad,
 * wires and places them. A tap runs generate, which reads the controls, disables the button and
 * sends. The reply comes back through answer, which setupViews also uses to give up a pending
 * reply when the genre or the length changes.
 */
#include "Views/AI/AIStoryWriterViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

constexpr const char* storyPath = "/ai/story/generate";
// Titles and wire values pair up by index, here and in the length lists below, so each pair must
// keep the same order and size: choosing 科幻 selects index 2, which sends "scifi". A title with no
// value at its index would make generate return without sending.
const std::vector<std::string> genreTitles = {"玄幻", "都市", "科幻", "言情", "悬疑"};
const std::vector<std::string> genreValues = {"fantasy", "urban", "scifi", "romance", "mystery"};
const std::vector<std::string> storyLengthTitles = {"短篇", "中篇", "长篇"};
const std::vector<std::string> storyLengthValues = {"short", "medium", "long"};

struct StoryResponse {
    std::string title;
    std::string content;
};

Decoded<StoryResponse> readStoryResponse(JsonObjectReader& r) {
    StoryResponse response;
    r.required("title", response.title);
    r.required("content", response.content);
    return r.finish(std::move(response));
}

} // namespace

AIStoryWriterViewController::AIStoryWriterViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      topicField(AssistantForm::makeTextField("故事主题/关键词")),
      genreSegmented(AssistantForm::makeOptions(genreTitles)),
      lengthSegmented(AssistantForm::makeOptions(storyLengthTitles)),
      generateButton(AssistantForm::makeActionButton("开始创作", 10)),
      resultTextView(makeTextBox(ui::Font::systemFont(14), 8, false)) {}

AIStoryWriterViewController::~AIStoryWriterViewController() = default;

void AIStoryWriterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIStoryWriterViewController::setupViews() {
    setTitle("AI 故事创作");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // weak_from_this is empty until a shared_ptr owns the controller, so this wiring cannot move
    // into the constructor.
    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generate(); }, ui::ControlEvent::TouchUpInside);
    // A dropped answer does not reach the handler in generate, so this callback has to enable the
    // button itself. Only the two option rows are listed; editing the topic leaves the pending
    // answer standing.
    answer.dropOnChange(*this, {genreSegmented, lengthSegmented}, [this] { generateButton->setEnabled(true); });

    auto column =
        AssistantForm::makeColumn({topicField, genreSegmented, lengthSegmented, generateButton, resultTextView}, 16);
    AssistantForm::pinScrollingColumn(root, *scrollView, *column);
    // The result gets a fixed height because a scrolling column has no leftover screen height to
    // give it.
    ui::LayoutConstraint::activate({
        topicField->heightAnchor().constraintEqualToConstant(44),
        generateButton->heightAnchor().constraintEqualToConstant(50),
        resultTextView->heightAnchor().constraintEqualToConstant(300),
    });
    KeyboardAvoidance::insetContent(*this, scrollView);
}

void AIStoryWriterViewController::generate() {
    const std::string topic = topicField->text();
    const std::optional<std::string> genre = AssistantForm::selectedValue(*genreSegmented, genreValues);
    const std::optional<std::string> length = AssistantForm::selectedValue(*lengthSegmented, storyLengthValues);
    if (topic.empty() || !genre || !length) return;
    generateButton->setEnabled(false);

    NetworkService::request<StoryResponse>(
        storyPath, "POST", Params{{"topic", topic}, {"genre", *genre}, {"length", *length}}, readStoryResponse,
        whileAlive(*this, answer.begin([this](const Result<StoryResponse>& result) {
            // Comes before the error check so that a failed request leaves the button usable too.
            generateButton->setEnabled(true);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            resultTextView->setText(result->content);
        })));
}
