#pragma once

namespace core {

class OnDemandLibraries;

// libsecret, opened when the keychain first looks for the desktop's Secret Service
// (SecretServiceEntryPoints.cpp), not linked: start-up maps neither it nor the cryptography it
// brings.
OnDemandLibraries& secretServiceLibrary();

} // namespace core
