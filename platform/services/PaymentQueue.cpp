/*
 * Carries a payment from request to finished transaction. A new payment is listed as purchasing,
 * checked, and put to a decider or a confirmation sheet; the answer then changes its state, is
 * merged into the store file, renews the receipt after a purchase, and goes out to the observers.
 * Questions and notifications run later on the main queue, so they reach the queue through a weak
 * handle and the transaction by identifier. The lists they share have no lock, so calls belong on
 * the main thread. A settled transaction stays listed until it is finished, so an observer added
 * later still hears of it.
 */
#include "platform/services/PaymentQueue.h"

#include <algorithm>
#include <utility>

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/FileLocations.h"
#include "platform/core/Log.h"
#include "platform/core/UUID.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/StoreReceipt.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/system/SystemText.h"
#include "platform/ui/views/Window.h"

namespace services {

namespace {

using State = PaymentTransactionState;

// Reaches the queue from work queued for later, if the queue still exists.
template <typename F>
auto onQueue(const std::shared_ptr<PaymentQueue*>& self, F f) {
    // The queue's self_ is the lasting owner of the handle, so once the queue is destroyed the
    // lock fails and the work does nothing. Whatever the caller passes, such as the tapped action,
    // follows the queue as further arguments.
    return [weak = std::weak_ptr<PaymentQueue*>(self), f = std::move(f)](auto&&... arguments) mutable {
        if (auto alive = weak.lock()) f(**alive, std::forward<decltype(arguments)>(arguments)...);
    };
}

// Shows the unit price, not a total: three of a product priced $0.99 read "3 × $0.99".
std::string priceLine(const Product& product, int quantity) {
    if (quantity == 1) return product.localizedPrice();
    return std::to_string(quantity) + " × " + product.localizedPrice();
}

} // namespace

PaymentQueue& PaymentQueue::defaultQueue() {
    static PaymentQueue queue;
    return queue;
}

bool PaymentQueue::canMakePayments() {
    // A setting that was never stored counts as allowed.
    return core::UserDefaults::standard().boolValue(paymentsAllowedKey).value_or(true);
}

std::filesystem::path PaymentQueue::defaultStoreFile() { return core::FileLocations::appDataDirectory() / storeFileName; }

PaymentQueue::PaymentQueue(std::filesystem::path storeFile)
    : store_(std::move(storeFile)), self_(std::make_shared<PaymentQueue*>(this)) {
    // When the file cannot be loaded the queue starts empty and keeps the reason in storeProblem_;
    // payments can still be added.
    auto stored = store_.load();
    if (!stored) {
        storeProblem_ = stored.error();
        core::systemLog("[store] " + stored.error());
        return;
    }
    for (PaymentTransaction& transaction : stored->transactions) {
        // Nothing in this run would settle a transaction stored as purchasing, since questions are
        // queued by add alone, so it is not taken up.
        if (transaction.transactionState == State::purchasing) continue;
        // persist needs to know what the file held: an identifier noted here that is later gone
        // from the file was finished by another instance, while one not noted is simply not
        // written yet.
        onFile_.insert(transaction.transactionIdentifier);
        transactions_.push_back(std::move(transaction));
    }
    purchases_ = std::move(stored->purchases);
    // The purchases are kept before the receipt is written: a run that ended between the two left
    // a receipt without the last of them.
    if (!purchases_.empty()) writeReceipt();
}

PaymentQueue::~PaymentQueue() = default;

// ---- Payments -----------------------------------------------------------------------------------

void PaymentQueue::add(Payment payment) {
    PaymentTransaction transaction;
    transaction.transactionIdentifier = core::UUID::random().uuidString();
    transaction.payment = std::move(payment);
    transaction.transactionDate = core::Date::now();
    transactions_.push_back(transaction);
    // Queued ahead of the question, so that observers hear of the new transaction before they hear
    // of its outcome.
    notify({transaction}, observers_);
    // Takes the identifier and not a pointer, because transactions_ may grow or shrink before this
    // runs, which moves its elements.
    core::DispatchQueue::main().async(onQueue(self_, [id = transaction.transactionIdentifier](PaymentQueue& queue) {
        queue.askBuyer(id);
    }));
}

// The pointer holds until transactions_ next changes; null when no listed transaction has the
// identifier.
PaymentTransaction* PaymentQueue::find(const std::string& transactionIdentifier) {
    const auto it = std::ranges::find(transactions_, transactionIdentifier, &PaymentTransaction::transactionIdentifier);
    return it == transactions_.end() ? nullptr : &*it;
}

void PaymentQueue::askBuyer(const std::string& transactionIdentifier) {
    // Runs again for a payment that waited for the sheet, so the permission, the quantity and the
    // catalogue are judged when the buyer is asked, not when the payment was added. A transaction
    // settled or gone in the meantime is left alone.
    PaymentTransaction* transaction = find(transactionIdentifier);
    if (!transaction || transaction->transactionState != State::purchasing) return;
    if (!canMakePayments()) return complete(*transaction, State::failed, StoreError::make(StoreError::paymentNotAllowed));
    if (transaction->payment.quantity < 1) return complete(*transaction, State::failed, StoreError::make(StoreError::paymentInvalid));
    auto catalogue = ProductCatalogue::load();
    if (!catalogue) return complete(*transaction, State::failed, catalogue.error());
    const auto product = std::ranges::find(*catalogue, transaction->payment.productIdentifier, &Product::productIdentifier);
    if (product == catalogue->end()) {
        return complete(*transaction, State::failed, StoreError::make(StoreError::storeProductNotAvailable));
    }
    // A decider replaces the sheet altogether. It is also the one source of a deferred outcome
    // here, as the sheet offers just buying and cancelling.
    if (decider_) {
        answer(transactionIdentifier, decider_(*transaction, *product));
        return;
    }
    presentConfirmation(transactionIdentifier, *product);
}

void PaymentQueue::presentConfirmation(const std::string& transactionIdentifier, const Product& product) {
    // One sheet is shown at a time. A payment that comes meanwhile stays purchasing and waits its
    // turn in sheetAnswered.
    if (auto shown = sheet_.lock(); shown && shown->presentingViewController()) {
        waitingForSheet_.push_back(transactionIdentifier);
        return;
    }
    if (!sheetTransaction_.empty()) {
        // The last sheet went away unanswered (its window changed its screens under it).
        answer(std::exchange(sheetTransaction_, {}), {Decision::fail, StoreError::make(StoreError::clientInvalid)});
    }
    const ui::Window* window = ui::Window::keyWindow();
    ui::ViewController* top = window ? window->topmostViewController() : nullptr;
    // Looked up afresh because failing the previous transaction above goes through persist, which
    // can move the elements. The result needs no null check: askBuyer found the transaction
    // purchasing, and persist does not remove those.
    const int quantity = find(transactionIdentifier)->payment.quantity;
    auto sheet = ui::AlertController::make(product.localizedTitle,
                                           product.localizedDescription + "\n" + priceLine(product, quantity),
                                           ui::AlertControllerStyle::ActionSheet);
    auto choose = [this, transactionIdentifier](Decision decision) {
        return onQueue(self_, [transactionIdentifier, decision](PaymentQueue& queue, ui::AlertAction&) {
            queue.sheetAnswered(transactionIdentifier, decision);
        });
    };
    auto buy = ui::AlertAction::make(ui::systemText("购买", "Buy"), ui::AlertActionStyle::Default, choose(Decision::purchase));
    sheet->addAction(buy);
    sheet->addAction(ui::AlertAction::make(ui::systemText("取消", "Cancel"), ui::AlertActionStyle::Cancel, choose(Decision::cancel)));
    sheet->setPreferredAction(buy);
    if (top) top->present(sheet, true);
    // This is null both when there was no window to present from and when the presentation did not
    // take place.
    if (!sheet->presentingViewController()) {
        // Nowhere to ask: the purchase cannot go ahead, and it must not hang as purchasing.
        answer(transactionIdentifier, {Decision::fail, StoreError::make(StoreError::clientInvalid)});
        return;
    }
    // Noted once the sheet is really up. sheet_ does not keep it alive, so a sheet that vanishes
    // unanswered leaves sheetTransaction_ set, which is how the next call recognises it.
    sheet_ = sheet;
    sheetTransaction_ = transactionIdentifier;
}

void PaymentQueue::sheetAnswered(const std::string& transactionIdentifier, Decision decision) {
    // Both marks are cleared before the next payment is asked about. Otherwise presentConfirmation
    // would make it wait behind a sheet still on its way out, or take this transaction for an
    // abandoned one.
    if (sheetTransaction_ == transactionIdentifier) sheetTransaction_.clear();
    sheet_.reset();
    answer(transactionIdentifier, {decision, std::nullopt});
    if (!waitingForSheet_.empty()) {
        // Copied before the pop, which destroys the element that front refers to. The oldest
        // waiting payment goes first.
        const std::string next = waitingForSheet_.front();
        waitingForSheet_.pop_front();
        askBuyer(next);
    }
}

void PaymentQueue::answer(const std::string& transactionIdentifier, BuyerAnswer answer) {
    PaymentTransaction* transaction = find(transactionIdentifier);
    // The first answer wins: a tap that arrives after the transaction was already failed or
    // settled changes nothing.
    if (!transaction || transaction->transactionState != State::purchasing) return;
    switch (answer.decision) {
    case Decision::purchase: return complete(*transaction, State::purchased);
    case Decision::cancel: return complete(*transaction, State::failed, StoreError::make(StoreError::paymentCancelled));
    case Decision::fail:
        return complete(*transaction, State::failed, answer.error.value_or(StoreError::make(StoreError::unknown)));
    case Decision::defer: return complete(*transaction, State::deferred);
    }
}

bool PaymentQueue::resolveDeferred(const std::string& transactionIdentifier, bool approved) {
    // Works once per transaction, since either outcome leaves the deferred state and a second call
    // answers false.
    PaymentTransaction* transaction = find(transactionIdentifier);
    if (!transaction || transaction->transactionState != State::deferred) return false;
    if (approved) {
        complete(*transaction, State::purchased);
    } else {
        complete(*transaction, State::failed,
                 StoreError::make(StoreError::paymentNotAllowed, ui::systemText("购买请求未获批准。", "The purchase was not approved.")));
    }
    return true;
}

void PaymentQueue::injectRestoredTransaction(const std::string& productIdentifier) {
    PaymentTransaction transaction;
    transaction.transactionIdentifier = core::UUID::random().uuidString();
    transaction.transactionState = State::restored;
    transaction.payment = {productIdentifier, 1};
    transaction.transactionDate = core::Date::now();
    // Searched from the end because new purchases are appended: with purchases A and then B of the
    // same product, the restored transaction names B as its original. Without an earlier purchase
    // it gets a fresh identifier.
    const auto earlier = std::ranges::find(purchases_.rbegin(), purchases_.rend(), productIdentifier,
                                           &PurchaseRecord::productIdentifier);
    transaction.originalTransactionIdentifier =
        earlier == purchases_.rend() ? core::UUID::random().uuidString() : earlier->transactionIdentifier;
    transactions_.push_back(transaction);
    persist();
    notify({transaction}, observers_);
}

void PaymentQueue::complete(PaymentTransaction& transaction, PaymentTransactionState state, std::optional<StoreError> error) {
    transaction.transactionState = state;
    transaction.error = std::move(error);
    if (state == State::purchased) {
        // Recorded before persist, which merges purchases_ into the file; the record outlives the
        // transaction, which leaves the list when it is finished.
        purchases_.push_back({transaction.transactionIdentifier, transaction.transactionIdentifier,
                              transaction.payment.productIdentifier, transaction.payment.quantity,
                              transaction.transactionDate});
    }
    // Kept apart: persisting may drop transactions finished elsewhere from the list it lies in.
    const PaymentTransaction changed = transaction;
    persist();
    // Comes after persist because that replaces purchases_ with the union, so the receipt also
    // covers purchases another instance stored.
    if (state == State::purchased) writeReceipt();
    notify({changed}, observers_);
}

bool PaymentQueue::finishTransaction(const PaymentTransaction& transaction) {
    // Matched by identifier, so the copy an observer was handed will do.
    const auto it = std::ranges::find(transactions_, transaction.transactionIdentifier, &PaymentTransaction::transactionIdentifier);
    if (it == transactions_.end()) {
        core::systemLog("[store] finishTransaction: no unfinished transaction has that identifier");
        return false;
    }
    if (it->transactionState == State::purchasing) {
        core::systemLog("[store] finishTransaction: a transaction cannot be finished while it is purchasing");
        return false;
    }
    // Without this note persist would take the file's copy for another queue's unfinished
    // transaction and keep it. It has to precede the erase, which invalidates the iterator.
    finished_.insert(it->transactionIdentifier);
    transactions_.erase(it);
    persist();
    return true;
}

// ---- Observers ----------------------------------------------------------------------------------

void PaymentQueue::addTransactionObserver(std::weak_ptr<PaymentTransactionObserver> observer) {
    std::erase_if(observers_, [](const auto& o) { return o.expired(); });
    observers_.push_back(observer);
    // Gives the newcomer alone the current list, so transactions left from an earlier run reach it
    // without being repeated to the others.
    if (!transactions_.empty()) notify(transactions_, {observer});
}

void PaymentQueue::removeTransactionObserver(const PaymentTransactionObserver* observer) {
    // Expired observers go as well. A notification already queued carries its own list, so it can
    // still reach the removed observer if that is alive.
    std::erase_if(observers_, [observer](const auto& o) {
        auto alive = o.lock();
        return !alive || alive.get() == observer;
    });
}

// The observers are taken when the update happens: one added later hears of it through its own
// first delivery instead.
void PaymentQueue::notify(std::vector<PaymentTransaction> transactions,
                          std::vector<std::weak_ptr<PaymentTransactionObserver>> observers) {
    // The transactions are a snapshot taken at the update: observers see the state as it was then,
    // even if it has changed again by the time this runs.
    core::DispatchQueue::main().async(onQueue(self_, [transactions = std::move(transactions),
                                                      observers = std::move(observers)](PaymentQueue& queue) {
        for (const auto& weak : observers) {
            if (auto observer = weak.lock()) observer->updatedTransactions(queue, transactions);
        }
    }));
}

// ---- Files --------------------------------------------------------------------------------------

// Merges into what the file holds now, under its lock: another instance of the app may have
// written it since. Purchases are the union of both. A transaction of ours replaces the file's
// copy; one we finished leaves; one the file held when we last looked and no longer holds was
// finished elsewhere and leaves ours too; the file's others stay (another queue's, unfinished).
// References into transactions_ do not survive it.
void PaymentQueue::persist() {
    std::set<std::string> written;
    const std::error_code error = store_.update([&](TransactionStore::Contents& onFile) {
        for (const PurchaseRecord& purchase : purchases_) {
            if (std::ranges::find(onFile.purchases, purchase.transactionIdentifier, &PurchaseRecord::transactionIdentifier) ==
                onFile.purchases.end()) {
                onFile.purchases.push_back(purchase);
            }
        }
        // Gathered before the merge below, which moves transactions out of the file's list and
        // skips some of them.
        std::set<std::string> there;
        for (const PaymentTransaction& t : onFile.transactions) there.insert(t.transactionIdentifier);
        // If the file held A and B when last seen and now holds A, B leaves our list; a new C that
        // was never on file stays.
        std::erase_if(transactions_, [&](const PaymentTransaction& t) {
            return t.transactionState != State::purchasing && onFile_.contains(t.transactionIdentifier) &&
                   !there.contains(t.transactionIdentifier);
        });
        // With A and B in the file, B and C ours and A finished, A is skipped, B is written from
        // our copy and C is appended by the second loop, which leaves B and C.
        std::vector<PaymentTransaction> merged;
        for (PaymentTransaction& t : onFile.transactions) {
            if (finished_.contains(t.transactionIdentifier)) continue;
            const PaymentTransaction* ours = find(t.transactionIdentifier);
            if (ours && ours->transactionState == State::purchasing) continue;
            merged.push_back(ours ? *ours : std::move(t));
        }
        for (const PaymentTransaction& t : transactions_) {
            // A transaction still purchasing is not written, so a run that ends before the answer
            // leaves no trace of it in the file.
            if (t.transactionState != State::purchasing && !there.contains(t.transactionIdentifier)) merged.push_back(t);
        }
        for (const PaymentTransaction& t : merged) written.insert(t.transactionIdentifier);
        onFile.transactions = std::move(merged);
        purchases_ = onFile.purchases;
    });
    // On failure onFile_ and finished_ stay as they were, so the next persist tries the same
    // removals again.
    if (error) {
        core::systemLog("[store] could not keep the transactions: " + error.message());
        return;
    }
    onFile_ = std::move(written);
    finished_.clear();
}

void PaymentQueue::writeReceipt() {
    const core::Bundle& bundle = core::Bundle::main();
    const auto location = bundle.appStoreReceiptURL();
    if (!location) return;
    const std::string key = bundle.string(StoreReceipt::keySetting).value_or("");
    if (key.empty()) core::systemLog("[store] STORE_RECEIPT_KEY is not set; the receipt cannot be signed");
    const std::string receipt = StoreReceipt::make(purchases_, bundle.string("CFBundleIdentifier").value_or(""),
                                                   bundle.string("CFBundleShortVersionString").value_or(""), key);
    // The constructor comes here at each start that finds purchases, so an identical receipt is
    // left untouched.
    if (core::AtomicFile::read(*location) == receipt) return;
    if (std::error_code error = core::AtomicFile::write(*location, receipt, 0600)) {
        core::systemLog("[store] could not write the receipt: " + error.message());
    }
}

} // namespace services
