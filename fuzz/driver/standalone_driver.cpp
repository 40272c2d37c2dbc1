// Runs a fuzz target without libFuzzer: every file of the seed folders given
// on the command line, then a fixed number of deterministic random and
// mutated inputs. A crash or sanitizer report fails the test.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

static void run(std::string const& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
}

int main(int argc, char** argv)
{
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path folder = argv[i];
        // A path that is not a folder is skipped silently; if no seeds are found, every round
        // below builds a random input instead.
        if (!std::filesystem::is_directory(folder))
            continue;
        for (auto const& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (auto const& seed : seeds)
        run(seed);

    // The standard fixes this generator's sequence, and plain remainders avoid the
    // library-dependent distributions, so equal seed lists give equal inputs.
    std::mt19937 random(12345);
    std::string const alphabet = "*~ABCDEFGYZabcyz@-:\\/.0123456789 \r\n\t\"\x01\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        // Even rounds mutate a copy of a seed and odd rounds build from nothing, so 3000 rounds
        // give 1500 of each.
        if (!seeds.empty() && round % 2 == 0) {
            input = seeds[random() % seeds.size()];
            int edits = 1 + static_cast<int>(random() % 8);
            // Erasing or cutting can empty the input; stopping then keeps the remainder by
            // input.size() from dividing by zero.
            for (int e = 0; e < edits && !input.empty(); ++e) {
                std::size_t at = random() % input.size();
                switch (random() % 4) {
                case 0:
                    input[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    // erase stops at the end of the string: with 10 bytes, at 8 and a count of 16,
                    // only 2 go.
                    input.erase(at, 1 + random() % 16);
                    break;
                case 2:
                    input.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                default:
                    // Cuts the tail off; at 0 nothing is left.
                    input.resize(at);
                    break;
                }
            }
        } else {
            // Lengths run from 0 to 399, so the empty input is tried as well.
            std::size_t length = random() % 400;
            for (std::size_t i = 0; i < length; ++i)
                input += alphabet[random() % alphabet.size()];
        }
        run(input);
    }
    std::puts("fuzz driver: done");
    return 0;
}
