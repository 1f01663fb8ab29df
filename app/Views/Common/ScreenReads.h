#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Services/Network/NetworkError.h"
#include "ViewModels/LoadTicket.h"

class BaseViewModel;

namespace ui {
class View;
class ViewController;
} // namespace ui

// The reads of a screen's page and the writes that change it, as the loading bindings (ListBinding,
// LoadBinding) run them: a screen hands each request the handler the binding wraps, and the binding
// does the rest the same way on every screen.
//
//   - Each read goes on a channel (one per kind of request the page makes: "page", "comments"...)
//     and takes a ticket there: a later read on the same channel supersedes it, and the reply of a
//     superseded read is dropped when it comes.
//   - A write's answer ranks above every read begun before the write: once a write succeeds, the
//     replies of those still out are dropped, so an older read never overwrites what the write's
//     answer put on screen. A read begun while the write was out (a pull) was asked for after it
//     and still counts. The write's handler may ask for a fresh, quiet read (readAgain).
//   - Shown again (back from a pushed screen, a full-screen sheet or another tab), the screen reads
//     its page again quietly, when its binding is asked to (`readAgainWhenShown`): no overlay, what
//     is shown stays until the answer replaces it, and a quiet failure keeps it without a word.
//   - A failed read with nothing shown yet puts the failure page (its words and a retry) in the
//     page's place, which says it alone; a failure after content was shown keeps the content and
//     says so in a toast.
//   - The overlay and the pull's spinner end once no read is out, on every outcome.
//   - A read or write belongs to the session it was begun under: its reply, when it comes after
//     that session ended (a sign-out, another sign-in), is dropped like a superseded one, and a
//     failure that says so (NetworkError::Kind::sessionEnded) is told to no one. The one answer
//     that still counts is the one that ended the session itself: unauthorized, once the back end
//     refused to renew it, is that session's screen's to say.
//
//     NetworkService::getOrder(orderId, load.read([this](OrderDetailItem order) {
//         this->order = std::move(order);             // only the latest read's value gets here,
//         updateUI();                                 // and only while the screen exists
//     }));
//     NetworkService::getComments(postId, 1, 20, load.read("comments", [this](PagedResponse<...> page) {...}));
//     NetworkService::confirmReceipt(orderId, load.write([this](Result<EmptyResponse> result) {...}));
//
// The handlers run only while the screen exists (they hold it weakly, as whileAlive does) and must
// be made after the binding's attach. Main thread only.
class ScreenReads {
public:
    // The channel of a page's one read.
    static constexpr std::string_view pageChannel = "page";

    ScreenReads();
    virtual ~ScreenReads();
    ScreenReads(const ScreenReads&) = delete;
    ScreenReads& operator=(const ScreenReads&) = delete;

    // The reply handler of a read on `channel`, superseding the read out on it. It takes the
    // request's Result: a value that counts goes to `handler` (with no argument for a Result<void>),
    // then the page shows (the error view goes); a failure that counts goes to the failure page or
    // toast as said above. A reply that no longer counts is dropped.
    template <class Handler>
    auto read(Handler handler) {
        return read(pageChannel, std::move(handler));
    }
    template <class Handler>
    auto read(std::string_view channel, Handler handler) {
        return read(channel, std::move(handler), [](const NetworkError&) {});
    }
    // As read, with `failed(error)` run after the binding's own steps when a failure counts: for a
    // part of the page that tells its own failure (a section's error view with its retry, a toast
    // in words of its own). `failed(error, quiet)` is told too whether the read was a quiet one
    // (readAgain), whose failure keeps what is shown without a word.
    template <class Handler, class Failed>
    auto read(std::string_view channel, Handler handler, Failed failed) {
        const Started started = startRead(channel);
        return [this, screen = screen_, started, handler = std::move(handler),
                failed = std::move(failed)](auto result) mutable {
            const auto alive = screen.lock();
            if (!alive) return;
            // The reply of a superseded read is dropped, and so is that of a read of an ended session.
            if (!acceptRead(started, endedItsSession(result))) return;
            if (!result) {
                readFailedAt(started, result.error());
                if constexpr (std::is_invocable_v<Failed&, const NetworkError&, bool>)
                    failed(result.error(), started.quiet);
                else failed(result.error());
                return;
            }
            if constexpr (std::is_void_v<typename decltype(result)::value_type>) handler();
            else handler(std::move(*result));
            readSucceededAt(started);
        };
    }

    // The reply handler of a write (a send, a like, a quantity, a switch), made as the write is
    // sent: it gets the request's Result as it is. When the write succeeded, every read begun
    // before it and still out is dropped before `handler` runs, so that none of their replies
    // overwrites what the write's answer shows; a read begun since (a pull while the write was
    // out) is the user's newer ask, and its reply still counts.
    template <class Handler>
    auto write(Handler handler) {
        return [this, screen = screen_, session = sessionInHand(), begun = readsStarted_,
                handler = std::move(handler)](auto result) mutable {
            const auto alive = screen.lock();
            if (!alive || (session != sessionInHand() && !endedItsSession(result))) return;
            if (result) supersedeReadsBegunBy(begun);
            handler(std::move(result));
        };
    }

    // As write, for a write whose answer is only part of what the reads it drops would have shown
    // (a message sent, not the conversation around it; a comment, not the comments): when it
    // succeeded and dropped a read begun before it, `handler` runs and the page is read again
    // quietly, so that what the dropped read was for still comes, newer than the write.
    template <class Handler>
    auto writeThenReadAgain(Handler handler) {
        return [this, screen = screen_, session = sessionInHand(), begun = readsStarted_,
                handler = std::move(handler)](auto result) mutable {
            const auto alive = screen.lock();
            if (!alive || (session != sessionInHand() && !endedItsSession(result))) return;
            const bool droppedReads = result && supersedeReadsBegunBy(begun);
            handler(std::move(result));
            if (droppedReads) readAgain();
        };
    }

