/*
 * Keeps one process-wide listener in an atomic pointer, so it can be swapped while decoding
 * threads report reads.
 */
#include "Models/Coding/MemberReads.h"

#include <atomic>

namespace MemberReads {
namespace {

std::atomic<Listener> listener = nullptr;

} // namespace

void listen(Listener newListener) { listener.store(newListener); }

void tell(std::string_view key, Rule rule) {
    // Loaded once, so the pointer tested is the pointer called even if listen() changes it in
    // between.
    if (const Listener told = listener.load(std::memory_order_relaxed)) told(key, rule);
}

} // namespace MemberReads
