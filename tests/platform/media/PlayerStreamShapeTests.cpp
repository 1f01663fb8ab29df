// Every shape of stream the player meets, in one table, on the real clock against loopback
// servers: live streams cut into 1 to 10 s segments whose playlist stalls and resumes (its segments'
// addresses signed anew in every answer, encrypted, or redirected), never comes back, whose
// broadcast pauses (its playlist or master behind a redirection) or stops for a minute, comes back
// after a gap longer than its playlist, leaves a hole (segments gone from a window that shrank, or
// refused), or whose packager numbers its segments again (from 0, 1000 further on, or in another
// folder reusing their names); recorded videos with a part of other tracks (sound only, pictures
// whose sound has gone), sound that stops with no mark, a segment the server cannot find
// (encrypted or not), segment lengths the playlist states too short or too long, fragmented MPEG-4
// segments seeked in, a segment that comes slowly, seeked past or waited for, pictures turned by a
// display matrix, pictures in a codec with no decoder; and a file seeked back in on a server that
// takes no ranges. Each row plays its shape and asserts progress (the pictures' numbers move on,
// none shown twice where the stream does not repeat them) or the failure's words, within a bound
// its shape sets, and how often playback waited after its first picture; it prints what it
// measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/media/TestPattern.h"
#include "platform/media/playback/PlaybackPipeline.h"
#include "platform/media/playback/Player.h"
#include "platform/ui/system/SystemText.h"
#include "support/MediaFixtures.h"
#include "support/MockBackend.h"
#include "support/TempHome.h"

// A namespace of its own: these helpers share a unity source with the other media tests.
namespace streamshapes {

using media::Player;
using mediatest::PlayerWatch;
using testsupport::MockReply;

namespace fs = std::filesystem;

constexpr double fps = 15;
// Segments a live playlist lists (as scripts/run's nginx does: 10 s of 2 s fragments).
constexpr std::size_t liveWindow = 5;

using mediatest::steadySeconds;

// ffmpeg's options for HLS of `segment`-second segments (a key picture each second, no B-frames).
std::vector<std::string> hlsOptions(double segment, std::vector<std::string> more = {}) {
    std::vector<std::string> options{"-c:v",           "libx264", "-bf", "0",   "-g",        "15",
                                     "-c:a",           "aac",     "-f",  "hls", "-hls_time", std::to_string(segment),
                                     "-hls_list_size", "0"};
    options.insert(options.begin(), more.begin(), more.end());
    return options;
}

// The segments of an ffmpeg-made playlist, each its "#EXTINF" line and its name, after the key or
// map tag that comes before it, if any.
std::vector<std::string> segmentsOf(const std::string& playlist) {
    std::vector<std::string> segments;
    std::istringstream in(playlist);
    std::string tags, info;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("#EXTINF")) {
            info = line;
        } else if (line.starts_with("#EXT-X-KEY") || line.starts_with("#EXT-X-MAP")) {
            tags += line + "\n";
        } else if (!line.empty() && line[0] != '#') {
            segments.push_back(tags + info + "\n" + line + "\n");
            tags.clear();
        }
    }
    return segments;
}

// Takes the key tag off the first segment (a live playlist states it in its head, as its first
// segments leave); empty when there is none.
std::string takeKeyTag(std::vector<std::string>& segments) {
    if (segments.empty() || !segments[0].starts_with("#EXT-X-KEY")) return {};
    const auto end = segments[0].find('\n') + 1;
    std::string tag = segments[0].substr(0, end);
    segments[0].erase(0, end);
    return tag;
}

// The address of a segment as segmentsOf gives it.
std::string nameOf(const std::string& segment) {
    const auto start = segment.rfind('\n', segment.size() - 2) + 1;
    return segment.substr(start, segment.size() - 1 - start);
}

// The middle of the picture at `time`, and that picture's number.
double atPicture(double time) { return (std::floor(time * fps + 1e-9) + 0.5) / fps; }
std::uint32_t pictureAt(double time) { return static_cast<std::uint32_t>(std::floor(time * fps + 1e-9)); }

// How a server hands out the segments of a stream.
enum class Serving {
    plain,
    // Each playlist answer signs every segment's address with a token of its own, as CDNs do: in
    // its query, or in its path.
    signedAddresses,
    signedPaths,
    // The segments are encrypted (AES-128, a key the playlist names).
    encrypted,
    // Each segment's address answers 302 with where the segment is.
    redirected,
    // The playlist's address answers 301, 302 or 307 with where the playlist is (beside it); or
    // 302 with another folder in every answer, where the playlist and its segments also are.
    playlistMoved,
    playlistRedirected,
    playlistRedirected307,
    playlistTargetChanges,
    // The stream is opened at a master playlist that lists the media playlist, its address
    // answering 302 with where it is; or with another folder in every answer.
    masterRedirected,
    masterTargetChanges,
};

// The serving's answer to the playlist's (or master's) address: a redirection, and where to.
std::optional<int> redirectionOf(Serving serving) {
    switch (serving) {
    case Serving::playlistMoved: return 301;
    case Serving::playlistRedirected307: return 307;
    case Serving::playlistRedirected:
    case Serving::playlistTargetChanges:
    case Serving::masterRedirected:
    case Serving::masterTargetChanges: return 302;
    default: return std::nullopt;
    }
}

// ffmpeg's options for HLS segments encrypted with a key of the test's, written into `folder`.
std::vector<std::string> encryptionOptions(const fs::path& folder) {
    {
        std::ofstream key(folder / "key.bin", std::ios::binary);
        key << "0123456789abcdef";
        std::ofstream info(folder / "key.info");
        info << "key.bin\n" << (folder / "key.bin").string() << "\n000102030405060708090a0b0c0d0e0f\n";
    }
    return {"-hls_key_info_file", (folder / "key.info").string()};
}

// A movie made by ffmpeg as HLS of `segment`-second segments (its pictures numbered from
// `firstFrame`), its segments' lines.
std::vector<std::string> makeSegments(const fs::path& folder, const std::string& name, double seconds,
                                      std::uint32_t firstFrame, double segment, bool video = true, bool audio = true,
                                      std::vector<std::string> more = {}) {
    testsupport::TestMovie movie;
    movie.seconds = seconds;
    movie.video = video;
    movie.audio = audio;
    testsupport::writeFFmpegMovie(folder, name + ".m3u8", hlsOptions(segment, std::move(more)), movie, firstFrame);
    return segmentsOf(testsupport::readBytes(folder / (name + ".m3u8")));
}

