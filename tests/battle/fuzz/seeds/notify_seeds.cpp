// Seeds of the notify_lists fuzz target, written into the directory given:
// definition tables whose "notifyPlayers" and "eraseScoretips" hold arrays of
// integer pairs (odd lengths, negative and extreme counts among them), null,
// and values of the other kinds, in the byte coding the target decodes.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// The kind of a value is its first byte modulo 8; the target reads an array
// for 5 and 6 and a table for 7.
enum Kind : uint8_t { kNull = 0, kInteger = 1, kFloat = 2, kString = 3, kBool = 4, kArray = 5, kTable = 7 };

std::string Null()
{
    return std::string(1, static_cast<char>(kNull));
}

// Integers and floats are four bytes, high byte first.
std::string Integer(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    return std::string{static_cast<char>(kInteger), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
        static_cast<char>(bits >> 8), static_cast<char>(bits)};
}

std::string Float()
{
    return std::string{static_cast<char>(kFloat), '\x3F', '\xC0', '\x00', '\x00'};
}

std::string Text()
{
    return std::string{static_cast<char>(kString), 'h', 'i', '\x02'};
}

std::string Bool(bool value)
{
    return std::string{static_cast<char>(kBool), static_cast<char>(value)};
}

// At most 15 items; the target reads items three arrays deep at most.
std::string Array(std::initializer_list<std::string> items)
{
    std::string bytes{static_cast<char>(kArray), static_cast<char>(items.size())};
    for (const std::string& item : items)
        bytes += item;
    return bytes;
}

std::string Pairs(std::initializer_list<int32_t> values)
{
    std::string bytes{static_cast<char>(kArray), static_cast<char>(values.size())};
    for (const int32_t value : values)
        bytes += Integer(value);
    return bytes;
}

// A table of integer keys 0 to 7.
std::string Table(std::initializer_list<std::pair<uint8_t, std::string>> entries)
{
    std::string bytes{static_cast<char>(kTable), static_cast<char>(entries.size())};
    for (const auto& [key, value] : entries)
        bytes += static_cast<char>(key) + value;
    return bytes;
}

// The notify list's value, the erase list's, then whether a missing list
// stays absent.
std::string Definition(const std::string& notify, const std::string& erase, bool noDefault)
{
    return notify + erase + static_cast<char>(noDefault);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: notify_seeds DIRECTORY\n");
        return 2;
    }
    const std::vector<std::string> seeds = {
        Definition(Pairs({0, 1, 1, 2, 3, 4}), Pairs({0, 1, 2, 3}), false),
        Definition(Null(), Pairs({5, -3, 6, 0, 7}), true),
        Definition(Pairs({INT32_MIN, INT32_MAX}), Null(), false),
        Definition(Array({Integer(1), Float(), Text(), Bool(true), Array({Integer(2)}), Null()}),
            Array({Bool(false), Integer(9)}), true),
        Definition(Table({{0, Integer(1)}, {1, Integer(2)}}), Integer(4), false),
        Definition(Array({}), Pairs({1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}), true),
    };
    const std::string directory = argv[1];
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(directory + "/seed" + std::to_string(i), std::ios::binary);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        if (!out) {
            std::fprintf(stderr, "notify_seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
