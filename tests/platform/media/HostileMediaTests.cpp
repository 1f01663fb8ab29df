#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/playback/Player.h"
#include "platform/ui/system/SystemText.h"
#include "support/ManualClockTest.h"
#include "support/MockBackend.h"
#include "support/SampleBackend.h"

using media::AudioPlayer;
using media::Player;
using mediatest::waitUntil;
using testsupport::MockReply;

namespace {

// A sound file from tests/fixtures/audio.
std::string audioFixture(const std::string& name) {
    std::ifstream in(testsupport::SampleBackend::sourceDir() / "tests" / "fixtures" / "audio" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A line of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
double statusMiB(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key)) return std::stod(line.substr(key.size())) / 1024;
    return 0;
}

// How far the process's resident memory rises above what it holds now, until asked.
class PeakGrowth {
public:
    PeakGrowth() {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts afresh from now
        start_ = statusMiB("VmRSS:");
    }
    double mebibytes() const { return statusMiB("VmHWM:") - start_; }

private:
    double start_ = 0;
};

class HostileMediaTest : public testsupport::ManualClockTest {
protected:
    testsupport::MockBackend backend;
};

// Files whose headers claim gigabytes: FFmpeg's readers sized buffers by the claim and cleared
// them before refusing the file. Each is refused, by the audio player and by a player over http,
// without the process growing by anything near the claim.
TEST_F(HostileMediaTest, FilesClaimingGigabytesAreRefusedAtASmallCost) {
    const std::string unsupported = ui::systemText("不支持的媒体格式", "The media format is not supported");
    // The second is the one the fuzz driver found: a seed's tag list with its length damaged.
    for (const char* name : {"wav-tag-list-claiming-2gib.wav", "wav-fuzzed-tag-list-claiming-1900mib.wav"}) {
        SCOPED_TRACE(name);
        const std::string bytes = audioFixture(name);
        ASSERT_FALSE(bytes.empty()) << "the fixture is there";
        const PeakGrowth growth;

        const auto made = AudioPlayer::make(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_FALSE(made);
        EXPECT_FALSE(made.error().description.empty());

        backend.onRoot("GET", "/media/hostile.wav", MockReply::text(bytes, 200, "audio/wav"));
        auto player = Player::make(*core::URL::parse(backend.origin() + "/media/hostile.wav"));
        ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }, 60));
        EXPECT_EQ(player->status(), Player::Status::Failed);
        EXPECT_EQ(player->errorText(), unsupported);

        EXPECT_LT(growth.mebibytes(), 256) << "the claim was not allocated";
    }
}

} // namespace
