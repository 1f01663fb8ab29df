#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace ui {

enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
    Focused = 1u << 3,
};
constexpr ControlState operator|(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(ControlState set, ControlState flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) == static_cast<unsigned>(flag);
}

enum class ControlEvent : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    PrimaryActionTriggered = 1u << 13,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool intersects(ControlEvent a, ControlEvent b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill, Leading, Trailing };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into actions: it tracks a finger from touch-down, highlights while
// the finger is inside (with the platform's generous margin around the bounds), and sends its
// events to every action registered for them, in the order they were added. A disabled control
// takes no touches: they go to whatever lies behind it.
class Control : public View, public Responder {
public:
    using Action = std::function<void(Control& sender)>;
    using ActionId = std::uint64_t;
    // How far outside its bounds a dragged finger still counts as inside.
    static constexpr double trackingMargin = 70;

    Control();
    explicit Control(const Rect& frame);
    ~Control() override;

    // Runs `action` for `events`; the id removes it again.
    ActionId addAction(Action action, ControlEvent events);
    // As addAction, for an object that may go away: once `target` is gone the action is skipped.
    ActionId addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events);
    void removeAction(ActionId id);
    // Every action of `target` for any of `events`.
    void removeTarget(const void* target, ControlEvent events = ControlEvent::AllEvents);
    bool hasActions(ControlEvent events) const;
    // Runs the actions for `events` as if the user had caused them.
    void sendActions(ControlEvent events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    View* hitTest(Point point, const Event* event) override;
    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;

protected:
    // Tracking hooks: beginTracking returning false stops tracking this touch.
    virtual bool beginTracking(const Touch& touch, const Event& event);
    virtual bool continueTracking(const Touch& touch, const Event& event);
    virtual void endTracking(const Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);
    // Called after the look-affecting state changed (enabled, selected, highlighted).
    virtual void stateDidChange();

private:
    struct Entry {
        ActionId id;
        ControlEvent events;
        Action action;
        bool hasTarget;
        std::weak_ptr<const void> target;
        const void* targetAddress;
    };
    bool insideTrackingArea(const Touch& touch) const;

    std::vector<Entry> actions_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
};

// Whether a control lies on the way from `hit` up to `owner` (owner itself excluded): a control
// there takes the touch itself, so the views above it leave it alone.
bool controlBetween(const View* hit, const View* owner);

} // namespace ui
