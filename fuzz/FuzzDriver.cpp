// A small mutation driver for the fuzz entry points, for compilers without libFuzzer (g++): it
// feeds LLVMFuzzerTestOneInput mutants of the seed files, under the sanitizers the fuzz build
// enables. It has no coverage feedback, so it relies on many inputs and seeds that already reach
// deep into the formats. The input that crashes (a sanitizer's report, an abort) is written to
// crash-<run> before the process ends. An input that takes more processor time than the time limit
// (ten times the limit on the clock catches one that hangs), or makes the heap grow by more than
// the memory limit while it runs, fails the run as well: it is written to timeout-<run> or
// oom-<run> and the driver ends at once with status 1 (an input that never ends is caught as it
// runs). Processor time, not the clock, so that a loaded machine fails no input; the empty input
// runs first, untimed, so that what the target sets up once (libraries opened on first use) is no
// input's cost.
//
//   Target [-runs=N] [-seed=S] [-max_len=BYTES] [-timeout=SECONDS] [-memory_limit_mb=MIB]
//          SEED_FILE_OR_FOLDER...
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The sanitizer allocator's hooks (g++ ships no header for them); absent without AddressSanitizer.
extern "C" {
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                                       std::size_t),
                                                                    void (*freeHook)(const volatile void*));
__attribute__((weak)) int __sanitizer_get_ownership(const volatile void* pointer);
__attribute__((weak)) std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using SteadyClock = std::chrono::steady_clock;

const Bytes* current = nullptr;
long long currentRun = 0;

void writeInput(const std::string& name) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(current->data()), static_cast<std::streamsize>(current->size()));
}

// Set once the sanitizer starts reporting an error: the report ends the run as a crash, and the
// time it takes (symbolizing the stacks) is no input's.
std::atomic<bool> reporting{false};

void saveCrash() {
    if (!current) return;
    const std::string name = "crash-" + std::to_string(currentRun);
    writeInput(name);
    std::fprintf(stderr, "fuzz: input %lld crashed; written to %s\n", currentRun, name.c_str());
    current = nullptr;
}

// An abort, on any thread: a target's own check failed, or UBSan ended the run (GCC links
// UBSan's runtime apart from AddressSanitizer's, so the death callback never hears of UBSan's
// reports; UBSAN_OPTIONS=abort_on_error=1, as scripts/fuzz sets, makes them end in an abort). The
// input is kept, then the abort goes on.
void onAbort(int signal) {
    reporting = true;
    saveCrash();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// What the heap holds, kept by the allocator's hooks, and how far it grew above what it held when
// the current input started. Bytes allocated before the hooks were installed and freed after make
// the count low, never the growth high.
std::atomic<long long> heapBytes{0};
std::atomic<long long> heapAtStart{0};
std::atomic<long long> peakGrowth{0};

void onMalloc(const volatile void*, std::size_t size) {
    const long long held =
        heapBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) + static_cast<long long>(size);
    const long long growth = held - heapAtStart.load(std::memory_order_relaxed);
    long long peak = peakGrowth.load(std::memory_order_relaxed);
    while (growth > peak && !peakGrowth.compare_exchange_weak(peak, growth, std::memory_order_relaxed)) {}
}

void onFree(const volatile void* pointer) {
    if (pointer && __sanitizer_get_ownership(pointer))
        heapBytes.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(pointer)), std::memory_order_relaxed);
}

double mebibytes(long long bytes) { return static_cast<double>(bytes) / (1 << 20); }

// Fails the run on an input over the time or the memory limit: checked by the main thread after
// each input, and by a thread of its own while one runs, so that an input that never ends (or
// allocates gigabytes on its way) is caught too. The input is kept, and the process ends at once.
class Limits {
public:
    Limits(double seconds, long long bytes) : seconds_(seconds), bytes_(bytes) {
        if (__sanitizer_install_malloc_and_free_hooks) __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
        watcher_ = std::thread([this] { watch(); });
    }
    ~Limits() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        watcher_.join();
    }

    void begin(const Bytes& input, long long run) {
        std::lock_guard lock(mutex_);
        current = &input;
        currentRun = run;
        heapAtStart = heapBytes.load();
        peakGrowth = 0;
        started_ = SteadyClock::now();
        processorAtStart_ = processorSeconds();
    }

    // The input's processor time in milliseconds.
    double end() {
        std::lock_guard lock(mutex_);
        const double used = check();
        current = nullptr;
        return used * 1000;
    }

