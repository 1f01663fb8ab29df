#pragma once

#include <string>

namespace media {

// Why an audio session, recorder or player operation failed, in the user's words. It never names
// a recording's file or says anything of the sound itself.
struct AudioError {
    std::string description;
};

} // namespace media
