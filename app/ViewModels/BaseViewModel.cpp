#include "ViewModels/BaseViewModel.h"

#include "Services/Network/NetworkError.h"
#include "Services/Network/Result.h"
#include "platform/core/DispatchQueue.h"

BaseViewModel::BaseViewModel() = default;

BaseViewModel::~BaseViewModel() = default;

// Callbacks are copied before they run: one may release the view model, and with it itself.
void BaseViewModel::deliver(std::function<void(BaseViewModel&)> deliver) {
    core::DispatchQueue::main().async(self_.wrap(std::move(deliver)));
}

void BaseViewModel::handleError(const NetworkError& error) {
    // A request of a session that ended since is no one's: its failure is not told.
    if (answersAnEndedSession(error)) return;
    deliver([error](BaseViewModel& self) {
        if (auto callback = self.onError) callback(error);
    });
}

void BaseViewModel::handleWriteError(const NetworkError& error) {
    if (answersAnEndedSession(error)) return;
    deliver([error](BaseViewModel& self) {
        if (auto callback = self.onWriteError) callback(error);
        else if (auto fallback = self.onError) fallback(error);
    });
}

void BaseViewModel::setLoading(bool isLoading) {
    if (isLoading) ++loadsBegun_;
    deliver([isLoading](BaseViewModel& self) {
        if (auto callback = self.onLoading) callback(isLoading);
    });
}

void BaseViewModel::notifySuccess() {
    core::DispatchQueue::main().async([weakSelf = self_.handle()] {
        // The success callback may release the view model; look again before the update.
        if (std::shared_ptr<BaseViewModel*> self = weakSelf.lock())
            if (auto callback = (*self)->onSuccess) callback();
        if (std::shared_ptr<BaseViewModel*> self = weakSelf.lock())
            if (auto callback = (*self)->onUpdate) callback();
    });
}

void BaseViewModel::notifyUpdate() {
    deliver([](BaseViewModel& self) {
        if (auto callback = self.onUpdate) callback();
    });
}
