// Runs a fuzz target without libFuzzer: each file of a corpus, and then a fixed set of mutations of them, so that the
// round is the same on every run. A crash, an exception that escapes or an internal error ends it. Before each input,
// the input is written to replay-input in the working directory, which this program or the libFuzzer build of the
// same target replays alone.
//
//     fuzz_replay_READER CORPUS_FOLDER [MUTATIONS [SEED]]
//     fuzz_replay_READER FILE
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using BYTES = std::vector<uint8_t>;

constexpr size_t MAX_INPUT = 1 << 20;
constexpr uint8_t SPECIAL_BYTES[] = {0,   0xff, 0x7f, 0x80, '\n', '\r', ' ', '\t', '0', '9', ':', ';',
                                     '-', '.',  '[',  ']',  '{',  '}',  '"', '\\', '$', '%', 'x', 'F'};

BYTES read_bytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void run(const BYTES& input)
{
    {
        std::ofstream stream("replay-input", std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

/// The same numbers on every platform, which std::uniform_int_distribution does not promise.
class RANDOM {
public:
    explicit RANDOM(uint64_t seed) : m_engine(seed) {}

    /// A number below `bound`, which is not 0.
    size_t below(size_t bound) { return static_cast<size_t>(m_engine() % bound); }

private:
    std::mt19937_64 m_engine;
};

/// Replaces the first number at or after `at` with one near it, twice or half of it, or a large one.
void change_number(BYTES& input, size_t at, RANDOM& random)
{
    const auto is_digit = [](uint8_t byte) { return byte >= '0' && byte <= '9'; };
    const auto start = std::find_if(input.begin() + static_cast<ptrdiff_t>(at), input.end(), is_digit);
    const auto end = std::find_if_not(start, input.end(), is_digit);
    if (start == end || end - start > 18)
        return;
    const uint64_t number = std::stoull(std::string(start, end));
    const uint64_t changed[] = {number + 1,         number - 1,        number * 2,       number / 2,
                                random.below(1000), uint64_t{1} << 31, uint64_t{1} << 32};
    const std::string text = std::to_string(changed[random.below(std::size(changed))]);
    const ptrdiff_t offset = start - input.begin();
    input.erase(start, end);
    input.insert(input.begin() + offset, text.begin(), text.end());
}

/// One change of the kinds libFuzzer makes: a bit or a byte, a number, a cut, a range repeated or removed, or a
/// splice.
void mutate(BYTES& input, const std::vector<BYTES>& seeds, RANDOM& random)
{
    if (input.empty()) {
        input.push_back(SPECIAL_BYTES[random.below(std::size(SPECIAL_BYTES))]);
        return;
    }
    const size_t at = random.below(input.size());
    const size_t length = 1 + random.below(std::min<size_t>(input.size() - at, 64));
    switch (random.below(8)) {
    case 0: input[at] ^= static_cast<uint8_t>(1U << random.below(8)); break;
    case 1: input[at] = static_cast<uint8_t>(random.below(256)); break;
    case 2: input[at] = SPECIAL_BYTES[random.below(std::size(SPECIAL_BYTES))]; break;
    case 3: input.resize(at); break;
    case 4:
        if (input.size() + length <= MAX_INPUT) {
            const BYTES range(input.begin() + static_cast<ptrdiff_t>(at),
                              input.begin() + static_cast<ptrdiff_t>(at + length));
            input.insert(input.begin() + static_cast<ptrdiff_t>(random.below(input.size() + 1)), range.begin(),
                         range.end());
        }
        break;
    case 5:
        input.erase(input.begin() + static_cast<ptrdiff_t>(at), input.begin() + static_cast<ptrdiff_t>(at + length));
        break;
    case 6: change_number(input, at, random); break;
    default: {
        const BYTES& other = seeds[random.below(seeds.size())];
        const size_t from = random.below(other.size() + 1);
        input.resize(at);
        input.insert(input.end(), other.begin() + static_cast<ptrdiff_t>(from), other.end());
        if (input.size() > MAX_INPUT)
            input.resize(MAX_INPUT);
        break;
    }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER [MUTATIONS [SEED]] | FILE\n";
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    const size_t mutations = argc > 2 ? std::stoul(argv[2]) : 1000;
    RANDOM random(argc > 3 ? std::stoull(argv[3]) : 1);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    if (!std::filesystem::exists(corpus)) {
        std::cerr << corpus.string() << " does not exist\n";
        return 1;
    }
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(corpus)) {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(corpus))
            files.push_back(entry.path());
    } else {
        files.push_back(corpus);
    }
    std::sort(files.begin(), files.end());
    std::vector<BYTES> seeds;
    for (const std::filesystem::path& file : files)
        seeds.push_back(read_bytes(file));
    if (seeds.empty()) {
        std::cerr << corpus.string() << " holds no inputs\n";
        return 1;
    }

    for (const BYTES& seed : seeds)
        run(seed);
    if (files.size() == 1 && files.front() == corpus)
        return 0;
    // Each seed's mutations in turn, since what a reader makes of one seed, such as a device, it can keep for the next.
    for (size_t round = 0; round < mutations; ++round) {
        BYTES input = seeds[round * seeds.size() / mutations];
        for (size_t change = 1 + random.below(4); change > 0; --change)
            mutate(input, seeds, random);
        run(input);
    }
    std::cout << seeds.size() << " inputs and " << mutations << " mutations of them\n";
    return 0;
}
