/*
 * Picks the reply timing for the whole process from an environment variable, and ends the process
 * with status 2 on an unknown name.
 */
#include "support/ReplyTiming.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace testsupport {

namespace {

ReplyTiming readTiming() {
    const char* value = std::getenv("ORV_REPLY_TIMING");
    const std::string_view name = value ? value : "";
    if (name.empty() || name == "standard") return ReplyTiming::standard;
    if (name == "instant") return ReplyTiming::instant;
    if (name == "slowest") return ReplyTiming::slowest;
    std::fprintf(stderr, "ORV_REPLY_TIMING=%s: the reply timings are instant, slowest and standard (the default)\n",
                 value);
    std::exit(2);
}

} // namespace

ReplyTiming replyTiming() {
    // Read once, on the first call; changing the variable later has no effect.
    static const ReplyTiming timing = readTiming();
    return timing;
}

} // namespace testsupport
