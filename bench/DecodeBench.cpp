// Decoding a feed page the way the paged road does (parse, envelope, page record, every post with
// its author), against nlohmann's own parse of the same bytes. Goal: within 3x of the bare parse.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "Models/Coding/Coding.h"
#include "Models/PostModels.h"
#include "Services/Network/ApiResponse.h"

namespace {

// Authors repeat every 50 posts, so ids 1 and 51 both carry user 1001. The dates come in three
// spellings (with an offset, with a space, without a zone) and the flags as both numbers and a
// bool, so the reader meets each form.
nlohmann::json samplePost(int64_t id) {
    return {
        {"id", id},
        {"user_id", 1000 + id % 50},
        {"title", "周末开黑，来几个稳定的队友 #" + std::to_string(id)},
        {"content", "今晚八点开始，段位不限，语音必须，欢迎新人。Looking for teammates tonight, casual ranked games."},
        {"content_type", "text"},
        {"images",
         {"https://cdn.quenvaro.example/p/" + std::to_string(id) + "/1.jpg",
          "https://cdn.quenvaro.example/p/" + std::to_string(id) + "/2.jpg"}},
        {"topic_id", 12},
        {"game_id", 730},
        {"status", 1},
        {"like_count", 128 + id},
        {"comment_count", 16},
        {"share_count", 3},
        {"view_count", 2048},
        {"is_top", 0},
        {"is_hot", 1},
        {"is_essence", false},
        {"created_at", "2024-05-01T08:30:00+0800"},
        {"updated_at", "2024-05-01 09:15:00"},
        {"user",
         {{"id", 1000 + id % 50},
          {"username", "player" + std::to_string(id % 50)},
          {"nickname", "玩家" + std::to_string(id % 50)},
          {"avatar", "https://cdn.quenvaro.example/a/" + std::to_string(id % 50) + ".png"},
          {"auth_type", "gold"},
          {"vip_level", 2},
          {"created_at", "2023-11-20T10:00:00"}}},
        {"author_name", "玩家" + std::to_string(id % 50)},
        {"game_name", "CS2"},
    };
}

// Ids run from 1 to `count`, while `total` stays 5000 whatever the page holds.
std::string feedPage(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) list.push_back(samplePost(i + 1));
    nlohmann::json envelope = {{"code", 0}, {"msg", "ok"}, {"data", {{"list", list}, {"total", 5000}}}};
    return envelope.dump();
}

// The bytes and the reader are built before the loop, so the timing covers the decoding and the
// release of each page.
void decodePage(benchmark::State& state) {
    const std::string bytes = feedPage(static_cast<int>(state.range(0)));
    const ValueReader<ApiResponse<PagedResponse<Post>>> reader = envelopeReader(pagedReader(readPost));
    for (auto _ : state) {
        Decoded<ApiResponse<PagedResponse<Post>>> page = decodeJson(bytes, reader);
        // Compares the number of posts with the one asked for, so that a page that lost some
        // cannot pass as a fast decode.
        if (!page || !page->data || page->data->list.size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("the page did not decode");
        benchmark::DoNotOptimize(page);
    }
    // Counts input bytes, which gives both benchmarks a throughput over the same text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The baseline: it builds and frees nlohmann's generic tree and reads no model from it.
void parseOnly(benchmark::State& state) {
    const std::string bytes = feedPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json parsed = nlohmann::json::parse(bytes);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

} // namespace

// The argument is the number of posts in the page. Both benchmarks take the same sizes, so the
// goal is checked by dividing decodePage/20 by parseOnly/20, and likewise for 1000.
BENCHMARK(decodePage)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseOnly)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
