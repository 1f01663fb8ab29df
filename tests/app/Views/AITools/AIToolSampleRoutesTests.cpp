/*
 * Sends the requests of the AI tool screens to the sample back end and checks that its replies can
 * be read with the keys those screens need. The fixture turns asynchronous calls into return
 * values: post goes through NetworkService with a reader for one key, and download fetches raw
 * bytes through the URL session. Both tests sign in before anything is sent. The first walks a
 * table of paths and then loads a cloned voice into a player; the second compares a tool's run
 * history before and after a run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/NetworkService.h"
#include "Views/AITools/AiToolDetailViewController.h"
#include "platform/core/URLRequest.h"
#include "platform/core/URLSession.h"
#include "platform/media/audio/AudioPlayer.h"
#include "support/SampleBackendTest.h"

namespace {

// The text each tool screen reads out of its reply, under the key its record requires.
ValueReader<std::string> textUnder(std::string key) {
    // The key is captured by value because the reader is used after this function has returned.
    return ValueReader<std::string>([key](const nlohmann::json& value, const DecodeOptions& options,
                                          const std::string& path) -> Decoded<std::string> {
        JsonObjectReader r(value, options, path);
        std::string text;
        r.required(key, text);
        return r.finish(std::move(text));
    });
}

class AIToolSampleRoutesTest : public testsupport::SampleBackendTest {
protected:
    std::optional<std::string> post(const std::string& path, const Params& body, const std::string& key) {
        return value<std::string>([&](Completion<std::string> done) {
            NetworkService::request<std::string>(path, "POST", body, textUnder(key), done);
        });
    }
    // The bytes behind an address, fetched as the voice clone tool fetches its speech.
    std::optional<std::string> download(const std::string& address) {
        // Shared with the completion handler, so the storage is still valid if the handler runs
        // after this function has stopped waiting.
        auto bytes = std::make_shared<std::optional<std::string>>();
        auto done = std::make_shared<bool>(false);
        // address has to be a URL that parses. The handler passes over the response and the error,
        // so what the bytes are is for the caller to find out, as the audio player does below.
        auto task = core::URLSession::shared().dataTask(core::URLRequest(*core::URL::parse(address)),
                                                        [bytes, done](std::optional<std::string> data,
                                                                      std::optional<core::HTTPURLResponse>,
                                                                      std::optional<core::URLError>) {
                                                            *bytes = std::move(data);
                                                            *done = true;
                                                        });
        task->resume();
        waitUntil([done] { return *done; });
        return *bytes;
    }
};

TEST_F(AIToolSampleRoutesTest, EveryToolPathAnswersWhatItsScreenReads) {
    signInAsSample();
    const std::string video = backend().origin() + "/hls/testsrc2/replay.m3u8";
    struct Row {
        const char* name;
        const char* path;
        Params body;
        const char* key;
    };
    const Row rows[] = {
        {"writing", "/ai-tools/copywriting/generate",
         Params{{"type", "文案创作"}, {"context", "周末联赛"}, {"style", "专业"}}, "content"},
        {"summary", "/ai/text/summarize", Params{{"text", "周末的城市联赛吸引了上千名玩家"}, {"length", "detailed"}},
         "summary"},
        {"translate", "/ai/translate", Params{{"text", "你好"}, {"source_lang", "zh"}, {"target_lang", "en"}},
         "translatedText"},
        {"translate with detection", "/ai/translate",
         Params{{"text", "你好"}, {"source_lang", "auto"}, {"target_lang", "fr"}}, "translatedText"},
        {"professional translation", "/ai/translate-pro",
         Params{{"text", "你好"}, {"source_lang", "zh"}, {"target_lang", "ko"}, {"formality", "business"}},
         "translatedText"},
        {"speech", "/ai/tts", Params{{"text", "欢迎"}}, "audioUrl"},
        {"voice clone", "/ai/voice/clone", Params{{"text", "欢迎"}, {"voice_name", "我的声音"}}, "audioUrl"},
        {"enhance", "/ai/video/enhance", Params{{"video_url", video}, {"enhance", true}}, "outputUrl"},
        {"subtitles", "/ai/video/subtitle", Params{{"video_url", video}}, "subtitleUrl"},
        {"trim", "/ai/video/trim", Params{{"video_url", video}}, "outputUrl"},
        {"workbench", "/ai/generate", Params{{"tool_id", "seo"}, {"input", "周末联赛"}}, "output"},
        {"runner", "/ai/tools/11/process", Params{{"input", "周末联赛"}}, "output"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<std::string> answer = post(row.path, row.body, row.key);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->empty());
        // Keys such as audioUrl, outputUrl and subtitleUrl hold addresses, which have to start
        // with the back end's origin. The other keys, such as summary and content, hold plain text
        // that only has to be there.
        if (std::string(row.key).ends_with("Url")) {
            EXPECT_TRUE(answer->starts_with(backend().origin())) << *answer << " is served on loopback";
        }
    }

    // The cloned voice is a sound the player plays.
    std::optional<std::string> clone =
        post("/ai/voice/clone", Params{{"text", "欢迎"}, {"voice_name", "我的声音"}}, "audioUrl");
    ASSERT_TRUE(clone);
    std::optional<std::string> bytes = download(*clone);
    ASSERT_TRUE(bytes);
    // Bytes alone prove little: the player has to accept them, and a duration above 0.3 rules out
    // an empty sound.
    auto player = media::AudioPlayer::make(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    ASSERT_TRUE(player) << player.error().description;
    EXPECT_GT((*player)->duration(), 0.3);
}

TEST_F(AIToolSampleRoutesTest, TheRunnerListsAToolsRunsNewestFirst) {
    signInAsSample();
    using History = std::vector<AiToolDetailViewController::AiHistoryItem>;
    // Reads a tool's history with the screen's own item reader, so an entry the screen could not
    // read fails here too.
    auto history = [&](int tool) {
        return value<History>([&](Completion<History> done) {
            NetworkService::request<History>("/ai/tools/" + std::to_string(tool) + "/history", "GET", std::nullopt,
                                             listOf(AiToolDetailViewController::readAiHistoryItem), done);
        });
    };
    std::optional<History> before = history(1);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->empty()) << "sample runs to list";
    ASSERT_TRUE(post("/ai/tools/1/process", Params{{"input", "今晚一起上分吗"}}, "output"));
    std::optional<History> after = history(1);
    ASSERT_TRUE(after);
    // Counted relative to the runs the sample starts with, so the exact number of those does not
    // matter.
    ASSERT_EQ(after->size(), before->size() + 1);
    EXPECT_EQ(after->front().input, "今晚一起上分吗");
    EXPECT_FALSE(after->front().createdAt.empty());
    // Compared with tool 1's count from before the run, so it holds as long as the sample starts
    // both tools with equally many runs.
    EXPECT_EQ(history(2)->size(), before->size()) << "each tool keeps its own runs";
    // Two layers are checked: the outer optional says that an answer came, the inner Result that
    // it was a refusal. 12 is the first id past the last tool, 11.
    std::optional<Result<std::string>> unknown = call<std::string>([&](Completion<std::string> done) {
        NetworkService::request<std::string>("/ai/tools/12/process", "POST", Params{{"input", "x"}},
                                             textUnder("output"), done);
    });
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(*unknown) << "eleven tools";
}

} // namespace
