/*
 * Sends simulated touches to buttons, a segmented control and a switch, and checks which control a
 * touch reaches, which events it reports and what state it then shows. Actions count calls or
 * append to a list that the checks compare. For the segmented control and the switch, changes made
 * from code must stay silent, while a user's change reports ValueChanged. Time comes from the
 * fixture's clock, which tests move with advance().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"

namespace {

using testsupport::ControlTestFixture;
using ui::ControlEvent;

class ControlEventTests : public ControlTestFixture {};

TEST_F(ControlEventTests, ButtonTracksInsideAndOutsideAndRunsEveryTarget) {
    auto button = add(std::make_shared<ui::Button>(), {100, 100, 80, 40});
    std::vector<std::string> log;
    button->addAction([&](ui::Control&) { log.push_back("down"); }, ControlEvent::TouchDown);
    button->addAction([&](ui::Control&) { log.push_back("up-in-1"); }, ControlEvent::TouchUpInside);
    // The number is never read; only the lifetime of this object matters. The button must not keep
    // it alive, or the reset further down could not silence the action.
    auto owner = std::make_shared<int>(0);
    button->addTarget(
        owner, [&](ui::Control&) { log.push_back("up-in-2"); }, ControlEvent::TouchUpInside);
    button->addAction([&](ui::Control&) { log.push_back("up-out"); }, ControlEvent::TouchUpOutside);
    button->addAction([&](ui::Control&) { log.push_back("cancel"); }, ControlEvent::TouchCancel);

    dispatcher->touchBegan({140, 120});
    EXPECT_TRUE(button->isHighlighted());
    dispatcher->touchEnded({140, 120});
    EXPECT_FALSE(button->isHighlighted());
    // The two actions for the same event run in the order in which they were added, whichever way
    // they were registered.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in-1", "up-in-2"}));

    // Within the tracking margin still counts as inside; beyond it does not.
    log.clear();
    dispatcher->touchBegan({140, 120});
    // The button ends at y = 140, so this point is 60 below it and still inside the margin, while
    // 400 is 260 below and outside. The highlight follows the finger both ways.
    dispatcher->touchMoved({140, 200});
    EXPECT_TRUE(button->isHighlighted());
    dispatcher->touchMoved({140, 400});
    EXPECT_FALSE(button->isHighlighted());
    dispatcher->touchEnded({140, 400});
    // Where the finger lifts decides the event: one touch gives either up-inside or up-outside,
    // not both.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up-out"}));

    // A gone target is skipped; the other actions still run.
    log.clear();
    owner.reset();
    advance(1);
    dispatcher->tap(*button);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in-1"}));

    log.clear();
    dispatcher->touchBegan({140, 120});
    dispatcher->touchCancelled({140, 120});
    // A cancelled touch reports no up event, even though the finger was still on the button.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlEventTests, ASmallControlTakesTouchesWithinAFingersRoomAroundIt) {
    // A 20 pt button: touches within 44 x 44 pt around its middle reach it, farther ones do not;
    // a view around it cuts that room to itself, and a control in front takes its own touches.
    auto button = add(std::make_shared<ui::Button>(), {100, 100, 20, 20});
    int taps = 0;
    button->addAction([&](ui::Control&) { ++taps; }, ControlEvent::TouchUpInside);
    struct Case {
        const char* name;
        ui::Point at;
        bool reaches;
    };
    // The middle is at (110, 110), so the room runs from 88 to 132 both ways. An x of 89 is
    // inside, 133 and a y of 87 are just outside, and the corner (88.5, 131.5) shows that the room
    // is a square, not a circle.
    const Case cases[] = {
        {"on it", {110, 110}, true},        {"11 pt left of it", {89, 110}, true},
        {"11 pt below it", {110, 131}, true}, {"a corner of the room", {88.5, 131.5}, true},
        {"13 pt right of it", {133, 110}, false}, {"13 pt above it", {110, 87}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dispatcher->hitTest(c.at) == button.get(), c.reaches);
        // Counting from the value before the touch keeps a failed row from upsetting the rows
        // after it.
        const int before = taps;
        dispatcher->touchBegan(c.at);
        dispatcher->touchEnded(c.at);
        EXPECT_EQ(taps - before, c.reaches ? 1 : 0);
    }
    // A big control takes no more than its bounds.
    auto wide = add(std::make_shared<ui::Button>(), {100, 300, 80, 44});
    // The button is 80 by 44, already no smaller than the room, so a point only 5 to the left of
    // it does not count.
    EXPECT_NE(dispatcher->hitTest({95, 322}), wide.get());

    // A strip 24 pt high around the button leaves it no room above or below.
    auto strip = add(std::make_shared<ui::View>(), {200, 100, 100, 24});
    auto held = std::make_shared<ui::Button>();
    // In the window the button spans 240 to 260 across and 102 to 122 down, giving a room of 228
    // to 272 by 90 to 134. The strip covers only 100 to 124 down, so x = 235 still reaches the
    // button, but y = 128 is cut off.
    held->setFrame({40, 2, 20, 20});
    strip->addSubview(held);
    EXPECT_EQ(dispatcher->hitTest({250, 112}), held.get());
    EXPECT_EQ(dispatcher->hitTest({235, 112}), held.get());
    EXPECT_NE(dispatcher->hitTest({250, 128}), held.get()) << "outside the strip";

    // A neighbour in front takes its own touches, even within the room of the one behind it.
    auto front = add(std::make_shared<ui::Button>(), {124, 100, 20, 20});
    EXPECT_EQ(dispatcher->hitTest({126, 110}), front.get());
    // x = 121 is on neither button but in both rooms, 88 to 132 and 112 to 156. Being in front
    // decides, not the distance.
    EXPECT_EQ(dispatcher->hitTest({121, 110}), front.get()) << "nearer the one in front, which is asked first";
    // A disabled control takes no touches near it either.
    button->setEnabled(false);
    // The same point reached the button in the table above while it was enabled.
    EXPECT_NE(dispatcher->hitTest({89, 110}), button.get());
}

TEST_F(ControlEventTests, DisabledButtonLetsTouchesThroughAndShowsDisabledLook) {
    // Added first, so it lies behind the other button, and it covers the tapped point as well.
    auto behind = add(std::make_shared<ui::Button>(), {0, 0, 390, 300});
    auto button = add(std::make_shared<ui::Button>(), {100, 100, 80, 40});
    button->setTitle("Send");
    button->setTitleColor(ui::Color::redColor(), ui::ControlState::Disabled);
    int front = 0, back = 0;
    button->addAction([&](ui::Control&) { ++front; }, ControlEvent::TouchUpInside);
    behind->addAction([&](ui::Control&) { ++back; }, ControlEvent::TouchUpInside);
    button->setEnabled(false);
    dispatcher->tap(ui::Point{140, 120});
    EXPECT_EQ(front, 0);
    EXPECT_EQ(back, 1);
    // The title has no entry for the disabled state and falls back to the normal one, while the
    // colour uses the entry made for it.
    EXPECT_EQ(button->currentTitle(), "Send");
    EXPECT_EQ(button->titleLabel().textColor(), ui::Color::redColor());
}

TEST_F(ControlEventTests, ButtonStateFallsBackToNormal) {
    ui::Button button(ui::ButtonType::Custom);
    button.setTitle("Follow");
    button.setTitle("Following", ui::ControlState::Selected);
    // The last row sets both states: no title exists for the pair, so the selected one is
    // expected, not the normal one.
    struct Case {
        bool selected, highlighted;
        const char* title;
    } cases[] = {
        {false, false, "Follow"}, {false, true, "Follow"}, {true, false, "Following"}, {true, true, "Following"}};
    for (const auto& c : cases) {
        button.setSelected(c.selected);
        button.setHighlighted(c.highlighted);
        EXPECT_EQ(button.currentTitle(), c.title) << c.selected << c.highlighted;
        EXPECT_EQ(button.titleLabel().text(), c.title);
    }
}

TEST_F(ControlEventTests, SegmentedControlReportsOnlyUserChangesToAnotherSegment) {
    auto segments = add(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"热门", "最新", "关注"}),
                        {0, 100, 300, 32});
    int changes = 0;
    segments->addAction([&](ui::Control&) { ++changes; }, ControlEvent::ValueChanged);
    // -1 stands for no selection, both at the start and after an index out of range.
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);

    segments->setSelectedSegmentIndex(1); // from code: silent
    EXPECT_EQ(changes, 0);
    segments->setSelectedSegmentIndex(7); // out of range: none
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);
    // Selects the first segment silently, so that the first tap below hits a segment that is
    // already selected and must not count.
    segments->setSelectedSegmentIndex(0);

    // Three segments share 300, so each is 100 wide: x = 150 is the second and 250 the third. The
    // changes column is a running total; the repeated tap at 150 leaves it at 1.
    struct Case {
        double x;
        int index, changes;
    } taps[] = {{50, 0, 0}, {150, 1, 1}, {150, 1, 1}, {250, 2, 2}, {10, 0, 3}};
    for (const auto& tap : taps) {
        advance(1);
        dispatcher->tap(ui::Point{tap.x, 116});
        EXPECT_EQ(segments->selectedSegmentIndex(), tap.index) << tap.x;
        EXPECT_EQ(changes, tap.changes) << tap.x;
    }
}

TEST_F(ControlEventTests, SwitchReportsOnlyUserChanges) {
    auto toggle = add(std::make_shared<ui::Switch>(), {20, 20, 51, 31});
    std::vector<bool> seen;
    // Reads the state inside the action, so the switch must have changed before it reports.
    toggle->addAction([&](ui::Control& c) { seen.push_back(static_cast<ui::Switch&>(c).isOn()); },
                      ControlEvent::ValueChanged);
    toggle->setOn(true, true);
    // Leaves the switch off, so the first tap turns it on.
    toggle->setOn(false);
    EXPECT_TRUE(seen.empty());

    dispatcher->tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    advance(1);
    dispatcher->tap(*toggle);
    EXPECT_FALSE(toggle->isOn());
    // Dragging the thumb to the on side settles there.
    dispatcher->drag({25, 35}, {68, 35});
    EXPECT_TRUE(toggle->isOn());
    // A drag back and forth that ends where it was changes nothing.
    dispatcher->drag({68, 35}, {60, 35});
    EXPECT_TRUE(toggle->isOn());
    // One entry each for the two taps and the first drag; the changes from code and the second
    // drag add none.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(toggle->frame().size, (ui::Size{51, 31}));
}

TEST_F(ControlEventTests, SwitchThumbSlidesAlongTheClockWhenAnimated) {
    auto toggle = add(std::make_shared<ui::Switch>(), {20, 20, 51, 31});
    toggle->setOn(true, true);
    EXPECT_TRUE(toggle->isOn());
    // The logical state flips at once, while the thumb starts from where it was and needs the
    // clock to move.
    EXPECT_EQ(toggle->thumbPosition(), 0);
    advance(ui::Switch::animationDuration / 2);
    // More than half the way after half the time, so the slide is not linear.
    EXPECT_GT(toggle->thumbPosition(), 0.5);
    EXPECT_LT(toggle->thumbPosition(), 1);
    advance(ui::Switch::animationDuration);
    // One and a half durations have passed; the thumb rests exactly at 1 and does not run beyond
    // it.
    EXPECT_EQ(toggle->thumbPosition(), 1);
    // Without animation, or cut short by a change without one, the thumb jumps.
    toggle->setOn(false, true);
    // Stops early in the slide to off, so the next call has a running animation to end.
    advance(0.05);
    toggle->setOn(true);
    EXPECT_EQ(toggle->thumbPosition(), 1);
    // The slide that was cut short must not go on and pull the thumb back later.
    advance(1);
    EXPECT_EQ(toggle->thumbPosition(), 1);
}

} // namespace
