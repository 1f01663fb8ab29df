#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/AssetWriter.h"

namespace testsupport {

class MockBackend;

// A movie of the test pattern (each picture carries its frame number) with the tone under it,
// made by the platform's own encoder: small and short, so tests stay quick.
struct TestMovie {
    int width = 96;
    int height = 64;
    double frameRate = 15;
    double seconds = 3;
    bool video = true; // writeFFmpegMovie only: without it, the tone alone
    bool audio = true;
    double segmentDuration = 1; // HLS only
};

// Writes the movie into `folder` as `name` (an HLS playlist with its segments beside it, or a
// single file) and returns its path.
std::filesystem::path writeTestMovie(const std::filesystem::path& folder, const std::string& name,
                                     media::AssetWriter::FileType type, const TestMovie& movie = {});

// The same movie made by ffmpeg, as servers and other encoders make media: the test-pattern
// pictures (numbered from `firstFrame`) and a 440 Hz tone, encoded and muxed with ffmpeg's output
// options `output` (codecs, B-frames, muxer...) into `folder` / `name`. Throws when ffmpeg fails.
std::filesystem::path writeFFmpegMovie(const std::filesystem::path& folder, const std::string& name,
                                       const std::vector<std::string>& output, const TestMovie& movie = {},
                                       std::uint32_t firstFrame = 0);

// Serves every file of `folder` from the back end under "/media/<file name>" (below the API prefix
// when `belowAPI`, so that a test can replace one file's route with a handler), with the content
// type its extension calls for. Returns the address of the folder ("http://127.0.0.1:PORT/media/").
std::string serveFolder(MockBackend& backend, const std::filesystem::path& folder, bool belowAPI = false);
// The bytes of a file.
std::string readBytes(const std::filesystem::path& file);

// A loopback port with nothing listening on it.
int closedPort();

} // namespace testsupport