// A live HLS stream as a broadcaster and its packager make it: segments of ffmpeg-made broadcasts
// (their pictures numbered), one more each segment's length of real time, the playlist listing the
// newest few, their addresses as `serving` has them. The test stalls the playlist (it answers as it
// was, however often it is asked), ends the broadcast and puts the next one on air after a
// discontinuity, or has the packager number the segments again.
class LiveStation {
public:
    // Serves the segments (and the key) in `folder`; the broadcasts are added in the order they go
    // on air.
    LiveStation(testsupport::MockBackend& backend, const fs::path& folder, double segment,
                Serving serving = Serving::plain)
        : backend_(backend),
          segment_(segment),
          serving_(serving) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".ts" || entry.path().filename() == "key.bin")
                files_[entry.path().filename().string()] = testsupport::readBytes(entry.path());
        for (const auto& [name, bytes] : files_)
            backend.on("GET", "/media/" + name,
                       [this, name](const testsupport::RecordedRequest&) { return segmentReply(name); });
        const bool master = serving == Serving::masterRedirected || serving == Serving::masterTargetChanges;
        if (const auto status = redirectionOf(serving)) {
            // Where the playlist (or the master) is: beside its address, or in a folder of its own
            // that changes with every answer.
            const bool changes = serving == Serving::playlistTargetChanges || serving == Serving::masterTargetChanges;
            const std::string name = master ? "master.m3u8" : "live.m3u8";
            const std::string to = backend.baseURL() + "/media/";
            backend.on("GET", "/media/" + name, [this, to, name, changes, status](const testsupport::RecordedRequest&) {
                const std::string folder =
                    changes ? "p" + std::to_string(++redirections_) : master_ ? "m" : std::string();
                return MockReply::empty(*status).withHeader("Location",
                                                            to + (folder.empty() ? "real.m3u8" : folder + "/" + name));
            });
            backend.on("GET", "/media/real.m3u8", [this](const testsupport::RecordedRequest&) { return playlistReply(); });
        } else {
            backend.on("GET", "/media/live.m3u8", [this](const testsupport::RecordedRequest&) { return playlistReply(); });
        }
        if (serving == Serving::redirected) {
            const std::string to = backend.baseURL() + "/media/";
            backend.on("GET", "/media/moved/{name}", [to](const testsupport::RecordedRequest& request) {
                return MockReply::empty(302).withHeader("Location",
                                                        to + request.path.substr(request.path.rfind('/') + 1));
            });
        }
        master_ = master;
        // Whatever lies in a folder: the playlist or the master where a redirection put them, a
        // segment under a signed path or in its broadcast's folder.
        backend.on("GET", "/media/{folder}/{name}", [this](const testsupport::RecordedRequest& request) {
            const auto slash = request.path.rfind('/');
            const std::string name = request.path.substr(slash + 1);
            const std::string folder = request.path.substr(7, slash - 7);
            if (name == "live.m3u8") return playlistReply();
            if (name == "master.m3u8")
                return MockReply::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlive.m3u8\n", 200,
                                       "application/vnd.apple.mpegurl");
            const auto found = files_.find(fileIn(folder, name));
            return found == files_.end() ? MockReply::empty(404) : MockReply::text(found->second, 200, "video/mp2t");
        });
    }
    // A broadcast's segments (listed in `folder` as s0.ts, s1.ts and so on, where one is given).
    // The first one goes on air at once, three segments out.
    void add(std::vector<std::string> segments, std::string folder = {}) {
        std::lock_guard lock(mutex_);
        if (key_.empty()) key_ = takeKeyTag(segments);
        Broadcast broadcast;
        broadcast.segments = std::move(segments);
        broadcast.folder = std::move(folder);
        if (broadcasts_.empty()) {
            broadcast.since = steadySeconds();
            broadcast.initial = 3;
        }
        broadcasts_.push_back(std::move(broadcast));
    }
    std::string url() const { return backend_.baseURL() + (master_ ? "/media/master.m3u8" : "/media/live.m3u8"); }
    std::size_t playlistRequests() const { return backend_.requests("GET", "/media/live.m3u8").size(); }
    // How often the stream's address (not where a redirection led) was asked for: only opening it
    // (again) does.
    std::size_t addressRequests() const {
        return backend_.requests("GET", master_ ? "/media/master.m3u8" : "/media/live.m3u8").size();
    }

    // The playlist answers as it is now, until resume(); the broadcast goes on meanwhile.
    void stall() {
        std::string now = playlist();
        std::lock_guard lock(mutex_);
        frozen_ = std::move(now);
    }
    void resume() {
        std::lock_guard lock(mutex_);
        frozen_.reset();
    }
    // The broadcast stops making segments (its encoder stalls) until goOn(): the playlist answers
    // as it is, gaining none; then they come again at the pace they are made.
    // How many segments of the broadcast are out.
    std::size_t pause() {
        std::lock_guard lock(mutex_);
        Broadcast& onAir = broadcasts_[onAir_];
        onAir.initial = produced(onAir);
        onAir.since.reset();
        return onAir.initial;
    }
    void goOn() {
        std::lock_guard lock(mutex_);
        broadcasts_[onAir_].since = steadySeconds();
    }
    // The broadcast on air ends, and its last playlist is left as it was.
    void endBroadcast() {
        stall();
        std::lock_guard lock(mutex_);
        Broadcast& onAir = broadcasts_[onAir_];
        onAir.initial = produced(onAir);
        onAir.since.reset();
    }
    // The next broadcast goes on air with its first segment after a discontinuity, the earlier
    // ones' segments all gone from the playlist; the numbers go on.
    void nextBroadcast() {
        std::lock_guard lock(mutex_);
        const Broadcast& before = broadcasts_[onAir_];
        const std::int64_t next = before.firstSequence + static_cast<std::int64_t>(produced(before));
        Broadcast& onAir = broadcasts_[++onAir_];
        onAir.since = steadySeconds();
        onAir.initial = 1;
        onAir.firstSequence = next;
        onAir.marked = true;
        frozen_.reset();
    }
    // The packager starts again while the broadcast goes on: it lists only the newest segment,
    // numbered 0, and those after it, with no mark (a playlist of its own, from the start).
    void restartNumbering() {
        std::lock_guard lock(mutex_);
        Broadcast& onAir = broadcasts_[onAir_];
        const std::size_t newest = produced(onAir) - 1;
        onAir.firstListed = newest;
        onAir.firstSequence = -static_cast<std::int64_t>(newest);
    }
    // The playlist lists only the newest `count` segments from now on.
    void shrinkWindow(std::size_t count) {
        std::lock_guard lock(mutex_);
        window_ = count;
    }
    // The next `count` segments to come out answer `status` (403, 410: gone for good).
    void refuseNextSegments(std::size_t count, int status) {
        std::lock_guard lock(mutex_);
        const Broadcast& onAir = broadcasts_[onAir_];
        for (std::size_t i = produced(onAir); i < produced(onAir) + count && i < onAir.segments.size(); ++i)
            refused_[nameOf(onAir.segments[i])] = status;
    }
    // How many segments of the broadcast on air are out.
    std::size_t segmentsOut() const {
        std::lock_guard lock(mutex_);
        return produced(broadcasts_[onAir_]);
    }
    // The packager starts again in another folder while the broadcast goes on: the next broadcast
    // is listed alone, numbered from 0, with no mark, its segments named as those the playlist
    // listed last (from the first of them on); the first answer to show it lists `out` of them.
    void restartInNewFolder(std::size_t out) {
        std::lock_guard lock(mutex_);
        const Broadcast& before = broadcasts_[onAir_];
        const std::size_t count = produced(before);
        const std::size_t firstListed = std::max(count > liveWindow ? count - liveWindow : 0, before.firstListed);
        Broadcast& onAir = broadcasts_[++onAir_];
        onAir.since = steadySeconds();
        onAir.initial = out;
        onAir.folder = before.folder == "b" ? "a" : "b";
        onAir.nameOffset = before.nameOffset + firstListed;
        frozen_.reset();
    }
    // Every number in the playlist from now on lies `by` further on, the segments listed as before.
    void leapNumbering(std::int64_t by) {
        std::lock_guard lock(mutex_);
        broadcasts_[onAir_].firstSequence += by;
    }

private:
    struct Broadcast {
        std::vector<std::string> segments; // each its "#EXTINF" line and its name
        std::optional<double> since;       // on air since then (steady seconds)
        std::size_t initial = 0;           // segments out when it went on air, or when it ended
        std::int64_t firstSequence = 0;    // the number of its first segment
        std::size_t firstListed = 0;       // none before it is listed
        bool marked = false;               // a discontinuity before its first segment
        std::string folder;                // where its segments are listed, if in one
        std::size_t nameOffset = 0;        // what its segments' names are numbered from there
    };
    // The file of the segment `name` in `folder` (a broadcast's, or a signature).
    std::string fileIn(const std::string& folder, const std::string& name) const {
        std::lock_guard lock(mutex_);
        for (const Broadcast& broadcast : broadcasts_) {
            if (broadcast.folder.empty() || broadcast.folder != folder || !name.starts_with("s")) continue;
            const auto number = static_cast<std::size_t>(std::atol(name.c_str() + 1));
            if (number < broadcast.nameOffset || number - broadcast.nameOffset >= broadcast.segments.size()) break;
            return nameOf(broadcast.segments[number - broadcast.nameOffset]);
        }
        return name;
    }
    MockReply playlistReply() const { return MockReply::text(playlist(), 200, "application/vnd.apple.mpegurl"); }
    MockReply segmentReply(const std::string& name) const {
        std::lock_guard lock(mutex_);
        if (const auto refused = refused_.find(name); refused != refused_.end()) return MockReply::empty(refused->second);
        return MockReply::text(files_.at(name), 200, "video/mp2t");
    }
    std::size_t produced(const Broadcast& broadcast) const {
        std::size_t count = broadcast.initial;
        if (broadcast.since) count += static_cast<std::size_t>((steadySeconds() - *broadcast.since) / segment_);
        return std::min(count, broadcast.segments.size());
    }
    // A segment's lines with its address as the serving has it in this answer.
    std::string served(const Broadcast& broadcast, std::size_t index) const {
        const std::string& segment = broadcast.segments[index];
        const auto name = segment.find('\n') + 1;
        if (!broadcast.folder.empty())
            return segment.substr(0, name) + broadcast.folder + "/s" + std::to_string(broadcast.nameOffset + index) +
                   ".ts\n";
        switch (serving_) {
        case Serving::signedAddresses:
            return segment.substr(0, segment.size() - 1) + "?token=" + std::to_string(answers_) + "\n";
        case Serving::signedPaths:
            return segment.substr(0, name) + "t" + std::to_string(answers_) + "/" + segment.substr(name);
        case Serving::redirected: return segment.substr(0, name) + "moved/" + segment.substr(name);
        default: break;
        }
        return segment;
    }
    std::string playlist() const {
        std::lock_guard lock(mutex_);
        if (frozen_) return *frozen_;
        ++answers_;
        const Broadcast& onAir = broadcasts_[onAir_];
        const std::size_t count = produced(onAir);
        const std::size_t first = std::max(count > window_ ? count - window_ : 0, onAir.firstListed);
        std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                           std::to_string(static_cast<int>(std::ceil(segment_))) + "\n#EXT-X-MEDIA-SEQUENCE:" +
                           std::to_string(onAir.firstSequence + static_cast<std::int64_t>(first)) + "\n" + key_;
        for (std::size_t i = first; i < count; ++i)
            text += (onAir.marked && i == 0 ? "#EXT-X-DISCONTINUITY\n" : "") + served(onAir, i);
        return text;
    }

    testsupport::MockBackend& backend_;
    double segment_;
    Serving serving_;
    std::map<std::string, std::string> files_; // the segments and the key, by name
    mutable std::mutex mutex_;
    std::vector<Broadcast> broadcasts_;
    std::size_t onAir_ = 0;
    std::string key_; // the key tag of encrypted segments, in every playlist's head
    std::optional<std::string> frozen_;
    mutable std::size_t answers_ = 0;
    bool master_ = false;                   // the stream is opened at a master playlist
    std::size_t window_ = liveWindow;       // segments listed
    std::map<std::string, int> refused_;    // segments that answer a refusal, by name
    std::atomic<std::size_t> redirections_ = 0; // the playlist's address answered with another folder
};

