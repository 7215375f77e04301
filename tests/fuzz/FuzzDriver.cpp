// A main for the fuzz targets in the sanitizer build, where libFuzzer is not at hand:
// it replays every seed of the target's corpus and then a fixed number of mutations of
// them, made by a generator with a fixed seed, so that every run tries the same inputs.
// A clang build links the same targets with libFuzzer instead (docs/fuzzing.md).
//
//   fuzz_<target> [--runs N] [--seed S] [--max-len BYTES] [--dict FILE] CORPUS...
//
// CORPUS: files, or directories whose files are read (in name order, not recursively).
// When a sanitizer stops the process, or the target throws, the input at fault is
// written to crash-<target>-<n> in the working directory, to run again on its own:
//
//   fuzz_<target> crash-<target>-<n>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define FUZZ_HAVE_DEATH_CALLBACK 1
#endif
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

#ifdef FUZZ_HAVE_DEATH_CALLBACK
// A target reports a broken property with abort(): AddressSanitizer then prints where,
// and its death callback saves the input.
extern "C" const char* __asan_default_options()
{
    return "handle_abort=1";
}
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// splitmix64: small, fast, and the same sequence on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= n < bound; bound > 0
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

private:
    std::uint64_t state_;
};

struct Options {
    long runs = 0;
    std::uint64_t seed = 1;
    std::size_t maxLength = 16384;
    std::string dictionary;
    std::vector<std::string> corpus;
};

// What a sanitizer's report or an escaping exception leaves behind.
std::string gTarget = "target";
const Bytes* gCurrent = nullptr;
long gIndex = 0;

void saveCurrentInput()
{
    if (!gCurrent)
        return;
    const std::string path = "crash-" + gTarget + "-" + std::to_string(gIndex);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(gCurrent->data()), static_cast<std::streamsize>(gCurrent->size()));
    std::fprintf(stderr, "fuzz driver: input %ld of %s written to %s\n", gIndex, gTarget.c_str(), path.c_str());
}

int run(const Bytes& input, long index)
{
    gCurrent = &input;
    gIndex = index;
    try {
        LLVMFuzzerTestOneInput(input.data(), input.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz driver: the target threw: %s\n", e.what());
        saveCurrentInput();
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "fuzz driver: the target threw\n");
        saveCurrentInput();
        std::abort();
    }
    gCurrent = nullptr;
    return 0;
}

bool readFile(const std::filesystem::path& path, Bytes* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A libFuzzer dictionary: one "token" per line (name= before it allowed), with \\, \"
// and \xNN escapes; # starts a comment.
std::vector<Bytes> readDictionary(const std::string& path)
{
    std::vector<Bytes> tokens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        Bytes token;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                const char c = line[++i];
                if (c == 'x' && i + 2 < close) {
                    token.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                } else {
                    token.push_back(static_cast<std::uint8_t>(c));
                }
            } else {
                token.push_back(static_cast<std::uint8_t>(line[i]));
            }
        }
        if (!token.empty())
            tokens.push_back(std::move(token));
    }
    return tokens;
}

// Bytes that parsers of text trip on: quotes, brackets, separators, signs, the ends of
// the byte range, and the first bytes of two- and three-byte UTF-8 sequences.
const std::uint8_t kInteresting[] = {0,   '\'', '"', '(', ')', '[', ']', '{', '}', ',', ';', '=', ' ', '\t', '\n', '\r', '-',
                                     '+', '*',  '/', '.', '0', '1', '9', ':', '#', '@', '?', '%', '_', 0x7F, 0x80, 0xC0,
                                     0xD8, 0xDB, 0xE2, 0xEF, 0xFF};

class Mutator {
public:
    Mutator(const std::vector<Bytes>& seeds, const std::vector<Bytes>& dictionary, std::size_t maxLength, std::uint64_t seed)
        : seeds_(seeds), dictionary_(dictionary), maxLength_(maxLength), random_(seed)
    {
    }

    Bytes next()
    {
        Bytes b = seeds_.empty() ? Bytes() : seeds_[random_.below(seeds_.size())];
        const std::size_t edits = 1 + random_.below(4);
        for (std::size_t i = 0; i < edits; ++i)
            edit(b);
        if (b.size() > maxLength_)
            b.resize(maxLength_);
        return b;
    }

private:
    std::size_t position(const Bytes& b) { return b.empty() ? 0 : random_.below(b.size() + 1); }

