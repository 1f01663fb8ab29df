#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Label;
class SegmentedControl;
class Switch;
class View;
} // namespace ui

// Four live preferences kept in the user defaults: the stream quality and the danmaku, autoplay and
// start-of-live reminder switches. The stored values (or their defaults) show when the page opens;
// the controls' values are written back every time it disappears.
class LiveSettingsViewController : public ui::ViewController {
public:
    static constexpr const char* qualityKey = "live_quality";
    static constexpr const char* danmakuKey = "live_danmaku";
    static constexpr const char* autoplayKey = "live_autoplay";
    static constexpr const char* notificationKey = "live_notification";

    LiveSettingsViewController();
    ~LiveSettingsViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void setupViews();
    std::shared_ptr<ui::View> createRow(const std::shared_ptr<ui::Label>& label,
                                        const std::shared_ptr<ui::View>& control);
    void loadSettings();

    std::shared_ptr<ui::SegmentedControl> qualitySegmented;
    std::shared_ptr<ui::Switch> danmakuSwitch;
    std::shared_ptr<ui::Switch> autoPlaySwitch;
    std::shared_ptr<ui::Switch> notificationSwitch;
};
