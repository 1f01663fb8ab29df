#include "Views/Common/ScreenReads.h"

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

void ScreenReads::readAgain() {
    const uint64_t before = readsStarted_;
    quiet_ = true;
    runReload();
    quiet_ = false;
    // No read of this binding's went out: the reload is a view model's, whose loading and outcome
    // come through the binding's steps later; they stay quiet until it answers.
    if (readsStarted_ == before) quietLoadPending_ = true;
}

ScreenReads::Started ScreenReads::startRead(std::string_view name) {
    auto found = channels_.find(name);
    if (found == channels_.end()) found = channels_.try_emplace(std::string(name)).first;
    Channel& channel = found->second;
    const uint64_t ticket = channel.ticket.begin();
    ++readsStarted_;
    channel.quiet = quiet_;
    if (!quiet_ && !progressShown_) {
        progressShown_ = true;
        readsShowProgress();
    }
    return {found->first, ticket, quiet_};
}

bool ScreenReads::acceptRead(const Started& started) {
    auto found = channels_.find(started.channel);
    if (found == channels_.end()) return false;
    if (found->second.ticket.accept(started.ticket)) return true;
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
