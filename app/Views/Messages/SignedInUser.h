#pragma once

#include <cstdint>

namespace Chat {

// The id of the user the session store holds, read afresh; 0 when no one is signed in.
int64_t signedInUserId();

} // namespace Chat
