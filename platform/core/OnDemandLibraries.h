#pragma once

#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Shared libraries that only some features need (media codecs, capture devices), opened when one
// of those features is first used rather than linked into the program: every library linked in is
// mapped and set up at each start-up, before the first frame, whether or not it is used.
//
// open() opens every library of the set, in order, once per process; later calls answer what the
// first one found. symbol() finds a function in the set (opening it first), null when the set could
// not be opened or none of its libraries has the name. The libraries stay open for the process.
// Safe to use from any thread. A set that threads may use while the process exits is made with new
// and never destroyed.
class OnDemandLibraries {
public:
    // Names as the loader takes them ("libavcodec.so.59").
    explicit OnDemandLibraries(std::vector<std::string> names);
    ~OnDemandLibraries();
    OnDemandLibraries(const OnDemandLibraries&) = delete;
    OnDemandLibraries& operator=(const OnDemandLibraries&) = delete;

    // Nothing when every library opened; otherwise which one could not be opened, and why.
    const std::expected<void, std::string>& open();
    // Whether the set can be used (opening it first). When it cannot, the system log says so once
    // per process, naming what goes without it and the library that could not be opened:
    // "[libraries] JPEG pictures unavailable: libjpeg.so.62: cannot open shared object file...".
    bool usableFor(std::string_view feature);
    void* symbol(const char* name);

    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    std::vector<void*> handles_;
    std::expected<void, std::string> opened_;
    std::once_flag once_;
    std::once_flag reported_;
};

} // namespace core

// Defines the C function `name` under its own name, passing each call on to the function of that
// name in `libraries` (an OnDemandLibraries), looked up once; when the set cannot be opened or lacks
// the function, the call answers `failed` (nothing for a void function).
#define ORV_ON_DEMAND_ENTRY(libraries, failed, Result, name, parameters, arguments) \
    extern "C" Result name parameters ORV_ON_DEMAND_BODY(libraries, failed, name, arguments)
// The same, weak: for a function that several rooms define (each room of the test build is a
// library of its own), of which the program, holding every room, keeps one.
#define ORV_ON_DEMAND_WEAK_ENTRY(libraries, failed, Result, name, parameters, arguments) \
    extern "C" __attribute__((weak)) Result name parameters ORV_ON_DEMAND_BODY(libraries, failed, name, arguments)
#define ORV_ON_DEMAND_BODY(libraries, failed, name, arguments)                                      \
    {                                                                                              \
        static const auto entry = reinterpret_cast<decltype(&::name)>((libraries).symbol(#name)); \
        if (!entry) return failed;                                                                 \
        return entry arguments;                                                                    \
    }
