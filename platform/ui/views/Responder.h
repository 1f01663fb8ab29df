#pragma once

#include <vector>

#include "platform/ui/input/InputSinks.h"

namespace ui {

class Event;
class Touch;
class View;

// Something that takes part in event handling: touches that reach a view and the keyboard's
// focus. Views that handle touches or text mix this in next to View; the chain runs up the view
// tree to the nearest ancestor that is a Responder. At most one responder is first responder: the
// one typed text goes to.
class Responder {
public:
    Responder() = default;
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The nearest Responder above this one in the view tree.
    virtual Responder* nextResponder() const;

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // True when this responder is (now) first responder. The previous one is asked to resign and
    // can refuse, in which case nothing changes.
    virtual bool becomeFirstResponder();
    // True when this responder is no longer first responder.
    bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* firstResponder();

    // The default passes the touches up the chain.
    virtual void touchesBegan(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<Touch*>& touches, const Event& event);

    // The nearest Responder at or above `view`.
    static Responder* forView(View* view);

protected:
    // Called after the change: show the keyboard, begin or end editing.
    virtual void didBecomeFirstResponder() {}
    // `forced` tells a resignation that asked nobody (endEditing(true), the view leaving its window).
    virtual void didResignFirstResponder() {}
    // Asked before resigning unless forced; false keeps the focus.
    virtual bool shouldResignFirstResponder() { return canResignFirstResponder(); }
    // True while focus passes straight to another responder (the keyboard stays up).
    static bool isFocusMoving();

private:
    friend bool endEditing(View& view, bool force);
    bool resign(bool force);
};

// Text input that the keyboard and the input method deliver to the first responder.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void setMarkedText(const std::string& text, int cursor) = 0;
    virtual void deleteBackward() = 0;
    virtual void keyPressed(Key key, bool shift) = 0;
};

// Makes the first responder at or below `view` resign; `force` resigns without asking.
// True when no responder below `view` is left focused.
bool endEditing(View& view, bool force);

} // namespace ui