private:
    static double processorSeconds() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    void watch() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, std::chrono::milliseconds(20));
            if (current) check();
        }
    }

    // Holding mutex_: ends the process when the current input is over a limit; else the processor
    // time it took so far.
    double check() const {
        const double used = processorSeconds() - processorAtStart_;
        if (reporting) return used;
        const double elapsed = std::chrono::duration<double>(SteadyClock::now() - started_).count();
        const long long growth = peakGrowth.load();
        const bool slow = used > seconds_, hung = elapsed > 10 * seconds_, large = growth > bytes_;
        if (!slow && !hung && !large) return used;
        const std::string name = (large ? "oom-" : "timeout-") + std::to_string(currentRun);
        writeInput(name);
        if (large)
            std::fprintf(stderr, "fuzz: input %lld grew the heap by %.0f MiB, over %.0f MiB; written to %s\n",
                         currentRun, mebibytes(growth), mebibytes(bytes_), name.c_str());
        else if (slow)
            std::fprintf(stderr, "fuzz: input %lld took over %.1f s of processor time; written to %s\n", currentRun,
                         seconds_, name.c_str());
        else
            std::fprintf(stderr, "fuzz: input %lld did not end in %.1f s; written to %s\n", currentRun, 10 * seconds_,
                         name.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }

    const double seconds_;
    const long long bytes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    SteadyClock::time_point started_;
    double processorAtStart_ = 0;
    std::thread watcher_;
};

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
        : random_(seed),
          seeds_(seeds),
          maxLength_(maxLength) {}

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
    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }

    void mutate(Bytes& input) {
        static constexpr std::uint8_t interesting[] = {0,   1,   0x7f, 0x80, 0xff, 0xfe, 0x10, 0x20, 0x40, '"',
                                                       '{', '}', '[',  ']',  ',',  ':',  '0',  '9',  '-',  '\\'};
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
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                        input.begin() + static_cast<std::ptrdiff_t>(at + count));
            break;
        }
        case 5: { // repeat a range
            if (input.empty()) break;
            const std::size_t at = below(input.size()),
                              count = 1 + below(std::min<std::size_t>(256, input.size() - at));
            const Bytes piece(input.begin() + static_cast<std::ptrdiff_t>(at),
                              input.begin() + static_cast<std::ptrdiff_t>(at + count));
            const std::size_t times = 1 + below(8);
            for (std::size_t t = 0; t < times; ++t)
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
            break;
        }
        case 6: { // splice in a piece of another seed
            const Bytes& other = seeds_[below(seeds_.size())];
            if (other.empty()) break;
            const std::size_t from = below(other.size()),
                              count = 1 + below(std::min<std::size_t>(512, other.size() - from));
            const std::size_t at = below(input.size() + 1);
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         other.begin() + static_cast<std::ptrdiff_t>(from),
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

// AddressSanitizer calls this as it starts an error's report.
extern "C" void __asan_on_error() { reporting = true; }

int main(int argc, char** argv) {
    long long runs = 100000;
    std::uint64_t seed = 1;
    std::size_t maxLength = 1 << 20;
    double timeout = 2;
    long long memoryLimitMiB = 256;
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("-runs=")) runs = std::atoll(argv[i] + 6);
        else if (arg.starts_with("-seed=")) seed = std::strtoull(argv[i] + 6, nullptr, 10);
        else if (arg.starts_with("-max_len=")) maxLength = std::strtoull(argv[i] + 9, nullptr, 10);
        else if (arg.starts_with("-timeout=")) timeout = std::atof(argv[i] + 9);
        else if (arg.starts_with("-memory_limit_mb=")) memoryLimitMiB = std::atoll(argv[i] + 17);
        else places.emplace_back(arg);
    }
    const std::vector<Bytes> seeds = loadSeeds(places, maxLength);
    __sanitizer_set_death_callback(saveCrash);
    std::signal(SIGABRT, onAbort);
    if (!__sanitizer_install_malloc_and_free_hooks)
        std::fprintf(stderr, "fuzz: built without AddressSanitizer, so the memory limit is not kept\n");

    LLVMFuzzerTestOneInput(nullptr, 0);
    const auto started = SteadyClock::now();
    double slowest = 0;
    {
        Limits limits(timeout, memoryLimitMiB << 20);
        // Every seed as it is first, then mutants.
        Mutator mutator(seed, seeds, maxLength);
        for (long long run = 0; run < runs; ++run) {
            const Bytes input = run < static_cast<long long>(seeds.size()) ? seeds[run] : mutator.next();
            limits.begin(input, run);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            slowest = std::max(slowest, limits.end());
        }
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
    std::fprintf(stderr,
                 "fuzz: %s ran %lld inputs from %zu seeds in %.1f s (slowest %.1f ms of processor time), crashes: 0\n",
                 std::filesystem::path(argv[0]).filename().c_str(), runs, seeds.size(), seconds, slowest);
    return 0;
}
