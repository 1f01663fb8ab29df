#include "platform/core/OnDemandLibraries.h"

#include <dlfcn.h>

#include "platform/core/Log.h"

namespace core {

OnDemandLibraries::OnDemandLibraries(std::vector<std::string> names) : names_(std::move(names)) {}

// Never closed: functions of theirs may still be referenced (callbacks, objects they made) by
// whatever outlives the set, and a set lives as long as the process anyway.
OnDemandLibraries::~OnDemandLibraries() = default;

const std::expected<void, std::string>& OnDemandLibraries::open() {
    std::call_once(once_, [this] {
        for (const std::string& name : names_) {
            void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = ::dlerror();
                opened_ = std::unexpected(why ? std::string(why) : name + ": cannot be opened");
                handles_.clear();
                return;
            }
            handles_.push_back(handle);
        }
    });
    return opened_;
}

bool OnDemandLibraries::usableFor(std::string_view feature) {
    const auto& opened = open();
    if (opened) return true;
    std::call_once(reported_, [&] {
        systemLog("[libraries] " + std::string(feature) + " unavailable: " + opened.error());
    });
    return false;
}

void* OnDemandLibraries::symbol(const char* name) {
    if (!open()) return nullptr;
    for (void* handle : handles_)
        if (void* found = ::dlsym(handle, name)) return found;
    return nullptr;
}

} // namespace core
