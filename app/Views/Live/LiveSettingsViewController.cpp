/*
 * Carries four live preferences between the user defaults and the controls of a simple page of
 * rows. When the view loads, the rows are built first and the controls are then filled from the
 * store; when the page is about to disappear, the controls are read and their values written back.
 * In between, a change lives in its control alone, so nothing is stored at the moment of a tap.
 * The quality is a segment index on the screen and a word in the store, and the helpers at the top
 * translate between the two.
 */
#include "Views/Live/LiveSettingsViewController.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/core/UserDefaults.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace LiveSettings {
namespace {

// The stored quality of each segment, in segment order.
constexpr const char* qualities[] = {"smooth", "hd", "uhd"};
// Points at "hd". It serves both directions: a stored word that is not recognised when loading,
// and a segment index out of range when saving.
constexpr int defaultQualityIndex = 1;
// A row is as tall as the taller of its label and control, and at least this.
constexpr double minimumRowHeight = 36;

// Tests the first and last words and lets everything else fall through, so "hd", an absent value
// and an unknown word such as "4k" all give 1. The returned numbers must stay in step with the
// order of `qualities`.
int qualityIndex(const std::optional<std::string>& stored) {
    if (stored == qualities[0]) return 0;
    if (stored == qualities[2]) return 2;
    return defaultQualityIndex;
}

// A stored flag; anything else (absent, a number, a text) counts as on.
bool storedFlag(std::string_view key) {
    // The raw value is fetched so that its type can be tested before it is used. A stored false is
    // the one value that gives off; a stored 0 still gives true, because it is a number and not a
    // boolean.
    const std::optional<nlohmann::json> value = core::UserDefaults::standard().object(key);
    return value && value->is_boolean() ? value->get<bool>() : true;
}

} // namespace
} // namespace LiveSettings

// The segment titles stand in the same order as `qualities`, since a segment's index is used
// directly to pick the stored word.
LiveSettingsViewController::LiveSettingsViewController()
    : qualitySegmented(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"流畅", "高清", "超清"})),
      danmakuSwitch(std::make_shared<ui::Switch>()),
      autoPlaySwitch(std::make_shared<ui::Switch>()),
      notificationSwitch(std::make_shared<ui::Switch>()) {}

LiveSettingsViewController::~LiveSettingsViewController() = default;

void LiveSettingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    loadSettings();
}

void LiveSettingsViewController::setupViews() {
    ui::View& root = *view();
    setTitle("直播设置");
    root.setBackgroundColor(ui::Color::systemBackground());
    const auto makeLabel = [](const char* text) {
        auto label = std::make_shared<ui::Label>();
        label->setText(text);
        label->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
        return label;
    };
    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        createRow(makeLabel("画质选择"), qualitySegmented),
        createRow(makeLabel("显示弹幕"), danmakuSwitch),
        createRow(makeLabel("自动播放"), autoPlaySwitch),
        createRow(makeLabel("开播提醒"), notificationSwitch),
    });
    stack->setAxis(ui::LayoutAxis::Vertical);
    stack->setSpacing(24);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(stack);
    // There is no bottom constraint: the rows decide the height. With four rows at the minimum of
    // 36 and three gaps of 24 the stack is 4 * 36 + 3 * 24 = 216 tall.
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 20),
        stack->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        stack->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
    });
}

std::shared_ptr<ui::View> LiveSettingsViewController::createRow(const std::shared_ptr<ui::Label>& label,
                                                                const std::shared_ptr<ui::View>& control) {
    auto row = std::make_shared<ui::View>();
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    control->setTranslatesAutoresizingMaskIntoConstraints(false);
    row->addSubview(label);
    row->addSubview(control);
    ui::LayoutConstraint::activate({
        label->leadingAnchor().constraintEqualTo(row->leadingAnchor()),
        label->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
        control->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
        control->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
        // The row holds both, so that neighbouring rows never overlap.
        row->heightAnchor().constraintGreaterThanOrEqualTo(label->heightAnchor()),
        row->heightAnchor().constraintGreaterThanOrEqualTo(control->heightAnchor()),
        row->heightAnchor().constraintGreaterThanOrEqualToConstant(LiveSettings::minimumRowHeight),
    });
    return row;
}

void LiveSettingsViewController::loadSettings() {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    qualitySegmented->setSelectedSegmentIndex(LiveSettings::qualityIndex(defaults.string(qualityKey)));
    danmakuSwitch->setOn(LiveSettings::storedFlag(danmakuKey), false);
    autoPlaySwitch->setOn(LiveSettings::storedFlag(autoplayKey), false);
    notificationSwitch->setOn(LiveSettings::storedFlag(notificationKey), false);
}

void LiveSettingsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // An index outside 0 to 2, such as -1, is saved as "hd" instead of reading past the array.
    const int index = qualitySegmented->selectedSegmentIndex();
    defaults.setString(qualityKey,
                       LiveSettings::qualities[index >= 0 && index <= 2 ? index : LiveSettings::defaultQualityIndex]);
    // The flags are written whether or not they were touched, so after one visit the keys exist
    // and the fallback for absent flags no longer applies.
    defaults.setBool(danmakuKey, danmakuSwitch->isOn());
    defaults.setBool(autoplayKey, autoPlaySwitch->isOn());
    defaults.setBool(notificationKey, notificationSwitch->isOn());
}
