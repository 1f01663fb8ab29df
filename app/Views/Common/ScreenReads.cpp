#include "Views/Common/ScreenReads.h"

#include "Services/CacheService.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/ViewController.h"

ScreenReads::ScreenReads() = default;

ScreenReads::~ScreenReads() = default;

void ScreenReads::attachReads(ui::ViewController& screen, bool readAgainWhenShown) {
    screen_ = screen.weak_from_this();
    if (!readAgainWhenShown) return;
    std::weak_ptr<ui::ViewController> weakScreen = screen_;
    screen.observeAppearance([weakScreen, this](ui::ViewController::AppearanceState state) {
        // The observer lives as long as the screen, and the binding is the screen's member.
        if (!weakScreen.lock()) return;
        if (state == ui::ViewController::AppearanceState::Appearing) appearanceChanged(true);
        else if (state == ui::ViewController::AppearanceState::Disappeared) appearanceChanged(false);
    });
}

void ScreenReads::appearanceChanged(bool appearing) {
    if (!appearing) {
        if (appeared_) wentAway_ = true;
        return;
    }
    const bool shownAgain = appeared_ && wentAway_;
    appeared_ = true;
    wentAway_ = false;
    if (!shownAgain) return;
    ++readsWhenShown_;
    readAgain();
}

void ScreenReads::writeFailed(const NetworkError& error) {
    if (answersAnEndedSession(error)) return;
    if (const auto screen = screen_.lock()) Toast::showError(error.localizedDescription(), *screen->view());
}

uint64_t ScreenReads::sessionInHand() { return CacheService::shared().sessionGeneration(); }

void ScreenReads::toastFailure(const std::string& words) {
    if (failurePageShown()) {
        failureLeftToThePage_ = words;
        loadsWhenLeftToThePage_ = boundViewModel_ ? boundViewModel_->loadsBegun() : 0;
        return;
    }
    const auto screen = screen_.lock();
    if (!screen) return;
    Toast::showError(words, *screen->view());
    failureToast_ = Toast::current();
}

void ScreenReads::failurePageRaised() {
    const std::shared_ptr<ui::View> toast = failureToast_.lock();
    if (toast && toast == Toast::current()) Toast::hide();
    failureToast_.reset();
}

void ScreenReads::failurePageGaveWay() {
    const std::optional<std::string> words = std::exchange(failureLeftToThePage_, std::nullopt);
    // A view model's load that began after the failure was said asked for the page again.
    const bool viewModelsFailureStands = boundViewModel_ && boundViewModel_->loadsBegun() == loadsWhenLeftToThePage_;
    if (words && (standingFailure() || viewModelsFailureStands)) toastFailure(*words);
}

void ScreenReads::readAgain() {
    failureAskedAgain();
    const uint64_t before = readsStarted_;
    const uint64_t loadsBefore = boundViewModel_ ? boundViewModel_->loadsBegun() : 0;
    const bool wasPending = quietLoadPending_;
    // A view model's load may say it is loading before the reload returns: quiet from the start.
    quietLoadPending_ = true;
    quiet_ = true;
    runReload();
    quiet_ = false;
    // A load of the bound view model began: its loading and outcome, told later, stay quiet until
    // it answers, whatever reads of this binding's went out beside it. Otherwise a read of this
    // binding's that went out carries its own quiet; with neither, the reload is a view model's the
    // binding cannot see begin (it may have answered already).
    const bool viewModelLoads = boundViewModel_ && boundViewModel_->loadsBegun() != loadsBefore;
    if (!viewModelLoads && readsStarted_ != before) quietLoadPending_ = wasPending;
}

ScreenReads::Started ScreenReads::startRead(std::string_view name) {
    auto found = channels_.find(name);
    if (found == channels_.end()) found = channels_.try_emplace(std::string(name)).first;
    Channel& channel = found->second;
    const uint64_t ticket = channel.ticket.begin();
    channel.begunAs = ++readsStarted_;
    channel.quiet = quiet_;
    if (!quiet_ && !progressShown_) {
        progressShown_ = true;
        readsShowProgress();
    }
    return {found->first, ticket, quiet_, sessionInHand()};
}

bool ScreenReads::acceptRead(const Started& started, bool endedItsSession) {
    auto found = channels_.find(started.channel);
    if (found == channels_.end()) return false;
    // The read has ended either way; a reply of an ended session is as good as superseded.
    if (found->second.ticket.accept(started.ticket) && (started.session == sessionInHand() || endedItsSession))
        return true;
    // A superseded reply: nothing shows, but a spinner it was the last to hold ends.
    endIfIdle();
    return false;
}

void ScreenReads::readFailedAt(const Started& started, const NetworkError& error) {
    if (auto found = channels_.find(started.channel); found != channels_.end()) found->second.failure = error;
    readFailed(error, started.quiet);
    endIfIdle();
}

void ScreenReads::readSucceededAt(const Started& started) {
    if (auto found = channels_.find(started.channel); found != channels_.end()) found->second.failure.reset();
    readShown();
    endIfIdle();
}

const NetworkError* ScreenReads::standingFailure() const {
    for (const auto& [name, channel] : channels_)
        if (channel.failure) return &*channel.failure;
    return nullptr;
}

void ScreenReads::supersedeReads() {
    for (auto& [name, channel] : channels_) channel.ticket.cancel();
    endIfIdle();
}

bool ScreenReads::supersedeReadsBegunBy(uint64_t begun) {
    bool dropped = false;
    for (auto& [name, channel] : channels_) {
        if (!channel.ticket.isLoading() || channel.begunAs > begun) continue;
        channel.ticket.cancel();
        dropped = true;
    }
    endIfIdle();
    return dropped;
}

bool ScreenReads::isReading() const {
    for (const auto& [name, channel] : channels_)
        if (channel.ticket.isLoading()) return true;
    return false;
}

bool ScreenReads::isReading(std::string_view name) const {
    const auto found = channels_.find(name);
    return found != channels_.end() && found->second.ticket.isLoading();
}

void ScreenReads::endIfIdle() {
    if (isReading()) return;
    progressShown_ = false;
    readsEnded();
}