    void edit(Bytes& b)
    {
        switch (random_.below(9)) {
        case 0:  // flip a bit
            if (!b.empty())
                b[random_.below(b.size())] ^= static_cast<std::uint8_t>(1u << random_.below(8));
            break;
        case 1:  // an interesting byte in place of one
            if (!b.empty())
                b[random_.below(b.size())] = kInteresting[random_.below(sizeof kInteresting)];
            break;
        case 2:  // insert bytes
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(position(b)), 1 + random_.below(4),
                     kInteresting[random_.below(sizeof kInteresting)]);
            break;
        case 3:  // erase a range
            if (!b.empty()) {
                const std::size_t at = random_.below(b.size());
                const std::size_t n = 1 + random_.below(std::min<std::size_t>(b.size() - at, 16));
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        case 4:  // copy a range elsewhere
            if (!b.empty()) {
                const std::size_t at = random_.below(b.size());
                const std::size_t n = 1 + random_.below(std::min<std::size_t>(b.size() - at, 32));
                const Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(position(b)), chunk.begin(), chunk.end());
            }
            break;
        case 5:  // a piece of another seed
            if (!seeds_.empty()) {
                const Bytes& other = seeds_[random_.below(seeds_.size())];
                if (!other.empty()) {
                    const std::size_t at = random_.below(other.size());
                    const std::size_t n = 1 + random_.below(std::min<std::size_t>(other.size() - at, 64));
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(position(b)), other.begin() + static_cast<std::ptrdiff_t>(at),
                             other.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
            }
            break;
        case 6:  // a dictionary word
        case 7:
            if (!dictionary_.empty()) {
                const Bytes& word = dictionary_[random_.below(dictionary_.size())];
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(position(b)), word.begin(), word.end());
            }
            break;
        case 8: {  // a piece repeated many times: deep nesting, long chains, long texts
            Bytes piece;
            if (!dictionary_.empty() && random_.below(2) == 0) {
                piece = dictionary_[random_.below(dictionary_.size())];
            } else if (!b.empty()) {
                const std::size_t at = random_.below(b.size());
                const std::size_t n = 1 + random_.below(std::min<std::size_t>(b.size() - at, 8));
                piece.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            if (piece.empty())
                break;
            const std::size_t times = 2 + random_.below(random_.below(2) == 0 ? 16 : 4000);
            Bytes repeated;
            for (std::size_t i = 0; i < times && repeated.size() < maxLength_; ++i)
                repeated.insert(repeated.end(), piece.begin(), piece.end());
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(position(b)), repeated.begin(), repeated.end());
            break;
        }
        }
    }

    const std::vector<Bytes>& seeds_;
    const std::vector<Bytes>& dictionary_;
    std::size_t maxLength_;
    Random random_;
};

[[noreturn]] void usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--runs N] [--seed S] [--max-len BYTES] [--dict FILE] CORPUS...\n", program);
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(argv[0]);
            return argv[++i];
        };
        if (a == "--runs")
            o.runs = std::stol(value());
        else if (a == "--seed")
            o.seed = std::stoull(value());
        else if (a == "--max-len")
            o.maxLength = std::stoul(value());
        else if (a == "--dict")
            o.dictionary = value();
        else if (a.rfind("--", 0) == 0)
            usage(argv[0]);
        else
            o.corpus.push_back(a);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    gTarget = std::filesystem::path(argv[0]).filename().string();
#ifdef FUZZ_HAVE_DEATH_CALLBACK
    __sanitizer_set_death_callback(saveCurrentInput);
#endif
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> files;
    for (const std::string& c : options.corpus) {
        const std::filesystem::path p(c);
        if (std::filesystem::is_directory(p)) {
            for (const auto& entry : std::filesystem::directory_iterator(p))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(p)) {
            files.push_back(p);
        } else {
            std::fprintf(stderr, "%s: no corpus at %s\n", gTarget.c_str(), c.c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Bytes> seeds;
    for (const auto& f : files) {
        Bytes b;
        if (!readFile(f, &b)) {
            std::fprintf(stderr, "%s: cannot read %s\n", gTarget.c_str(), f.string().c_str());
            return 2;
        }
        seeds.push_back(std::move(b));
    }
    const std::vector<Bytes> dictionary = options.dictionary.empty() ? std::vector<Bytes>() : readDictionary(options.dictionary);

    const auto start = std::chrono::steady_clock::now();
    long index = 0;
    for (const Bytes& s : seeds)
        run(s, index++);
    Mutator mutator(seeds, dictionary, options.maxLength, options.seed);
    for (long i = 0; i < options.runs; ++i) {
        const Bytes input = mutator.next();
        run(input, index++);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu seeds and %ld mutations (seed %llu) in %lld ms, no failure\n", gTarget.c_str(), seeds.size(), options.runs,
                static_cast<unsigned long long>(options.seed), static_cast<long long>(ms));
    return 0;
}
