#pragma once

#include <string_view>

namespace core {

// Plain console lines, no levels and no log file. Callers put their own bracketed prefix in
// the text ("[push] ..."). log() writes to standard output, systemLog() to standard error (the
// system log's stand-in). Each call writes one whole line, safe from any thread.
void log(std::string_view line);
void systemLog(std::string_view line);

} // namespace core
