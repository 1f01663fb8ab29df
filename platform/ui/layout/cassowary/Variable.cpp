/*
 * Gives each newly constructed Variable its own shared data block and an id drawn from one atomic
 * counter.
 */
#include "platform/ui/layout/cassowary/Variable.h"

#include <atomic>

namespace ui::cassowary {

namespace {
std::atomic<std::uint64_t> nextVariableId{1};
}

Variable::Variable(std::string name) : data_(std::make_shared<Data>()) {
    data_->name = std::move(name);
    data_->id = nextVariableId.fetch_add(1, std::memory_order_relaxed);
}

} // namespace ui::cassowary