enum class Event {
    // Live: the playlist answers as it was for 8 s or 20 s, then as the broadcast has gone on.
    Stall8,
    Stall20,
    // Live: the playlist answers as it was from now on: the stream never comes back.
    NeverComesBack,
    // Live: the broadcast makes no segment until the player has played all it had and waited 8 s,
    // then goes on making them at their pace.
    BroadcastPauses,
    // Live: as BroadcastPauses, until the player has opened the stream again at its address.
    PausesUntilOpenedAgain,
    // Live: a hole in the stream, segments passed over: the playlist stalls for two and a half
    // segments and comes back listing only its newest (its window shrinks from 5 to 1, those the
    // player had not read gone), or the next two segments answer 410 or 403.
    WindowShrinks,
    SegmentsRefused,
    // Live: the broadcast makes no segment for 60 s, then goes on making them at their pace.
    Gap60,
    // Live: the broadcast ends; the next comes after a gap longer than the playlist, after a mark.
    GapLongerThanPlaylist,
    // Live: the packager numbers the segments from 0 again; or every number leaps 1000 on.
    SequenceBackTo0,
    SequencePlus1000,
    // Live: the packager starts again in another folder, numbering from 0 and reusing the names
    // the playlist listed; the first playlist read that shows it lists 1, 2 or 3 of its segments.
    RestartInNewFolder,
    // Recorded: a part of sound alone between parts with pictures, each after a mark.
    SoundOnlyPart,
    // Recorded: a part of pictures whose sound has gone, after a mark; or with no mark.
    SoundLostAfterMark,
    SoundLostUnmarked,
    // Recorded: a segment the server answers 404 for; or sends a byte a second, never a whole
    // packet of it while a row lasts.
    MissingSegment,
    SegmentTrickles,
    // Recorded: every segment stated three quarters of its length; or half as long again.
    UnderstatedLengths,
    OverstatedLengths,
    // Recorded, fragmented MPEG-4 segments after an initialisation section (a map): seeks forward
    // and back, then plays to the end.
    SeeksInFragmentedMP4,
    // Recorded: a segment sends a byte a second; a seek past it while it is being read.
    SeekDuringSlowRead,
    // Recorded: a segment's answer is held until the one before it has played.
    SlowNextSegment,
    // A progressive file (index at its front) seeked back in, from a server that takes no ranges.
    SeekBackWithoutRanges,
    // Recorded: pictures in a codec this build cannot decode (its sound it can): HLS whose
    // transport stream marks them as AVS2, or an MPEG-4 file whose sample entry names no codec
    // known.
    UndecodablePictures,
    // Recorded: pictures stored as a phone's camera lay, which its display matrix (an MPEG-4
    // track's) or display orientation message (H.264's, in HLS) says to turn by 90, 180 or 270
    // degrees clockwise to show upright.
    Turned,
};

struct StreamShape {
    Event event;
    double segment; // seconds; 0 for a progressive file
    Serving serving = Serving::plain;
    std::size_t seenAfter = 0; // RestartInNewFolder: the new segments out when it is first seen
    int turn = 0;              // Turned: the clockwise turn that shows the pictures upright
    int refusal = 0;           // SegmentsRefused: the segments' answer
};

std::string eventName(Event event) {
    switch (event) {
    case Event::Stall8: return "Stall8s";
    case Event::Stall20: return "Stall20s";
    case Event::NeverComesBack: return "NeverComesBack";
    case Event::BroadcastPauses: return "BroadcastPauses";
    case Event::PausesUntilOpenedAgain: return "PausesUntilOpenedAgain";
    case Event::Gap60: return "Gap60s";
    case Event::WindowShrinks: return "WindowShrinks";
    case Event::SegmentsRefused: return "SegmentsRefused";
    case Event::GapLongerThanPlaylist: return "GapLongerThanPlaylist";
    case Event::SequenceBackTo0: return "SequenceBackTo0";
    case Event::SequencePlus1000: return "SequencePlus1000";
    case Event::RestartInNewFolder: return "RestartInNewFolder";
    case Event::SoundOnlyPart: return "SoundOnlyPart";
    case Event::SoundLostAfterMark: return "SoundLostAfterMark";
    case Event::SoundLostUnmarked: return "SoundLostUnmarked";
    case Event::MissingSegment: return "MissingSegment";
    case Event::SegmentTrickles: return "SegmentTrickles";
    case Event::UnderstatedLengths: return "UnderstatedLengths";
    case Event::OverstatedLengths: return "OverstatedLengths";
    case Event::SeeksInFragmentedMP4: return "SeeksInFragmentedMP4";
    case Event::SeekDuringSlowRead: return "SeekDuringSlowRead";
    case Event::SlowNextSegment: return "SlowNextSegment";
    case Event::SeekBackWithoutRanges: return "SeekBackWithoutRanges";
    case Event::UndecodablePictures: return "UndecodablePictures";
    case Event::Turned: return "Turned";
    }
    return "?";
}

std::string servingName(Serving serving) {
    switch (serving) {
    case Serving::plain: return "";
    case Serving::signedAddresses: return "_SignedAddresses";
    case Serving::signedPaths: return "_SignedPaths";
    case Serving::encrypted: return "_Encrypted";
    case Serving::redirected: return "_Redirected";
    case Serving::playlistMoved: return "_Playlist301";
    case Serving::playlistRedirected: return "_Playlist302";
    case Serving::playlistRedirected307: return "_Playlist307";
    case Serving::playlistTargetChanges: return "_PlaylistTargetChanges";
    case Serving::masterRedirected: return "_Master302";
    case Serving::masterTargetChanges: return "_MasterTargetChanges";
    }
    return "?";
}

std::string shapeName(const StreamShape& shape) {
    return eventName(shape.event) + servingName(shape.serving) +
           (shape.seenAfter > 0 ? "_SeenAfter" + std::to_string(shape.seenAfter) : "") +
           (shape.turn > 0 ? std::to_string(shape.turn) : "") +
           (shape.refusal > 0 ? std::to_string(shape.refusal) : "") +
           (shape.segment > 0 ? "_" + std::to_string(static_cast<int>(shape.segment)) + "sSegments" : "_File");
}

void PrintTo(const StreamShape& shape, std::ostream* out) { *out << shapeName(shape); }

// One row a line (tests/CMakeLists.txt counts them to shard the table).
const StreamShape streamShapes[] = {
    {Event::Stall8, 1},
    {Event::Stall8, 2},
    {Event::Stall8, 4},
    {Event::Stall20, 1},
    {Event::Stall20, 2},
    {Event::Stall20, 4},
    {Event::Stall20, 6},
    {Event::Stall20, 1, Serving::signedAddresses},
    {Event::Stall20, 2, Serving::signedAddresses},
    {Event::Stall20, 4, Serving::signedAddresses},
    {Event::Stall20, 6, Serving::signedAddresses},
    {Event::Stall20, 10, Serving::signedAddresses},
    {Event::Stall20, 2, Serving::signedPaths},
    {Event::Stall20, 1, Serving::encrypted},
    {Event::Stall20, 2, Serving::encrypted},
    {Event::Stall20, 4, Serving::encrypted},
    {Event::Stall20, 1, Serving::redirected},
    {Event::Stall20, 2, Serving::redirected},
    {Event::Stall20, 4, Serving::redirected},
    {Event::BroadcastPauses, 1},
    {Event::BroadcastPauses, 2},
    {Event::BroadcastPauses, 4},
    {Event::BroadcastPauses, 6},
    {Event::BroadcastPauses, 10},
    {Event::PausesUntilOpenedAgain, 1, Serving::playlistRedirected},
    {Event::PausesUntilOpenedAgain, 2, Serving::playlistRedirected},
    {Event::PausesUntilOpenedAgain, 4, Serving::playlistRedirected},
    {Event::PausesUntilOpenedAgain, 6, Serving::playlistRedirected},
    {Event::PausesUntilOpenedAgain, 10, Serving::playlistRedirected},
    {Event::PausesUntilOpenedAgain, 2, Serving::playlistMoved},
    {Event::PausesUntilOpenedAgain, 2, Serving::playlistRedirected307},
    {Event::PausesUntilOpenedAgain, 2, Serving::playlistTargetChanges},
    {Event::PausesUntilOpenedAgain, 6, Serving::playlistTargetChanges},
    {Event::PausesUntilOpenedAgain, 2, Serving::masterRedirected},
    {Event::PausesUntilOpenedAgain, 2, Serving::masterTargetChanges},
    {Event::PausesUntilOpenedAgain, 6, Serving::masterTargetChanges},
    {Event::Gap60, 10},
    {Event::WindowShrinks, 1},
    {Event::WindowShrinks, 2},
    {Event::WindowShrinks, 4},
    {Event::WindowShrinks, 6},
    {Event::WindowShrinks, 10},
    {Event::SegmentsRefused, 1, Serving::plain, 0, 0, 410},
    {Event::SegmentsRefused, 2, Serving::plain, 0, 0, 410},
    {Event::SegmentsRefused, 4, Serving::plain, 0, 0, 410},
    {Event::SegmentsRefused, 6, Serving::plain, 0, 0, 410},
    {Event::SegmentsRefused, 10, Serving::plain, 0, 0, 410},
    {Event::SegmentsRefused, 2, Serving::plain, 0, 0, 403},
    {Event::NeverComesBack, 1},
    {Event::NeverComesBack, 2},
    {Event::NeverComesBack, 4},
    {Event::NeverComesBack, 6},
    {Event::GapLongerThanPlaylist, 1},
    {Event::GapLongerThanPlaylist, 2},
    {Event::GapLongerThanPlaylist, 4},
    {Event::SequenceBackTo0, 1},
    {Event::SequenceBackTo0, 2},
    {Event::SequenceBackTo0, 4},
    {Event::SequencePlus1000, 1},
    {Event::SequencePlus1000, 2},
    {Event::SequencePlus1000, 4},
    {Event::SequencePlus1000, 2, Serving::signedAddresses},
    {Event::RestartInNewFolder, 2, Serving::plain, 1},
    {Event::RestartInNewFolder, 2, Serving::plain, 2},
    {Event::RestartInNewFolder, 2, Serving::plain, 3},
    {Event::RestartInNewFolder, 1, Serving::plain, 2},
    {Event::RestartInNewFolder, 4, Serving::plain, 2},
    {Event::RestartInNewFolder, 6, Serving::plain, 2},
    {Event::RestartInNewFolder, 10, Serving::plain, 2},
    {Event::SoundOnlyPart, 1},
    {Event::SoundOnlyPart, 2},
    {Event::SoundOnlyPart, 4},
    {Event::SoundLostAfterMark, 1},
    {Event::SoundLostAfterMark, 2},
    {Event::SoundLostAfterMark, 4},
    {Event::SoundLostUnmarked, 1},
    {Event::SoundLostUnmarked, 2},
    {Event::SoundLostUnmarked, 4},
    {Event::MissingSegment, 1},
    {Event::MissingSegment, 2},
    {Event::MissingSegment, 4},
    {Event::MissingSegment, 6},
    {Event::MissingSegment, 10},
    {Event::MissingSegment, 1, Serving::encrypted},
    {Event::MissingSegment, 2, Serving::encrypted},
    {Event::MissingSegment, 4, Serving::encrypted},
    {Event::MissingSegment, 6, Serving::encrypted},
    {Event::MissingSegment, 10, Serving::encrypted},
    {Event::SegmentTrickles, 2},
    {Event::UnderstatedLengths, 1},
    {Event::UnderstatedLengths, 2},
    {Event::UnderstatedLengths, 4},
    {Event::UnderstatedLengths, 6},
    {Event::UnderstatedLengths, 10},
    {Event::OverstatedLengths, 1},
    {Event::OverstatedLengths, 2},
    {Event::OverstatedLengths, 4},
    {Event::SeeksInFragmentedMP4, 1},
    {Event::SeeksInFragmentedMP4, 2},
    {Event::SeeksInFragmentedMP4, 4},
    {Event::SeeksInFragmentedMP4, 6},
    {Event::SeeksInFragmentedMP4, 10},
    {Event::SeekDuringSlowRead, 1},
    {Event::SeekDuringSlowRead, 2},
    {Event::SeekDuringSlowRead, 4},
    {Event::SeekDuringSlowRead, 6},
    {Event::SeekDuringSlowRead, 10},
    {Event::SlowNextSegment, 1},
    {Event::SlowNextSegment, 2},
    {Event::SlowNextSegment, 4},
    {Event::SlowNextSegment, 6},
    {Event::SlowNextSegment, 10},
    {Event::SeekBackWithoutRanges, 0},
    {Event::UndecodablePictures, 1},
    {Event::UndecodablePictures, 2},
    {Event::UndecodablePictures, 4},
    {Event::UndecodablePictures, 6},
    {Event::UndecodablePictures, 10},
    {Event::UndecodablePictures, 0},
    {Event::Turned, 1, Serving::plain, 0, 90},
    {Event::Turned, 2, Serving::plain, 0, 90},
    {Event::Turned, 4, Serving::plain, 0, 90},
    {Event::Turned, 6, Serving::plain, 0, 90},
    {Event::Turned, 10, Serving::plain, 0, 90},
    {Event::Turned, 2, Serving::plain, 0, 180},
    {Event::Turned, 2, Serving::plain, 0, 270},
    {Event::Turned, 0, Serving::plain, 0, 90},
    {Event::Turned, 0, Serving::plain, 0, 180},
    {Event::Turned, 0, Serving::plain, 0, 270},
};

