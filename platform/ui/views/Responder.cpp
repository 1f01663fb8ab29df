/*
 * Keeps the single responder that holds the focus and passes unhandled touches up the view tree.
 * Taking the focus first asks the current holder to resign, and a refusal leaves everything as it
 * was. The holder is one shared pointer, which becoming, resigning, destruction and endEditing all
 * work on.
 */
#include "platform/ui/views/Responder.h"

#include "platform/ui/views/View.h"

namespace ui {

namespace {
Responder* gFirstResponder = nullptr;
bool gFocusMoving = false;
} // namespace

bool Responder::isFocusMoving() { return gFocusMoving; }

Responder::~Responder() {
    // Only the pointer is cleared; the resign hooks are not called.
    if (gFirstResponder == this) gFirstResponder = nullptr;
}

Responder* Responder::forView(View* view) {
    for (View* v = view; v; v = v->superview()) {
        if (auto* responder = dynamic_cast<Responder*>(v)) return responder;
    }
    return nullptr;
}

Responder* Responder::nextResponder() const {
    const auto* self = dynamic_cast<const View*>(this);
    // The search starts at the superview, so a responder never gets itself back; one that is not a
    // view ends the chain.
    return self ? forView(self->superview()) : nullptr;
}

Responder* Responder::firstResponder() { return gFirstResponder; }

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

bool Responder::becomeFirstResponder() {
    if (gFirstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (gFirstResponder) {
        // Set only around the resign call, so its hooks can tell a move of the focus from a plain
        // loss.
        gFocusMoving = true;
        const bool resigned = gFirstResponder->resign(false);
        gFocusMoving = false;
        if (!resigned) return false;
    }
    gFirstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() { return resign(false); }

bool Responder::resign(bool force) {
    if (gFirstResponder != this) return true;
    if (!force && !shouldResignFirstResponder()) return false;
    // Cleared before the hook runs, so isFirstResponder() is already false inside it.
    gFirstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

void Responder::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const std::vector<Touch*>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool endEditing(View& view, bool force) {
    Responder* first = gFirstResponder;
    if (!first) return true;
    const auto* firstView = dynamic_cast<const View*>(first);
    if (!firstView || !firstView->isDescendant(&view)) return true;
    return first->resign(force);
}

// The ui:: is needed: unqualified, the name would find the members, and the two-argument one would
// call itself forever.
bool View::endEditing(bool force) { return ui::endEditing(*this, force); }
bool View::endEditing(View& view, bool force) { return ui::endEditing(view, force); }

} // namespace ui
