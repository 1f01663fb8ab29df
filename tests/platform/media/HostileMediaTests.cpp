#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

// The most this process has held at once, in MiB.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

class HostileMediaTest : public testsupport::ManualClockTest {
protected:
    testsupport::MockBackend backend;
};

// Files whose headers claim gigabytes: FFmpeg's readers sized buffers by the claim and cleared
// them before refusing the file. Each is refused, by the audio player and by a player over http,
// without the process growing by anything near the claim.
TEST_F(HostileMediaTest, FilesClaimingGigabytesAreRefusedAtASmallCost) {
    const std::string unsupported = ui::systemText("不支持的媒体格式", "The media format is not supported");
    for (const char* name : {"wav-tag-list-claiming-2gib.wav"}) {
        SCOPED_TRACE(name);
        const std::string bytes = audioFixture(name);
        ASSERT_FALSE(bytes.empty()) << "the fixture is there";
        const double peakBefore = peakMiB();

        const auto made = AudioPlayer::make(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_FALSE(made);
        EXPECT_FALSE(made.error().description.empty());

        backend.onRoot("GET", "/media/hostile.wav", MockReply::text(bytes, 200, "audio/wav"));
        auto player = Player::make(*core::URL::parse(backend.origin() + "/media/hostile.wav"));
        ASSERT_TRUE(waitUntil([&] { return player->status() != Player::Status::Unknown; }, 60));
        EXPECT_EQ(player->status(), Player::Status::Failed);
        EXPECT_EQ(player->errorText(), unsupported);

        EXPECT_LT(peakMiB() - peakBefore, 256) << "the claim was not allocated";
    }
}

} // namespace
