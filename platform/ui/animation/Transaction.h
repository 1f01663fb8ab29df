#pragma once

#include <functional>

namespace ui {

// Groups layer changes. Layers here never animate a property change implicitly, so every change
// already lands at once: disableActions is accepted and changes nothing. A completion block runs
// on the main queue once every animation added to a layer inside the transaction has ended
// (at once when there is none).
class Transaction {
public:
    static void begin();
    static void commit();
    // Outside begin/commit these apply to nothing.
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setAnimationDuration(double seconds);
    static double animationDuration();
    static void setCompletionBlock(std::function<void()> block);

    // Layer::add reports the clock time at which an animation it added will end.
    static void noteAnimationEnd(double endTime);
};

} // namespace ui