// Plays a stream of one shape on the real clock.
class StreamShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().bindCurrentThreadAsMain();
        core::RunLoop::main().reset();
        core::Clock::install(nullptr); // the steady clock
    }
    void TearDown() override {
        player.reset();
        core::RunLoop::main().reset();
        media::detail::setPlayerPlaybackLimits(std::nullopt);
    }

    static bool waitFor(const std::function<bool()>& done, double seconds) {
        return mediatest::waitUntil(done, seconds);
    }
    // The shape's own time: the main loop runs, nothing is waited for.
    static void runFor(double seconds) {
        mediatest::waitUntil([] { return false; }, seconds);
    }

    void open(const std::string& url) {
        player = Player::make(*core::URL::parse(url));
        ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 30));
        ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->errorText();
        watch.follow(*player);
        player->addFrameObserver([this](const media::VideoFramePtr& frame) {
            if (auto number = frame ? media::TestPattern::frameNumber(*frame) : std::nullopt)
                shownAt.emplace_back(*number, player->currentTime());
        });
    }
    // The longest a picture stood while the clock ran, from the `from`th shown on.
    double longestStill(std::size_t from) const {
        double longest = 0;
        for (std::size_t i = std::max<std::size_t>(from, 1); i < shownAt.size(); ++i)
            longest = std::max(longest, shownAt[i].second - shownAt[i - 1].second);
        return longest;
    }
    // Plays until the first picture is shown on the moving clock; the waits count from there.
    void playFromFirstPicture() {
        player->play();
        ASSERT_TRUE(waitFor(
            [&] { return watch.lastFrame && player->timeControlStatus() == Player::TimeControlStatus::Playing; }, 30))
            << player->errorText();
        firstPictureChanges = watch.changes.size() - 1; // the change to playing counts as none
    }
    // Plays on after a seek; the waits count from there.
    void playOn() {
        player->play();
        ASSERT_TRUE(waitFor(
            [&] { return player->timeControlStatus() == Player::TimeControlStatus::Playing || watch.failures > 0; },
            30))
            << player->errorText();
        firstPictureChanges = watch.changes.size() - 1;
    }
    int waitsAfterTheFirstPicture() const { return watch.waitsSince(firstPictureChanges); }
    // Seeks, and waits (bounded) for the seek to finish; whether it did.
    bool seekTo(double time, double bound = 20) {
        std::optional<bool> finished;
        player->seek(time, [&](bool done) { finished = done; });
        return waitFor([&] { return finished.has_value(); }, bound) && *finished;
    }
    void report(const std::string& outcome, double seconds, double bound) const {
        std::printf("[stream shape] %-36s %s in %.1f s (bound %.0f s), %d waits after the first picture\n",
                    shapeName(shape).c_str(), outcome.c_str(), seconds, bound, waitsAfterTheFirstPicture());
    }

    // Plays the live stream, has its event happen, and waits (bounded) for its pictures to move on;
    // whether they did, without a failure.
    bool playLive();
    void playRecorded();
    double openFourSegments(const std::function<MockReply(std::string bytes)>& third);
    void seekDuringSlowRead();
    void slowNextSegment();
    void seekBackWithoutRanges();
    void undecodablePictures();
    void turned();

    StreamShape shape{};
    testsupport::TempHome home;
    // The live rows' playlist, which the back end's thread reads as long as it serves: it goes
    // only after the back end has stopped, whatever the player still asked for at the end.
    std::optional<LiveStation> station;
    // Its trickle goes on for longer than any row lasts. The stream's timing is the row's, at any
    // reply timing of the run: each row's bounds are for the stream it shapes.
    testsupport::MockBackend backend{120'000, testsupport::MockBackend::Timing::own};
    std::shared_ptr<Player> player;
    PlayerWatch watch;
    std::size_t firstPictureChanges = 0;
    std::string thirdSegment;
    // Each picture shown with the player's time then, and how many were shown before the live
    // rows' event.
    std::vector<std::pair<std::uint32_t, double>> shownAt;
    std::size_t shownBeforeTheEvent = 0;
};

bool StreamShapeTest::playLive() {
    const double segment = shape.segment;
    const double eventSeconds = shape.event == Event::Stall8                  ? 8
                                : shape.event == Event::Stall20               ? 20
                                : shape.event == Event::GapLongerThanPlaylist ? (liveWindow + 1) * segment
                                                                              : 0;
    // Broadcasts long enough for the whole row.
    const double seconds = 60 + eventSeconds + 12 * segment;
    const auto more = shape.serving == Serving::encrypted ? encryptionOptions(home.path()) : std::vector<std::string>{};
    const auto first = makeSegments(home.path(), "a", seconds, 0, segment, true, true, more);
    const bool restarts = shape.event == Event::RestartInNewFolder;
    const auto second = shape.event == Event::GapLongerThanPlaylist || restarts
                            ? makeSegments(home.path(), "b", seconds, 5000, segment, true, true, more)
                            : std::vector<std::string>{};
    LiveStation& station = this->station.emplace(backend, home.path(), segment, shape.serving);
    station.add(first, restarts ? "a" : "");
    if (!second.empty()) station.add(second, restarts ? "b" : "");
    open(station.url());
    if (HasFatalFailure()) return false;
    EXPECT_TRUE(player->currentItem()->isLive());
    playFromFirstPicture();
    if (HasFatalFailure()) return false;
    EXPECT_TRUE(waitFor([&] { return player->currentTime() >= 1; }, 30));

    shownBeforeTheEvent = shownAt.size();
    switch (shape.event) {
    case Event::Stall8:
    case Event::Stall20:
        station.stall();
        runFor(eventSeconds);
        station.resume();
        break;
    case Event::GapLongerThanPlaylist:
        station.endBroadcast();
        runFor(eventSeconds);
        station.nextBroadcast();
        break;
    case Event::BroadcastPauses:
    case Event::PausesUntilOpenedAgain: {
        // The player plays all that is out (but for the last few pictures, which the demuxer and
        // decoder hand out once FFmpeg has given up asking) and waits.
        const double out = static_cast<double>(station.pause()) * segment;
        const std::uint32_t lastOut = pictureAt(out - 0.5);
        EXPECT_TRUE(waitFor(
            [&] {
                return (watch.lastFrame >= lastOut &&
                        player->timeControlStatus() == Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate) ||
                       watch.failures > 0;
            },
            3 * segment + 20))
            << "never ran dry: last picture " << watch.lastFrame.value_or(0) << " of " << lastOut;
        if (shape.event == Event::PausesUntilOpenedAgain) {
            const std::size_t asked = station.addressRequests();
            EXPECT_TRUE(waitFor([&] { return station.addressRequests() > asked || watch.failures > 0; },
                                5 * segment + 30))
                << "never opened again";
        } else {
            runFor(8);
        }
        station.goOn();
        // Back from the pause, the player plays on once it holds a segment and a few seconds
        // more, not its newest three segments: for segments of 6 s and more, well before the
        // broadcast's third new segment is out.
        const double back = steadySeconds();
        const bool moved =
            waitFor([&] { return watch.lastFrame >= pictureAt(out) || watch.failures > 0; }, 3 * segment + 20);
        const double took = steadySeconds() - back;
        std::printf("[stream shape] %s: a picture of the first new segment %.1f s after the broadcast went on\n",
                    shapeName(shape).c_str(), took);
        EXPECT_TRUE(moved) << player->errorText();
        if (segment >= 6 && shape.event == Event::BroadcastPauses) {
            EXPECT_LT(took, 3 * segment) << "pictures moved only after three new segments";
        }
        break;
    }
    case Event::SequenceBackTo0: station.restartNumbering(); break;
    case Event::SequencePlus1000: station.leapNumbering(1000); break;
    case Event::WindowShrinks:
        // While the playlist stalls the broadcast goes on; it comes back listing only its newest
        // segment, the one or two before it never read.
        station.stall();
        runFor(2.5 * segment);
        station.shrinkWindow(1);
        station.resume();
        break;
    case Event::SegmentsRefused: station.refuseNextSegments(2, shape.refusal); break;
    case Event::Gap60:
        station.pause();
        runFor(60);
        station.goOn();
        break;
    case Event::RestartInNewFolder:
        // Once the old broadcast has more segments out than the new one will show at first (its
        // newest number then goes back; with as many, the two playlists would read alike but for
        // the folder, as a server's that signs its paths anew).
        EXPECT_TRUE(waitFor([&] { return station.segmentsOut() >= shape.seenAfter + 2; }, 3 * segment + 20));
        station.restartInNewFolder(shape.seenAfter);
        break;
    case Event::NeverComesBack: {
        // The player plays what it has, waits, and says the live stream has stopped once a wait
        // has brought nothing for twice the detector's bound past the target duration (opened
        // again after the first): within that and the stream's cushion of three segments, with
        // room for a loaded machine; the playlist is asked for again meanwhile.
        station.stall();
        const double bound = 2 * (2 * segment + 10) + 3 * segment + 15;
        const double started = steadySeconds();
        const bool failed = waitFor([&] { return watch.failures > 0 || watch.ends > 0; }, bound);
        report(failed ? "failed: " + player->errorText() : "still waiting", steadySeconds() - started, bound);
        EXPECT_TRUE(failed) << "at " << player->currentTime() << " s, last picture " << watch.lastFrame.value_or(0);
        EXPECT_EQ(watch.ends, 0);
        EXPECT_EQ(player->errorText(), ui::systemText("直播已中断，暂时无法继续播放",
                                                      "The live stream has stopped; playback cannot go on now"));
        return false;
    }
    default: ADD_FAILURE() << "not a live shape"; return false;
    }
    // Once the event is over a picture after the last one shown comes, and playback goes on for
    // three segments or six seconds: within the wait a stall may still cost (the playlist asked
    // for again until it gains a segment, the detector's bound past its target duration), the
    // cushion of three segments a live stream rebuilds, and the playing itself, with room for a
    // loaded machine.
    const std::uint32_t atTheEnd = watch.lastFrame.value_or(0);
    const double moveOn = std::clamp(3 * segment, 6.0, 20.0);
    const double bound = (2 * segment + 10) + 3 * segment + moveOn + 20;
    const auto playedOn = mediatest::waitUntilPlayedOn(*player, watch, atTheEnd, moveOn, bound);
    char outcome[160];
    std::snprintf(outcome, sizeof outcome, "next picture after %.1f s; %.0f s played", playedOn.nextPicture, moveOn);
    report(playedOn.happened ? outcome : "stuck: " + player->errorText(), playedOn.seconds, bound);

    if (!playedOn.happened)
        std::printf("[stream shape] last picture %u, %u when the event ended, at %.2f s\n", watch.lastFrame.value_or(0),
                    atTheEnd, player->currentTime());
    return playedOn.happened;
}

