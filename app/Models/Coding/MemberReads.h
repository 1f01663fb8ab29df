#pragma once

#include <string_view>

// Told of every member a record's reader (JsonObjectReader) is asked for by one of its rules: the
// member's key, and what the record makes of it when the reply leaves it out. Tests listen to learn
// which members of a reply the program reads as optional; nothing listens in the program. The
// listener runs on the thread that decodes, so it must be safe to call from any thread.
namespace MemberReads {

// What a rule makes of a member the reply leaves out (or sends as null).
enum class Rule {
    required,  // the record fails to read
    defaulted, // the field takes the record's default (defaulted, tolerant with a fallback, a flag
               // with a default): a member left out means that value
    optional,  // the field holds none: the value is not known (optional, lenient flag, a flag or
               // tolerant read without a default)
};

using Listener = void (*)(std::string_view key, Rule rule);

// Starts telling `listener`, or stops with null.
void listen(Listener listener);
// Tells the listener, if any, of one read.
void tell(std::string_view key, Rule rule);

} // namespace MemberReads
