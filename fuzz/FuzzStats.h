#pragma once

// How deep a target's inputs went: a count of the inputs that reached a point worth knowing (an
// assertion accepted, a message read), printed at the end of the run when ORV_FUZZ_STATS is set.

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

class ReachedCount {
public:
    // `what` completes "fuzz stats: <what>: N inputs".
    explicit ReachedCount(const char* what) : what_(what) {}
    ~ReachedCount() {
        if (std::getenv("ORV_FUZZ_STATS")) std::fprintf(stderr, "fuzz stats: %s: %lld inputs\n", what_, count_.load());
    }
    ReachedCount(const ReachedCount&) = delete;
    ReachedCount& operator=(const ReachedCount&) = delete;

    void add() { ++count_; }

private:
    const char* what_;
    std::atomic<long long> count_{0};
};

} // namespace fuzzing