void StreamShapeTest::playRecorded() {
    const double segment = shape.segment;
    const double part = 2 * segment; // each part two segments long
    const std::string head =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(static_cast<int>(std::ceil(segment))) +
        "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    const auto lines = [](const std::vector<std::string>& segments) {
        std::string text;
        for (const auto& line : segments) text += line;
        return text;
    };
    // Each segment's stated length times `factor`.
    const auto restated = [](std::vector<std::string> segments, double factor) {
        for (auto& line : segments) {
            const double length = std::stod(line.substr(std::string("#EXTINF:").size()));
            line = "#EXTINF:" + std::to_string(length * factor) + ",\n" + line.substr(line.find('\n') + 1);
        }
        return segments;
    };
    std::string body;
    // A segment its server answers badly (MissingSegment, SegmentTrickles).
    std::optional<std::string> faulty;
    // Where playback starts (a little before what the row is about), and the pictures that must
    // show after it, in order.
    double from = 0;
    std::vector<std::uint32_t> mustShow;
    // Seeks made before that, each of which must show the picture at its target at once and leave
    // the duration as it was.
    std::vector<double> lookAt;
    switch (shape.event) {
    case Event::SoundOnlyPart: {
        const auto a = makeSegments(home.path(), "a", part, 0, segment);
        const auto b = makeSegments(home.path(), "b", part, 0, segment, false, true);
        const auto c = makeSegments(home.path(), "c", part, 1000, segment);
        body = lines(a) + "#EXT-X-DISCONTINUITY\n" + lines(b) + "#EXT-X-DISCONTINUITY\n" + lines(c);
        from = part - 1;
        mustShow = {static_cast<std::uint32_t>(part * fps) - 1, 1000,
                    1000 + static_cast<std::uint32_t>(part * fps) - 1};
        break;
    }
    case Event::SoundLostAfterMark: {
        const auto a = makeSegments(home.path(), "a", part, 0, segment);
        const auto b = makeSegments(home.path(), "b", part, 1000, segment, true, false);
        body = lines(a) + "#EXT-X-DISCONTINUITY\n" + lines(b);
        from = part - 1;
        mustShow = {static_cast<std::uint32_t>(part * fps) - 1, 1000,
                    1000 + static_cast<std::uint32_t>(part * fps) - 1};
        break;
    }
    case Event::SoundLostUnmarked: {
        // The second half goes on from the first (its times and numbers), without the sound.
        const auto framesBefore = static_cast<std::uint32_t>(part * fps);
        const auto a = makeSegments(home.path(), "a", part, 0, segment);
        const auto b = makeSegments(home.path(), "b", part, framesBefore, segment, true, false,
                                    {"-output_ts_offset", std::to_string(part)});
        body = lines(a) + lines(b);
        from = part - 1;
        mustShow = {framesBefore - 1, framesBefore, 2 * framesBefore - 1};
        break;
    }
    case Event::MissingSegment:
    case Event::SegmentTrickles: {
        const auto a = makeSegments(home.path(), "a", 4 * segment, 0, segment, true, true,
                                    shape.serving == Serving::encrypted ? encryptionOptions(home.path())
                                                                        : std::vector<std::string>{});
        body = lines(a);
        faulty = nameOf(a[2]);
        break;
    }
    case Event::SeeksInFragmentedMP4: {
        const auto a = makeSegments(home.path(), "a", 4 * segment, 0, segment, true, true,
                                    {"-hls_segment_type", "fmp4", "-hls_fmp4_init_filename", "a_init.mp4"});
        body = lines(a);
        // Forward into the third segment, back into the first, then to the last to play to the end.
        lookAt = {atPicture(2.5 * segment), atPicture(0.5 * segment)};
        from = atPicture(3.5 * segment);
        mustShow = {pictureAt(from) + 1, static_cast<std::uint32_t>(4 * segment * fps) - 1};
        break;
    }
    case Event::UnderstatedLengths:
    case Event::OverstatedLengths: {
        const auto a = makeSegments(home.path(), "a", 4 * segment, 0, segment);
        body = lines(restated(a, shape.event == Event::UnderstatedLengths ? 0.75 : 1.5));
        from = segment;
        mustShow = {static_cast<std::uint32_t>(4 * segment * fps) - 1};
        break;
    }
    default: FAIL() << "not a recorded shape";
    }
    const std::string base = testsupport::serveFolder(backend, home.path(), true);
    // The 404 waits until the player is ready and playing: read ahead on a loaded machine, it
    // would otherwise fail the opening before the test has seen it ready.
    auto missingAnswer = std::make_shared<testsupport::MockGate>();
    if (faulty) {
        backend.on("GET", "/media/" + *faulty,
                   shape.event == Event::MissingSegment
                       ? MockReply::empty(404).heldUntil(missingAnswer)
                       : MockReply::trickle(testsupport::readBytes(home.path() / *faulty), 1000));
    }
    backend.on("GET", "/media/replay.m3u8",
               MockReply::text(head + body + "#EXT-X-ENDLIST\n", 200, "application/vnd.apple.mpegurl"));
    ASSERT_NO_FATAL_FAILURE(open(base + "replay.m3u8"));
    ASSERT_TRUE(player->currentItem()->duration());
    const double duration = *player->currentItem()->duration();
    if (shape.event == Event::UnderstatedLengths || shape.event == Event::OverstatedLengths) {
        // A seek to the end the playlist states finishes, wherever the media really ends.
        ASSERT_TRUE(seekTo(duration)) << "the seek to " << duration << " s never finished: " << player->errorText();
    }
    for (const double target : lookAt) {
        ASSERT_TRUE(seekTo(target)) << "the seek to " << target << " s never finished: " << player->errorText();
        EXPECT_EQ(watch.lastFrame, pictureAt(target)) << "after the seek to " << target << " s";
        EXPECT_NEAR(player->currentTime(), target, 1e-3);
        EXPECT_EQ(watch.ends, 0) << "ended at the seek to " << target << " s";
        EXPECT_NEAR(player->currentItem()->duration().value_or(0), duration, 1e-3)
            << "after the seek to " << target << " s";
    }
    if (faulty) {
        // A missing segment is said once playback has come to it, in words that say a part of the
        // video is missing: what comes before it plays to its last picture, nothing is asked for
        // again, and nothing after it is asked for at all. A
        // segment that never comes whole leaves the player waiting with a read in flight that
        // brings nothing: once the bound has passed (10 s past the target duration) the source is
        // opened again, and when that brings nothing either, playback fails saying so.
        const bool missing = shape.event == Event::MissingSegment;
        player->play();
        missingAnswer->open();
        const double stuckBound = segment + 10;
        const double bound = missing ? 4 * segment + 20 : 2 * stuckBound + 4 * segment + 20;
        std::optional<double> asked;
        bool pictured = false;
        const bool failed = waitFor(
            [&] {
                if (watch.lastFrame && !pictured) {
                    pictured = true;
                    firstPictureChanges = watch.changes.size();
                }
                if (!asked && !backend.requests("GET", "/media/" + *faulty).empty()) asked = steadySeconds();
                return watch.failures > 0;
            },
            bound);
        report(failed ? "failed: " + player->errorText() : "stuck", asked ? steadySeconds() - *asked : bound, bound);
        ASSERT_TRUE(failed) << "at " << player->currentTime() << " s, last picture " << watch.lastFrame.value_or(0);
        EXPECT_TRUE(mediatest::eachShownOnceInOrder(watch.shown));
        if (missing) {
            EXPECT_EQ(player->errorText(), ui::systemText("视频缺少一部分，无法继续播放",
                                                          "A part of the video is missing; playback cannot go on"));
            EXPECT_EQ(watch.lastFrame, static_cast<std::uint32_t>(2 * segment * fps) - 1)
                << "failed at " << player->currentTime() << " s, before playing up to the missing segment";
            const auto requests = backend.requests();
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().path, "/media/" + *faulty) << "asked for more after the segment was missing";
            EXPECT_EQ(backend.requests("GET", "/media/" + *faulty).size(), 1u);
        } else {
            EXPECT_EQ(player->errorText(), ui::systemText("长时间没有收到新的媒体数据，无法继续播放",
                                                          "No media has come for a long time; playback cannot go on"));
            EXPECT_EQ(backend.requests("GET", "/media/" + *faulty).size(), 2u) << "opened again once, then failed";
        }
        return;
    }
    // The time ends where the media ends, and so does the item's duration.
    const double realEnd =
        shape.event == Event::OverstatedLengths || shape.event == Event::UnderstatedLengths ? 4 * segment : duration;
    if (from > 0) {
        ASSERT_TRUE(seekTo(from)) << "the seek to " << from << " s never finished: " << player->errorText();
        // Playback starts with what it has in normal play, the look-ahead decoded (across what the
        // row is about: the next part opened, the sound that stopped seen to have stopped), so that
        // the waits counted are the stream's, not those of a start a second before the event on a
        // loaded machine. The demuxer hands out the last picture read, and the decoder its last
        // few, only once more is read: up to half a second short of the look-ahead.
        const double ahead = std::min(from + media::detail::PlaybackLimits{}.forwardSeconds, realEnd) - 0.5;
        ASSERT_TRUE(waitFor([&] { return mediatest::bufferedEnd(*player) >= ahead || watch.failures > 0; }, 30))
            << "decoded to " << mediatest::bufferedEnd(*player) << " s of " << ahead << ": " << player->errorText();
    }
    const std::size_t shownBefore = watch.shown.size();
    ASSERT_NO_FATAL_FAILURE(playFromFirstPicture());
    // It plays to the end (or fails saying why) within what is left of it, with room for opening
    // each part and for a loaded machine.
    const double bound = std::max(duration, 4 * segment) - from + 20;
    const double started = steadySeconds();
    const bool over = waitFor([&] { return watch.ends > 0 || watch.failures > 0; }, bound);
    const double took = steadySeconds() - started;
    report(!over ? "stuck" : watch.ends > 0 ? "played to the end" : "failed: " + player->errorText(), took, bound);
    ASSERT_TRUE(over) << "at " << player->currentTime() << " s of " << duration << ", last picture "
                      << watch.lastFrame.value_or(0);
    const std::vector<std::uint32_t> shown(watch.shown.begin() + static_cast<std::ptrdiff_t>(shownBefore),
                                           watch.shown.end());
    EXPECT_TRUE(mediatest::eachShownOnceInOrder(shown));
    EXPECT_EQ(watch.failures, 0) << player->errorText();
    EXPECT_EQ(watch.ends, 1);
    // Each picture that must show did, or one next to it: on a loaded machine an update that comes
    // late shows the picture due then, passing over the one before it.
    for (const std::uint32_t picture : mustShow)
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](std::uint32_t number) { return number + 2 >= picture && number <= picture + 2; }))
            << "picture " << picture << " never shown, nor one next to it";
    EXPECT_NEAR(player->currentTime(), realEnd, 0.2);
    EXPECT_NEAR(player->currentItem()->duration().value_or(0), realEnd, 0.2);
    // Media that ends before its stated end is opened again to tell a break from media shorter
    // than stated, at once: the answer comes while the look-ahead plays or, on a loaded machine,
    // after it, a wait at the very end. Every other shape plays through without one.
    EXPECT_LE(waitsAfterTheFirstPicture(), shape.event == Event::OverstatedLengths ? 1 : 0);
    if (shape.event == Event::SoundOnlyPart) {
        // A seek into the part of sound alone finishes there, and plays on into the pictures after.
        EXPECT_TRUE(seekTo(part + segment)) << player->errorText();
        EXPECT_NEAR(player->currentTime(), part + segment, 1e-3);
        const std::size_t shownAtTheSeek = watch.shown.size();
        player->play();
        EXPECT_TRUE(waitFor(
            [&] { return watch.failures > 0 || (watch.shown.size() > shownAtTheSeek && watch.shown.back() >= 1000); },
            2 * part + 10))
            << player->errorText();
        EXPECT_EQ(watch.failures, 0) << player->errorText();
    }
    if (shape.event == Event::UnderstatedLengths || shape.event == Event::OverstatedLengths) {
        // A seek to the middle of the media as it really is finishes, at the picture there; so
        // does one late in a segment, which the lengths as stated put in the segment after it.
        for (const double target : {atPicture(2 * segment), atPicture(2.8 * segment)}) {
            EXPECT_TRUE(seekTo(target)) << player->errorText();
            EXPECT_EQ(watch.lastFrame, pictureAt(target)) << "after the seek to " << target << " s";
        }
    }
}

