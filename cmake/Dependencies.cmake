# Debian's libraries, grouped by what needs them. scripts/install-deps installs every one.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET gobject-2.0 glib-2.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pango fontconfig)
pkg_check_modules(PICTURES REQUIRED IMPORTED_TARGET libpng libjpeg libgif libwebp)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The window on X: Xlib, and libXext for MIT-SHM (the window's pixels through memory the server
# shares instead of through the connection). Linked: the window path maps nothing else (no toolkit,
# no GPU driver), so its first frame waits on no library loaded on demand.
pkg_check_modules(XLIB REQUIRED IMPORTED_TARGET x11 xext)
# ALSA only to keep its own error messages quiet when SDL finds no sound card (SDLAudioDevice); not
# linked, opened when sound first plays (platform/host/AlsaEntryPoints.cpp).
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# FFmpeg is not linked into the program: its libraries (and the few hundred they bring: codecs,
# filters, devices) would be mapped and set up at every start-up. platform/media opens them when
# media is first used (platform/media/codec/FFmpegEntryPoints.cpp); the program only compiles
# against their headers. Tests that call FFmpeg themselves link it (orv_dep_ffmpeg).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavdevice libswscale libswresample libavutil)
find_package(ZXing QUIET)
if(NOT ZXing_FOUND)
  pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)
endif()

# libcurl is not linked either: the URL session's transfer thread, started by a session's first
# request, opens it (platform/core/CurlEntryPoints.cpp), so neither start-up nor the main thread
# waits for it and the libraries it brings. Nor is libsecret (with libgcrypt and libgpg-error): the keychain
# opens it when it first looks for the Secret Service (platform/core/SecretServiceEntryPoints.cpp);
# GLib, which its interface is made of, is linked (Pango brings it anyway).

# orv_headers_of(<new target> <pkg-config target>): the headers and compile flags of a library,
# without linking it.
function(orv_headers_of name imported)
  add_library(${name} INTERFACE IMPORTED)
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${imported} ${property})
    if(value)
      set_target_properties(${name} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
endfunction()
orv_headers_of(orv_secret_headers PkgConfig::SECRET)
# Nor is OpenSSL: secure connections and the store's receipts open it when they are first made
# (platform/core/OpenSSLEntryPoints.h). Tests that call it themselves link it (orv_dep_tls).
orv_headers_of(orv_openssl_headers OpenSSL::SSL)
# Nor ICU: text, dates and numbers open it when they first need what only it knows
# (platform/core/IcuEntryPoints.h); the first frame needs none of it.
orv_headers_of(orv_icu_headers ICU::uc)
add_library(orv_dep_tls INTERFACE)
target_link_libraries(orv_dep_tls INTERFACE OpenSSL::SSL OpenSSL::Crypto)
add_library(orv_dep_core INTERFACE)
target_include_directories(orv_dep_core INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(orv_dep_core INTERFACE nlohmann_json::nlohmann_json Boost::headers
  orv_openssl_headers orv_icu_headers orv_secret_headers PkgConfig::GLIB Threads::Threads ${CMAKE_DL_LIBS})

# GIO for the desktop's settings (platform/ui/system/Appearance.cpp); Pango maps it anyway. Only
# linked: its headers come with GLib's and Pango's.
pkg_check_modules(GIO REQUIRED gio-2.0)
add_library(orv_dep_draw INTERFACE)
target_link_libraries(orv_dep_draw INTERFACE PkgConfig::CAIRO PkgConfig::PANGO PkgConfig::PICTURES ${GIO_LINK_LIBRARIES})

# SDL (the sound output only) is not linked into the program either: it and what it brings would be
# mapped at every start-up, headless ones included. platform/host opens it when sound first plays
# (platform/host/SDLEntryPoints.cpp).
add_library(orv_dep_window INTERFACE)
orv_headers_of(orv_alsa_headers PkgConfig::ALSA)
target_include_directories(orv_dep_window INTERFACE ${SDL2_INCLUDE_DIRS})
target_compile_options(orv_dep_window INTERFACE ${SDL2_CFLAGS_OTHER})
target_link_libraries(orv_dep_window INTERFACE orv_alsa_headers PkgConfig::XLIB ${CMAKE_DL_LIBS})

add_library(orv_dep_media INTERFACE)
target_include_directories(orv_dep_media INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_link_libraries(orv_dep_media INTERFACE ${CMAKE_DL_LIBS})
add_library(orv_dep_ffmpeg INTERFACE)
target_link_libraries(orv_dep_ffmpeg INTERFACE PkgConfig::FFMPEG)
# ZXing neither: the QR scanner opens it when it first reads a picture
# (platform/media/capture/ZXingEntryPoints.cpp). Tests that call it themselves link it
# (orv_dep_zxing).
add_library(orv_dep_zxing INTERFACE)
if(ZXing_FOUND)
  target_link_libraries(orv_dep_zxing INTERFACE ZXing::ZXing)
  orv_headers_of(orv_zxing_headers ZXing::ZXing)
else()
  target_link_libraries(orv_dep_zxing INTERFACE PkgConfig::ZXING)
  orv_headers_of(orv_zxing_headers PkgConfig::ZXING)
endif()
target_link_libraries(orv_dep_media INTERFACE orv_zxing_headers)
