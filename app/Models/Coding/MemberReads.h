#pragma once

#include <string_view>

// Told of every member a record's reader (JsonObjectReader) is asked for by one of its rules: the
// member's key, and whether the record needs it (a required read) or does without it (every other
// rule: optional, defaulted, tolerant, the flags). Tests listen to learn which members of a reply
// the program reads as optional; nothing listens in the program. The listener runs on the thread
// that decodes, so it must be safe to call from any thread.
namespace MemberReads {

using Listener = void (*)(std::string_view key, bool required);

// Starts telling `listener`, or stops with null.
void listen(Listener listener);
// Tells the listener, if any, of one read.
void tell(std::string_view key, bool required);

} // namespace MemberReads