// An MPEG transport stream whose pictures (H.264) are marked as AVS2, a codec this build has no
// decoder for: each program map's stream type, its checksum written again.
std::string picturesMarkedAsAVS2(std::string bytes) {
    constexpr std::size_t packetSize = 188;
    const auto crc32 = [](const std::uint8_t* data, std::size_t size) { // CRC-32/MPEG-2
        std::uint32_t crc = 0xffffffff;
        for (std::size_t i = 0; i < size; ++i) {
            crc ^= static_cast<std::uint32_t>(data[i]) << 24;
            for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000 ? (crc << 1) ^ 0x04c11db7 : crc << 1;
        }
        return crc;
    };
    std::optional<unsigned> programMap;
    for (std::size_t at = 0; at + packetSize <= bytes.size(); at += packetSize) {
        auto* packet = reinterpret_cast<std::uint8_t*>(bytes.data() + at);
        const unsigned pid = (packet[1] & 0x1fu) << 8 | packet[2];
        if (packet[0] != 0x47 || !(packet[1] & 0x40) || (pid != 0 && pid != programMap)) continue;
        std::size_t payload = 4;
        if (packet[3] & 0x20) payload += 1 + packet[4];
        std::uint8_t* section = packet + payload + 1 + packet[payload];
        const std::size_t length = (section[1] & 0x0fu) << 8 | section[2];
        if (pid == 0) {
            programMap = (section[10] & 0x1fu) << 8 | section[11]; // the first program's map
            continue;
        }
        const std::size_t end = 3 + length - 4;
        for (std::size_t entry = 12 + ((section[10] & 0x0fu) << 8 | section[11]); entry + 5 <= end;
             entry += 5 + ((section[entry + 3] & 0x0fu) << 8 | section[entry + 4]))
            if (section[entry] == 0x1b) section[entry] = 0xd2;
        const std::uint32_t crc = crc32(section, end);
        for (int i = 0; i < 4; ++i) section[end + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return bytes;
}

void StreamShapeTest::undecodablePictures() {
    // The player fails at once, saying that the video's pictures cannot be shown, instead of playing
    // its sound alone and ending with no word.
    std::string url;
    if (shape.segment > 0) {
        const auto a = makeSegments(home.path(), "a", 2 * shape.segment, 0, shape.segment);
        std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                               std::to_string(static_cast<int>(std::ceil(shape.segment))) +
                               "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
        for (const auto& line : a) {
            playlist += line;
            const fs::path file = home.path() / nameOf(line);
            const std::string marked = picturesMarkedAsAVS2(testsupport::readBytes(file));
            std::ofstream(file, std::ios::binary | std::ios::trunc) << marked;
        }
        backend.on("GET", "/media/replay.m3u8",
                   MockReply::text(playlist + "#EXT-X-ENDLIST\n", 200, "application/vnd.apple.mpegurl"));
        url = testsupport::serveFolder(backend, home.path(), true) + "replay.m3u8";
    } else {
        testsupport::TestMovie movie;
        movie.seconds = 2;
        const fs::path file = testsupport::writeFFmpegMovie(home.path(), "movie.mp4", {"-c:v", "libx264", "-c:a", "aac"}, movie);
        std::string bytes = testsupport::readBytes(file);
        for (auto at = bytes.find("avc1"); at != std::string::npos; at = bytes.find("avc1", at + 4))
            bytes.replace(at, 4, "zzzz");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        url = testsupport::serveFolder(backend, home.path(), true) + "movie.mp4";
    }
    player = Player::make(*core::URL::parse(url));
    watch.follow(*player);
    ASSERT_TRUE(waitFor([&] { return player->status() != Player::Status::Unknown; }, 30));
    report(player->status() == Player::Status::Failed ? "failed: " + player->errorText() : "ready", 0, 30);
    EXPECT_EQ(player->status(), Player::Status::Failed);
    EXPECT_EQ(player->errorText(), ui::systemText("无法显示该视频的画面，无法播放",
                                                  "The video's pictures cannot be shown, so it cannot be played"));
}

// A display matrix (as an MPEG-4 track holds it: 16.16 fixed point, its last 2.30) that turns a
// picture `turn` degrees clockwise.
std::array<std::int32_t, 9> clockwiseMatrix(int turn) {
    const double radians = turn * std::numbers::pi / 180;
    const auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * 65536)); };
    return {fixed(std::cos(radians)), fixed(std::sin(radians)), 0, fixed(-std::sin(radians)), fixed(std::cos(radians)),
            0, 0, 0, std::int32_t{1} << 30};
}

