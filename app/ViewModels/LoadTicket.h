#pragma once

#include <cstdint>
#include <utility>

// The latest of a one-shot load wins: each load takes a ticket that supersedes the ones before it,
// and only the reply of the latest ticket counts. A reply of a superseded load is dropped when it
// comes, and a load that supersedes another leaves whatever shows its progress (a spinner, an
// overlay) to the reply that counts, so it ends on every outcome of the latest load.
//
//     NetworkService::getThing(id, whileAlive(*this, load.begin([this](Result<Thing> result) {
//         ...                                // only the latest load's reply gets here
//     })));
//
// `begin` returns the reply handler: it holds this ticket book by address, so it must be called
// only while its owner exists (wrap it in the owner's whileAlive, as above). Main thread only.
class LoadTicket {
public:
    LoadTicket() = default;
    LoadTicket(const LoadTicket&) = delete;
    LoadTicket& operator=(const LoadTicket&) = delete;

    // Starts a load that supersedes any out, and returns the number its reply is checked with.
    uint64_t begin() {
        inFlight = true;
        return ++latest;
    }

    // Starts a load and wraps its reply handler: the handler runs only when this load is still the
    // latest, once it has ended (isLoading() is then false, unless it started another).
    template <class Handler>
    auto begin(Handler handler) {
        return [this, ticket = begin(), handler = std::move(handler)](auto&&... args) mutable {
            if (accept(ticket)) handler(std::forward<decltype(args)>(args)...);
        };
    }

    // Whether the reply of `ticket` still counts; when it does, the load has ended. Once per reply.
    bool accept(uint64_t ticket) {
        if (ticket != latest || !inFlight) return false;
        inFlight = false;
        return true;
    }

    // Whether `ticket` is the latest load and still out (a step of a load of several requests).
    bool isCurrent(uint64_t ticket) const { return ticket == latest && inFlight; }

    // Drops whatever is out: its reply will not count.
    void cancel() {
        ++latest;
        inFlight = false;
    }

    bool isLoading() const { return inFlight; }

private:
    uint64_t latest = 0;
    bool inFlight = false;
};
