#pragma once

namespace core {

class OnDemandLibraries;

// libcurl, opened when the URL session's transfer thread first starts, at a session's first request
// (CurlEntryPoints.cpp), not linked: the main thread never waits for it to load.
OnDemandLibraries& curlLibrary();

} // namespace core
