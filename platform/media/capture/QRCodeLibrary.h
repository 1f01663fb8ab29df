#pragma once

namespace core {
class OnDemandLibraries;
}

namespace media {

// ZXing, opened when a picture is first read for codes (ZXingEntryPoints.cpp), not linked: start-up
// maps none of it.
core::OnDemandLibraries& qrCodeLibrary();

} // namespace media
