// A small mutation driver for the fuzz entry points, for compilers without libFuzzer (g++): it
// feeds LLVMFuzzerTestOneInput mutants of the seed files, under the sanitizers the fuzz build
// enables. It has no coverage feedback, so it relies on many inputs and seeds that already reach
// deep into the formats. The input that crashes is written to crash-<run> before the process ends.
//
//   Target [-runs=N] [-seed=S] [-max_len=BYTES] SEED_FILE_OR_FOLDER...
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes* current = nullptr;
long long currentRun = 0;

void saveCrash() {
    if (!current) return;
    const std::string name = "crash-" + std::to_string(currentRun);
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(current->data()), static_cast<std::streamsize>(current->size()));
    std::fprintf(stderr, "fuzz: input %lld crashed; written to %s\n", currentRun, name.c_str());
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Bytes> loadSeeds(const std::vector<std::string>& places, std::size_t maxLength) {
    std::vector<Bytes> seeds;
    for (const auto& place : places) {
        std::error_code error;
        if (std::filesystem::is_directory(place, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(place, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) seeds.push_back(readFile(file));
        } else if (std::filesystem::is_regular_file(place, error)) {
            seeds.push_back(readFile(place));
        }
    }
    for (auto& seed : seeds)
        if (seed.size() > maxLength) seed.resize(maxLength);
    if (seeds.empty()) seeds.emplace_back();
    return seeds;
}

class Mutator {
public:
    Mutator(std::uint64_t seed, const std::vector<Bytes>& seeds, std::size_t maxLength)
        : random_(seed), seeds_(seeds), maxLength_(maxLength) {}

    Bytes next() {
        // Half the time build on a recent mutant, so damage can pile up over several steps.
        Bytes input = !recent_.empty() && below(2) == 0 ? recent_[below(recent_.size())] : seeds_[below(seeds_.size())];
        const int steps = 1 + static_cast<int>(below(8));
        for (int i = 0; i < steps; ++i) mutate(input);
        if (input.size() > maxLength_) input.resize(maxLength_);
        if (recent_.size() < 64) recent_.push_back(input);
        else recent_[below(recent_.size())] = input;
        return input;
    }

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }

    void mutate(Bytes& input) {
        static constexpr std::uint8_t interesting[] = {0, 1, 0x7f, 0x80, 0xff, 0xfe, 0x10, 0x20, 0x40, '"',
                                                        '{',  '}',  '[',  ']',  ',',  ':',  '0',  '9',  '-', '\\'};
        switch (below(9)) {
        case 0: // flip a bit
            if (!input.empty()) input[below(input.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1: // a random byte
            if (!input.empty()) input[below(input.size())] = byte();
            break;
        case 2: // a byte that matters to parsers and length fields
            if (!input.empty()) input[below(input.size())] = interesting[below(std::size(interesting))];
            break;
        case 3: { // insert random bytes
            const std::size_t at = below(input.size() + 1), count = 1 + below(16);
            Bytes bytes(count);
            for (auto& b : bytes) b = byte();
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
            break;
        }
        case 4: { // delete a range
            if (input.empty()) break;
            const std::size_t at = below(input.size()), count = 1 + below(std::min<std::size_t>(64, input.size() - at));
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + count));
            break;
        }
        case 5: { // repeat a range
            if (input.empty()) break;
            const std::size_t at = below(input.size()), count = 1 + below(std::min<std::size_t>(256, input.size() - at));
            const Bytes piece(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + count));
            const std::size_t times = 1 + below(8);
            for (std::size_t t = 0; t < times; ++t) input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
            break;
        }
        case 6: { // splice in a piece of another seed
            const Bytes& other = seeds_[below(seeds_.size())];
            if (other.empty()) break;
            const std::size_t from = below(other.size()), count = 1 + below(std::min<std::size_t>(512, other.size() - from));
            const std::size_t at = below(input.size() + 1);
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(from),
                         other.begin() + static_cast<std::ptrdiff_t>(from + count));
            break;
        }
        case 7: // cut the tail
            if (!input.empty()) input.resize(below(input.size()));
            break;
        case 8: { // a 16- or 32-bit field set to an extreme, either byte order
            if (input.size() < 4) break;
            const std::size_t at = below(input.size() - 3);
            const std::uint8_t fill = below(2) ? 0xff : 0x00;
            const std::size_t width = below(2) ? 2 : 4;
            for (std::size_t i = 0; i < width; ++i) input[at + i] = fill;
            if (below(2)) input[at + (below(2) ? 0 : width - 1)] ^= 0x80;
            break;
        }
        }
    }

    std::mt19937_64 random_;
    const std::vector<Bytes>& seeds_;
    std::size_t maxLength_;
    std::vector<Bytes> recent_;
};

} // namespace

int main(int argc, char** argv) {
    long long runs = 100000;
    std::uint64_t seed = 1;
    std::size_t maxLength = 1 << 20;
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("-runs=")) runs = std::atoll(argv[i] + 6);
        else if (arg.starts_with("-seed=")) seed = std::strtoull(argv[i] + 6, nullptr, 10);
        else if (arg.starts_with("-max_len=")) maxLength = std::strtoull(argv[i] + 9, nullptr, 10);
        else places.emplace_back(arg);
    }
    const std::vector<Bytes> seeds = loadSeeds(places, maxLength);
    __sanitizer_set_death_callback(saveCrash);

    const auto started = std::chrono::steady_clock::now();
    double slowest = 0;
    // Every seed as it is first, then mutants.
    Mutator mutator(seed, seeds, maxLength);
    for (currentRun = 0; currentRun < runs; ++currentRun) {
        const Bytes input = currentRun < static_cast<long long>(seeds.size()) ? seeds[currentRun] : mutator.next();
        current = &input;
        const auto before = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(input.data(), input.size());
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        current = nullptr;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "fuzz: %s ran %lld inputs from %zu seeds in %.1f s (slowest %.1f ms), crashes: 0\n",
                std::filesystem::path(argv[0]).filename().c_str(), runs, seeds.size(), seconds, slowest);
    return 0;
}
