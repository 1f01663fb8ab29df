#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ViewModels/LoadTicket.h"

namespace ui {
class SegmentedControl;
class ViewController;
} // namespace ui

// The answer to a form's ask (a translation, a summary, a story, a picture) shows only while the
// options it was asked with stand. The latest ask wins, as with a LoadTicket; and when the user
// changes one of the option rows the ask was made with (a language, a tone, a style, a length),
// the answer on its way is dropped and the form's `dropped` step runs (its action button back to
// idle), as that answer was asked for under the choice before and must not show under the new one.
//
//     answer.dropOnChange(*this, {toneSegmented}, [this] { showBusy(false); });
//     NetworkService::request<Polished>(..., whileAlive(*this, answer.begin([this](Result<Polished> r) {...})));
//
// Main thread only; `begin`'s handler holds this by address, so it is wrapped in the owner's
// whileAlive, as a LoadTicket's is.
class FormAnswer {
public:
    // Drops the answer on its way whenever the user changes one of `rows`; each row's action holds
    // `screen` weakly. `dropped` runs after a drop that dropped an answer on its way.
    void dropOnChange(ui::ViewController& screen, const std::vector<std::shared_ptr<ui::SegmentedControl>>& rows,
                      std::function<void()> dropped);

    // Starts an ask that supersedes any out, and wraps its reply handler: the handler runs only
    // when no later ask and no change of the options came meanwhile.
    template <class Handler>
    auto begin(Handler handler) {
        return ticket.begin(std::move(handler));
    }

    // Drops the answer on its way, if any (the rows changed, the languages swapped), and runs the
    // form's `dropped` step when one was.
    void drop();

private:
    LoadTicket ticket;
    std::function<void()> dropped;
};