void StreamShapeTest::turned() {
    // Shown upright, at the size of the upright picture, as the player's item says: the pictures'
    // numbers read back (from the band at their top, which a picture shown turned has elsewhere),
    // in order.
    const int turn = shape.turn;
    const std::string stored = turn == 90 ? "transpose=2" : turn == 180 ? "hflip,vflip" : "transpose=1";
    testsupport::TestMovie movie; // 96 x 64 upright
    std::string url;
    if (shape.segment > 0) {
        const auto a = makeSegments(home.path(), "a", 2 * shape.segment, 0, shape.segment, true, true,
                                    {"-vf", stored, "-bsf:v",
                                     "h264_metadata=display_orientation=insert:rotate=" + std::to_string(-turn)});
        std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                               std::to_string(static_cast<int>(std::ceil(shape.segment))) +
                               "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
        for (const auto& line : a) playlist += line;
        backend.on("GET", "/media/replay.m3u8",
                   MockReply::text(playlist + "#EXT-X-ENDLIST\n", 200, "application/vnd.apple.mpegurl"));
        url = testsupport::serveFolder(backend, home.path(), true) + "replay.m3u8";
    } else {
        // The track's matrix, written into its header in place of the one that turns nothing.
        const fs::path file = testsupport::writeFFmpegMovie(
            home.path(), "movie.mp4", {"-vf", stored, "-c:v", "libx264", "-bf", "0", "-c:a", "aac"}, movie);
        std::string bytes = testsupport::readBytes(file);
        const auto header = bytes.find("tkhd");
        ASSERT_NE(header, std::string::npos);
        const std::size_t matrix = header + (bytes[header + 4] == 1 ? 56 : 44);
        const auto values = clockwiseMatrix(turn);
        for (std::size_t i = 0; i < values.size(); ++i)
            for (int byte = 0; byte < 4; ++byte)
                bytes[matrix + 4 * i + static_cast<std::size_t>(byte)] =
                    static_cast<char>(static_cast<std::uint32_t>(values[i]) >> (24 - 8 * byte));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        url = testsupport::serveFolder(backend, home.path(), true) + "movie.mp4";
    }
    ASSERT_NO_FATAL_FAILURE(open(url));
    std::vector<std::pair<int, int>> sizes;
    player->addFrameObserver([&](const media::VideoFramePtr& frame) {
        if (frame) sizes.emplace_back(frame->width(), frame->height());
    });
    ASSERT_NO_FATAL_FAILURE(playFromFirstPicture());
    const bool shown = waitFor([&] { return watch.shown.size() >= 10 || watch.failures > 0; }, 20);
    report(shown ? "shown upright" : "not shown upright", 0, 20);
    EXPECT_TRUE(shown) << player->errorText();
    EXPECT_TRUE(mediatest::eachShownOnceInOrder(watch.shown));
    ASSERT_FALSE(sizes.empty());
    for (const auto& size : sizes) EXPECT_EQ(size, std::make_pair(movie.width, movie.height));
    EXPECT_EQ(player->currentItem()->presentationSize().width, movie.width);
    EXPECT_EQ(player->currentItem()->presentationSize().height, movie.height);
}

// A recorded video of four segments served from the back end, the third (its address kept in
// `thirdSegment`) answered as `third` makes its answer of its bytes; its player made and ready.
// Its duration.
double StreamShapeTest::openFourSegments(const std::function<MockReply(std::string bytes)>& third) {
    const double segment = shape.segment;
    const auto a = makeSegments(home.path(), "a", 4 * segment, 0, segment);
    const std::string base = testsupport::serveFolder(backend, home.path(), true);
    thirdSegment = "/media/" + nameOf(a[2]);
    backend.on("GET", thirdSegment, third(testsupport::readBytes(home.path() / nameOf(a[2]))));
    std::string playlist =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(static_cast<int>(std::ceil(segment))) +
        "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (const auto& line : a) playlist += line;
    backend.on("GET", "/media/replay.m3u8",
               MockReply::text(playlist + "#EXT-X-ENDLIST\n", 200, "application/vnd.apple.mpegurl"));
    open(base + "replay.m3u8");
    return player && player->currentItem()->duration() ? *player->currentItem()->duration() : 0;
}

