#pragma once

namespace core {

class OnDemandLibraries;

// OpenSSL (libssl with the libcrypto it needs), opened when a secure connection or a signature is
// first made (OpenSSLEntryPoints.h), not linked: start-up maps neither, while the first frame needs
// no cryptography.
OnDemandLibraries& tlsLibrary();

} // namespace core
