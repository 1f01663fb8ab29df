#pragma once

#include <map>
#include <string_view>

namespace contract {

// The screens of the screen table that send no request of their own as they open, each with the
// reason: cases (a) and (e) find no load of theirs to fail, and (b) nothing to read again.
const std::map<std::string_view, std::string_view>& sendsNothing();

} // namespace contract