void StreamShapeTest::seekDuringSlowRead() {
    // The third segment comes a byte a second. Once playback has asked for it, a seek into the
    // fourth finishes as soon as that one is read, and playback goes on from there to the end:
    // the seek does not wait for the slow read. The detector's bound is put out of the row's
    // reach, so that opening the source again after a wait is not what ends the read.
    media::detail::PlaybackLimits limits;
    limits.stuckSeconds = 600;
    media::detail::setPlayerPlaybackLimits(limits);
    const double segment = shape.segment;
    const double duration =
        openFourSegments([](std::string bytes) { return MockReply::trickle(std::move(bytes), 1000); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(playFromFirstPicture());
    ASSERT_TRUE(
        waitFor([&] { return !backend.requests("GET", thirdSegment).empty() || watch.failures > 0; }, 2 * segment + 20))
        << "the third segment was never asked for: " << player->errorText();
    const double target = atPicture(3.5 * segment);
    const double bound = 20;
    const double started = steadySeconds();
    const bool finished = seekTo(target, bound);
    const double took = steadySeconds() - started;
    report(finished ? "seeked past the slow read" : "the seek never finished: " + player->errorText(), took, bound);
    ASSERT_TRUE(finished) << player->errorText();
    EXPECT_EQ(watch.lastFrame, pictureAt(target));
    // The read stopped for the seek is no failure of the source: the seek lands without opening it
    // again after a retry's pause (the playlist is asked for once).
    EXPECT_EQ(backend.requests("GET", "/media/replay.m3u8").size(), 1u) << "opened again for the seek";
    const std::size_t shownBefore = watch.shown.size();
    ASSERT_NO_FATAL_FAILURE(playOn());
    ASSERT_TRUE(waitFor([&] { return watch.ends > 0 || watch.failures > 0; }, duration - target + 20));
    EXPECT_EQ(watch.failures, 0) << player->errorText();
    EXPECT_EQ(watch.lastFrame, static_cast<std::uint32_t>(4 * segment * fps) - 1);
    EXPECT_TRUE(mediatest::eachShownOnceInOrder(
        std::vector<std::uint32_t>(watch.shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), watch.shown.end())));
    EXPECT_EQ(backend.requests("GET", "/media/replay.m3u8").size(), 1u) << "opened again after the seek";
}

void StreamShapeTest::slowNextSegment() {
    // The third segment's answer is held until the second has played: the player reads and plays
    // the second while the third is on its way (but for its last few pictures and sound, which the
    // demuxer hands out only once the next segment starts), and once the third comes plays on to
    // the end, each picture once.
    const double segment = shape.segment;
    auto third = std::make_shared<testsupport::MockGate>();
    const double duration = openFourSegments(
        [&](std::string bytes) { return MockReply::text(std::move(bytes), 200, "video/mp2t").heldUntil(third); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(playFromFirstPicture());
    const auto lastOfTheSecond = pictureAt(2 * segment - 0.5);
    const double bound = 2 * segment + 20;
    const double started = steadySeconds();
    const bool played = waitFor([&] { return watch.lastFrame >= lastOfTheSecond || watch.failures > 0; }, bound);
    third->open();
    report(played ? "played up to the held segment" : "stopped early", steadySeconds() - started, bound);
    EXPECT_TRUE(played) << "stopped at " << player->currentTime() << " s, picture " << watch.lastFrame.value_or(0)
                        << ", before the end of the segment before the held one";
    ASSERT_TRUE(waitFor([&] { return watch.ends > 0 || watch.failures > 0; }, duration + 20)) << player->errorText();
    EXPECT_EQ(watch.failures, 0) << player->errorText();
    EXPECT_EQ(watch.lastFrame, static_cast<std::uint32_t>(4 * segment * fps) - 1);
    EXPECT_TRUE(mediatest::eachShownOnceInOrder(watch.shown));
    // One wait at most: for the held segment.
    EXPECT_LE(waitsAfterTheFirstPicture(), 1);
}

void StreamShapeTest::seekBackWithoutRanges() {
    // An MPEG-4 file with its index at its front, from a server that takes no ranges: a seek back
    // reads it again from its start. Larger than what FFmpeg keeps of a file read through, so that
    // going back is a seek.
    testsupport::TestMovie movie;
    movie.width = 320;
    movie.height = 192;
    movie.seconds = 4;
    testsupport::writeFFmpegMovie(home.path(), "movie.mp4",
                                  {"-c:v", "mpeg4", "-q:v", "1", "-g", "1", "-c:a", "aac", "-movflags", "+faststart"},
                                  movie);
    ASSERT_GT(fs::file_size(home.path() / "movie.mp4"), 256u << 10);
    ASSERT_NO_FATAL_FAILURE(open(testsupport::serveFolder(backend, home.path()) + "movie.mp4"));
    ASSERT_NO_FATAL_FAILURE(playFromFirstPicture());
    ASSERT_TRUE(waitFor([&] { return player->currentTime() >= 2 || watch.failures > 0; }, 20)) << player->errorText();
    const double bound = 20;
    const double started = steadySeconds();
    const bool finished = seekTo((7 + 0.5) / fps, bound);
    const double took = steadySeconds() - started;
    ASSERT_TRUE(finished) << player->errorText();
    EXPECT_EQ(watch.lastFrame, 7u);
    const std::size_t shownBefore = watch.shown.size();
    ASSERT_NO_FATAL_FAILURE(playOn());
    ASSERT_TRUE(waitFor([&] { return watch.ends > 0 || watch.failures > 0; }, movie.seconds + 20));
    report(watch.ends > 0 ? "seeked back and played to the end" : "failed: " + player->errorText(), took, bound);
    EXPECT_EQ(watch.failures, 0) << player->errorText();
    EXPECT_EQ(watch.lastFrame, static_cast<std::uint32_t>(movie.seconds * fps) - 1);
    EXPECT_TRUE(mediatest::eachShownOnceInOrder(
        std::vector<std::uint32_t>(watch.shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), watch.shown.end())));
    EXPECT_EQ(waitsAfterTheFirstPicture(), 0);
}

class PlayerStreamShapeTest : public StreamShapeTest, public ::testing::WithParamInterface<StreamShape> {
protected:
    void SetUp() override {
        StreamShapeTest::SetUp();
        shape = GetParam();
    }
};

TEST_P(PlayerStreamShapeTest, PlaysOnOrSaysWhyWithinItsBound) {
    switch (shape.event) {
    case Event::Stall8:
    case Event::Stall20:
    case Event::BroadcastPauses:
    case Event::PausesUntilOpenedAgain:
    case Event::Gap60:
    case Event::WindowShrinks:
    case Event::SegmentsRefused:
    case Event::GapLongerThanPlaylist:
    case Event::SequenceBackTo0:
    case Event::SequencePlus1000:
    case Event::RestartInNewFolder: {
        EXPECT_TRUE(playLive()) << player->errorText();
        EXPECT_EQ(watch.failures, 0) << player->errorText();
        EXPECT_EQ(watch.ends, 0);
        EXPECT_TRUE(mediatest::eachShownOnceInOrder(watch.shown));
        // One wait at most, for a stream that stopped to come back; none for numbers that change.
        const bool stops = shape.event != Event::SequenceBackTo0 && shape.event != Event::SequencePlus1000;
        EXPECT_LE(waitsAfterTheFirstPicture(), stops ? 1 : 0);
        if (shape.event == Event::WindowShrinks || shape.event == Event::SegmentsRefused) {
            // Past the hole (the segments passed over), no picture stood while the clock ran: the
            // clock went on from the first picture after it (or waited for it). A late update on a
            // loaded machine holds a picture a little longer.
            const double past = player->currentTime() + 3 * shape.segment;
            EXPECT_TRUE(waitFor([&] { return player->currentTime() >= past || watch.failures > 0; }, 6 * shape.segment + 30));
            EXPECT_LT(longestStill(shownBeforeTheEvent), 1.5) << "a picture stood while the clock ran";
            EXPECT_EQ(watch.failures, 0) << player->errorText();
            EXPECT_TRUE(mediatest::eachShownOnceInOrder(watch.shown));
        }
        if (shape.event == Event::RestartInNewFolder) {
            // The new broadcast plays from its first segment, whenever the playlist first showed it
            // (or from the picture due when a late update came, on a loaded machine), once what was
            // read of the old one has played.
            EXPECT_TRUE(waitFor([&] { return watch.lastFrame >= 5000u || watch.failures > 0; }, 3 * shape.segment + 20));
            const auto first = std::find_if(watch.shown.begin(), watch.shown.end(),
                                            [](std::uint32_t number) { return number >= 5000; });
            ASSERT_NE(first, watch.shown.end()) << "the new broadcast was never shown";
            EXPECT_LT(*first, 5000 + static_cast<std::uint32_t>(shape.segment * fps) / 2 + 2)
                << "the new broadcast started at picture " << *first;
        }
        break;
    }
    case Event::NeverComesBack: playLive(); break;
    case Event::SeekDuringSlowRead: seekDuringSlowRead(); break;
    case Event::SlowNextSegment: slowNextSegment(); break;
    case Event::SeekBackWithoutRanges: seekBackWithoutRanges(); break;
    case Event::UndecodablePictures: undecodablePictures(); break;
    case Event::Turned: turned(); break;
    default: playRecorded(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlayerStreamShapeTest, ::testing::ValuesIn(streamShapes),
                         [](const auto& info) { return shapeName(info.param); });

TEST_F(StreamShapeTest, MediaShorterThanStatedOpenedAgainAfterItsLastPictureShowsItOnce) {
    // Four seconds of media whose playlist states six: its end, read at once, is taken for a
    // break and the source opened again, which brings nothing after the last picture and so ends
    // it. The opening is held until the player has shown that picture and waits: the picture it
    // resumes after is not shown a second time.
    const auto segments = makeSegments(home.path(), "a", 4, 0, 1);
    std::string body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                       "#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (const auto& line : segments) body += "#EXTINF:1.5,\n" + line.substr(line.find('\n') + 1);
    body += "#EXT-X-ENDLIST\n";
    const std::string base = testsupport::serveFolder(backend, home.path(), true);
    auto gate = std::make_shared<testsupport::MockGate>();
    std::atomic<int> asked = 0;
    backend.on("GET", "/media/replay.m3u8", [&, body, gate](const testsupport::RecordedRequest&) {
        auto reply = MockReply::text(body, 200, "application/vnd.apple.mpegurl");
        return ++asked == 1 ? reply : reply.heldUntil(gate);
    });
    ASSERT_NO_FATAL_FAILURE(open(base + "replay.m3u8"));
    ASSERT_NO_FATAL_FAILURE(playFromFirstPicture());
    const std::uint32_t last = static_cast<std::uint32_t>(4 * fps) - 1;
    ASSERT_TRUE(waitFor(
        [&] {
            return watch.lastFrame == last && asked == 2 &&
                   player->timeControlStatus() == Player::TimeControlStatus::WaitingToPlayAtSpecifiedRate;
        },
        30))
        << "last picture " << watch.lastFrame.value_or(0) << ", the playlist asked for " << asked
        << " times: " << player->errorText();
    gate->open();
    ASSERT_TRUE(waitFor([&] { return watch.ends > 0 || watch.failures > 0; }, 30)) << player->errorText();
    EXPECT_EQ(watch.failures, 0) << player->errorText();
    EXPECT_TRUE(mediatest::eachShownOnceInOrder(watch.shown));
    EXPECT_EQ(watch.lastFrame, last);
    EXPECT_NEAR(player->currentItem()->duration().value_or(0), 4, 0.2);
}

// What the rows rest on: the pipeline's resolution of waits with nothing in flight, shown on the
// pipeline itself, the test standing in for the player. A live stream of 2 s segments whose
// playlist stalls from the start is read ahead as far as its cushion while the player has not
// moved, its pictures decoded 2 s ahead; the player then plays what is decoded and waits for its
// cushion, and FFmpeg, asking the stalled playlist again and again for the next segment, ends its
// reading. With the resolution, the pictures read are decoded past the look-ahead, the end of what
// was read is handled, the playlist is asked for again while it stalls, and the stream plays on
// once it goes on. Without it, the worker waits for the player to make room for those pictures,
// and the player for a cushion that only opening the stream again could bring: nothing is asked
// for again, whatever the machine's speed. (The bound on a wait that brings nothing is put out of
// reach: it is not what this shows.)
class SelfWaitDetectorTest : public StreamShapeTest {
protected:
    // Whether the stalled stream was asked for again, past FFmpeg's own asking, within the bound;
    // then it is let go on, and whether it was read on past where it stalled.
    std::pair<bool, bool> stallWhileThePlayerWaits(bool resolveSelfWaits) {
        const double segment = 2;
        auto segments = makeSegments(home.path(), "a", 120, 0, segment);
        LiveStation& live = station.emplace(backend, home.path(), segment);
        live.add(std::move(segments));
        live.stall();
        media::detail::PlaybackLimits limits;
        limits.resolveSelfWaits = resolveSelfWaits;
        limits.stuckSeconds = 600;
        media::detail::PlaybackPipeline pipeline(
            {live.url(), nullptr}, [] {}, limits);
        // Read ahead and decoded ahead of a player that has not moved.
        const double lookAhead = limits.forwardSeconds;
        EXPECT_TRUE(waitFor([&] { return pipeline.phase() != media::detail::PlaybackPipeline::Phase::Opening; }, 30));
        EXPECT_EQ(pipeline.phase(), media::detail::PlaybackPipeline::Phase::Ready) << pipeline.error();
        EXPECT_TRUE(waitFor([&] { return pipeline.bufferedEnd() >= lookAhead - 1e-3; }, 30));
        // The player played what was decoded, and waits for its cushion.
        const double ranDry = pipeline.bufferedEnd();
        pipeline.setPlaybackTime(ranDry);
        pipeline.setWaiting(true);
        EXPECT_FALSE(pipeline.holdsLiveCushion(ranDry));
        // FFmpeg reads the stalled playlist eight times more before it ends; the pipeline's own
        // asking follows, a second apart.
        const std::size_t fromFFmpeg = live.playlistRequests() + 8;
        const bool askedAgain = waitFor([&] { return live.playlistRequests() >= fromFFmpeg + 4; }, 40);
        std::printf("[self wait] %s: the playlist asked for %zu times, read to %.2f s\n",
                    resolveSelfWaits ? "resolved" : "not resolved", live.playlistRequests(), pipeline.loadedEnd());
        if (!askedAgain) return {false, false};
        const double stalledAt = pipeline.loadedEnd();
        live.resume();
        const bool readOn = waitFor([&] { return pipeline.loadedEnd() >= stalledAt + segment; }, 30);
        EXPECT_NE(pipeline.phase(), media::detail::PlaybackPipeline::Phase::Failed) << pipeline.error();
        return {true, readOn};
    }
};

TEST_F(SelfWaitDetectorTest, WithItAStalledLiveStreamIsAskedForAgainAndReadOn) {
    const auto [askedAgain, readOn] = stallWhileThePlayerWaits(true);
    EXPECT_TRUE(askedAgain);
    EXPECT_TRUE(readOn);
}

TEST_F(SelfWaitDetectorTest, WithoutItAStalledLiveStreamIsNeverAskedForAgain) {
    EXPECT_FALSE(stallWhileThePlayerWaits(false).first);
}

} // namespace streamshapes
