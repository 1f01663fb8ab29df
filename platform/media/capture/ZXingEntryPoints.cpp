// ZXing is not linked into the program: it would be mapped and set up at every start-up, while only
// the QR scanner reads codes. The two functions of its library that the metadata output calls are
// defined here instead, under ZXing's own (C++) names; each one opens the library on its first call
// (media::qrCodeLibrary()) and passes the call on, looked up by the name the compiler gives it.
// Should the library be missing, no code is found (the output asks usableFor first, which says so
// once on the system log). A function the output starts calling is added here (the program's link
// fails until it is).
//
// The definitions are hidden: nothing loaded later binds to them instead of ZXing's own.

// As CaptureMetadataOutput.cpp reads the results: text as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <string>

#include "platform/core/OnDemandLibraries.h"
#include "platform/media/capture/QRCodeLibrary.h"

namespace media {

core::OnDemandLibraries& qrCodeLibrary() {
    // Never destroyed: a capture queue may still be decoding while the process exits.
    static auto* library = new core::OnDemandLibraries({"libZXing.so.2"});
    return *library;
}

} // namespace media

#pragma GCC visibility push(hidden)

namespace ZXing {

Results ReadBarcodes(const ImageView& buffer, const DecodeHints& hints) {
    static const auto entry = reinterpret_cast<decltype(&ReadBarcodes)>(
        media::qrCodeLibrary().symbol("_ZN5ZXing12ReadBarcodesERKNS_9ImageViewERKNS_11DecodeHintsE"));
    if (!entry) return {};
    return entry(buffer, hints);
}

// A member function returning a class is called as a function taking the address of its result
// first and the object second: as this one is.
std::string Result::utf8() const {
    static const auto entry =
        reinterpret_cast<std::string (*)(const Result*)>(media::qrCodeLibrary().symbol("_ZNK5ZXing6Result4utf8B5cxx11Ev"));
    if (!entry) return {};
    return entry(this);
}

} // namespace ZXing

#pragma GCC visibility pop