    // A write the server did not take: its words in a toast, and the page stays as it is; it is
    // never a failed load (no failure page, no retry that reads again, paging not held). A write of
    // an ended session is told to no one.
    void writeFailed(const NetworkError& error);
    // Reads the page again quietly: no overlay, what is shown stays until the answer replaces it,
    // and a failure keeps it without a word (the failure page still stands in for a page with
    // nothing shown). What the binding's source reloads with is run.
    void readAgain();
    // Drops every read out now: their replies will not count. The spinner ends.
    void supersedeReads();
    // Whether a read is out on any channel, or on `channel`.
    bool isReading() const;
    bool isReading(std::string_view channel) const;
    // Times the page was read again because the screen was shown again (for the screen's tests).
    std::size_t readsWhenShown() const { return readsWhenShown_; }
    // A failure of the page said in a toast in `words` (a screen's own, from a read's `failed`),
    // unless the failure page stands in the page's place: that says it already, and a failure is
    // said once. Should another read's answer then put content in the page's place while the
    // failure still stands, the toast says it then.
    void toastFailure(const std::string& words);

protected:
    // Starts following `screen`: its handlers hold it weakly, and with `readAgainWhenShown` every
    // appearance after one that went away reads again (readAgain).
    void attachReads(ui::ViewController& screen, bool readAgainWhenShown);

    // What a binding does at each step.
    // Loads the whole page again (the source's reload or refresh). Quiet or not is the caller's.
    virtual void runReload() = 0;
    // A read that shows progress started while none was shown (the overlay, when asked for).
    virtual void readsShowProgress() = 0;
    // A read brought its value: the content shows again in place of any failure page.
    virtual void readShown() = 0;
    // A read failed: the failure page when nothing is shown; the toast when `quiet` is false.
    virtual void readFailed(const NetworkError& error, bool quiet) = 0;
    // No read is out any more: the overlay and the spinners end.
    virtual void readsEnded() = 0;
    // Whether the failure page stands in the page's place now.
    virtual bool failurePageShown() const = 0;
    // The failure page has just taken the page's place: it says the failure, and a failure toast
    // of the page still up (another read's, that failed while something still showed) goes.
    void failurePageRaised();
    // A read's answer has just shown content in the place of the failure page that stood: a failure
    // the page said that still stands (another read's; for a view model's loads, which name no
    // channel, one the page said while no load began since) is said in its toast now.
    void failurePageGaveWay();
    // The page is asked for again (a retry, a pull, a read when shown again): what the failure page
    // said before is past.
    void failureAskedAgain() { failureLeftToThePage_.reset(); }

    // The failure of a channel whose last answer that counted failed, if any: a page that another
    // channel's answer shows still has that failure to tell where it has nothing of its own.
    const NetworkError* standingFailure() const;

    // Whether a quiet reload (readAgain) is under way for a load the binding does not run itself
    // (a view model's, through bind): its loading, toast and overlay stay quiet until it answers.
    bool quietLoadPending() const { return quietLoadPending_; }
    void quietLoadAnswered() { quietLoadPending_ = false; }
    // The view model whose callbacks the binding takes (bind): readAgain tells by its loads whether
    // the reload began one, whatever reads of the binding's own went out beside it.
    void followLoadsOf(const BaseViewModel& viewModel) { boundViewModel_ = &viewModel; }

private:
    struct Started {
        std::string channel;
        uint64_t ticket = 0;
        bool quiet = false;
        // The session the read was begun under.
        uint64_t session = 0;
    };
    struct Channel {
        LoadTicket ticket;
        // Which read of the screen's the one out is, counted as they begin (readsStarted_).
        uint64_t begunAs = 0;
        bool quiet = false;
        // The last answer that counted failed: what it said.
        std::optional<NetworkError> failure;
    };

    // The session in hand (CacheService::sessionGeneration).
    static uint64_t sessionInHand();
    // A request's answer that ended the session it was begun under: the back end refused to renew
    // it (unauthorized). Its screen still says so, though the session is no longer in hand.
    template <class Result>
    static bool endedItsSession(const Result& result) {
        return !result && result.error().kind() == NetworkError::Kind::unauthorized;
    }
    Started startRead(std::string_view channel);
    // Drops the reads out that began no later than the `begun`-th read (a write's mark); true when
    // one was out.
    bool supersedeReadsBegunBy(uint64_t begun);
    bool acceptRead(const Started& started, bool endedItsSession);
    void readFailedAt(const Started& started, const NetworkError& error);
    void readSucceededAt(const Started& started);
    void endIfIdle();
    void appearanceChanged(bool appearing);

    std::weak_ptr<ui::ViewController> screen_;
    std::map<std::string, Channel, std::less<>> channels_;
    // Reads started now are quiet (inside readAgain).
    bool quiet_ = false;
    bool quietLoadPending_ = false;
    const BaseViewModel* boundViewModel_ = nullptr;
    uint64_t readsStarted_ = 0;
    bool progressShown_ = false;
    // The screen has appeared, and gone since: its next appearance reads again.
    bool appeared_ = false;
    bool wentAway_ = false;
    std::size_t readsWhenShown_ = 0;
    // The last failure toast the page showed (toastFailure).
    std::weak_ptr<ui::View> failureToast_;
    // The words of a failure toast left to the failure page standing at the time, and how many
    // loads the bound view model had begun then.
    std::optional<std::string> failureLeftToThePage_;
    uint64_t loadsWhenLeftToThePage_ = 0;
};
