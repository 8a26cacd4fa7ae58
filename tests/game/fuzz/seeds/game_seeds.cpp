// Seeds of the game's fuzz targets, written into the directory given:
//   game_seeds command_line DIR  command lines (UTF-16, low byte first) with
//                                and without the lounge's arguments
//   game_seeds lounge DIR        records by the lounge writer: stop, host,
//                                join with short, Shift-JIS and overlong
//                                addresses
//   game_seeds net DIR           what a well-behaved host or joining side
//                                sends in one whole engine, after the byte
//                                that picks the side under test
//   game_seeds parameters DIR    parameter files saved by the System
//   game_seeds glyphs DIR        canvases (font, width, height, column) with
//                                ASCII, kana, kanji and characters no font has
#include "game/net/lounge_record.h"
#include "game/net/net_wire.h"
#include "game/system/system.h"
#include "tests/game/fuzz/net_match.h"
#include "tools/lounge/lounge_writer.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovutf8.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

bool Put(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// UTF-16 text, low byte first, as the command line and glyph targets read it.
std::string Utf16(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::vector<std::string> CommandLineSeeds()
{
    std::vector<std::string> seeds;
    for (const char16_t* line : {u"--lounge 3 0 a", u"--lounge 0x1F4 012", u"  \"--lounge\"  +7\t-1 ",
             u"--lounge=5 6", u"--lounge 0 9", u"--window"})
        seeds.push_back(Utf16(line));
    return seeds;
}

std::vector<std::string> LoungeSeeds()
{
    return {lounge::record(LOUNGE_HOST), lounge::record(LOUNGE_JOIN, "127.0.0.1"),
        lounge::record(LOUNGE_STOP), lounge::record(LOUNGE_JOIN, "\x83\x65\x83\x4C host.example"),
        lounge::record(LOUNGE_JOIN, std::string(120, 'a')),
        lounge::record(LOUNGE_JOIN, std::string(256, 'h'))};
}

std::string Word(uint32_t value)
{
    std::string bytes(NET_WORD_SIZE, '\0');
    netPutWord(reinterpret_cast<uint8_t*>(bytes.data()), value);
    return bytes;
}

std::string Packet(uint8_t type, uint32_t value)
{
    std::string bytes(NET_PACKET_SIZE, '\0');
    netPutPacket(reinterpret_cast<uint8_t*>(bytes.data()), NetPacket{type, value});
    return bytes;
}

// What the host sends to the joining side under test (picked by an odd
// first byte), with its delay of one frame.
std::string HostStream(uint32_t seed)
{
    std::string bytes = "\x01" + Word(seed) + Word(NET_HELLO_REPLY) + Word(NET_START_REPLY);
    for (uint32_t f = 2; f <= NET_MATCH_FRAMES + 1; ++f)
        bytes += Packet(NET_INPUT_FROM_SERVER, f * 0x0101);
    return bytes + Packet(NET_STOP_FROM_SERVER, 0) + Word(NET_END);
}

// What the joining side sends to the host under test (an even first byte).
std::string ClientStream()
{
    std::string bytes = std::string(1, '\0') + Word(NET_HELLO) + Word(NET_START);
    for (uint32_t f = 2; f <= NET_MATCH_FRAMES + 1; ++f)
        bytes += Packet(NET_INPUT_FROM_CLIENT, f * 0x0303);
    return bytes + Packet(NET_STOP_FROM_CLIENT, 0) + Word(NET_END_REPLY);
}

std::vector<std::string> NetSeeds()
{
    return {HostStream(0x5EED), HostStream(0xFFFFFFFF), ClientStream()};
}

std::vector<std::string> ParameterSeeds(const std::string& directory)
{
    const std::string path = directory + "/parameters.tmp";
    const std::u16string name = kovUtf8ToUtf16(path);
    std::vector<std::string> seeds;
    const auto save = [&](System& system) {
        system.saveParameters(name.c_str());
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    System empty;
    save(empty);
    System filled;
    filled.resizeIntegerParameters(5);
    filled.integerParameters() = {0, 1, -1, 0x7FFFFFFF, 12345};
    filled.resizeStringParameters(4);
    filled.stringParameters() = {u"", u"name", u"\u30D7\u30EC\u30A4\u30E4\u30FC", std::u16string(40, u'x')};
    save(filled);
    System integersOnly;
    integersOnly.resizeIntegerParameters(64);
    for (uint32_t i = 0; i < 64; ++i)
        integersOnly.integerParameters()[i] = static_cast<int32_t>(i * 977);
    save(integersOnly);
    std::remove(path.c_str());
    return seeds;
}

// The glyph target's canvas: the font (0 and 1 the small one in 32 and 16
// bits, 2 and 3 the large one), width, height and column, then characters.
std::string Glyphs(uint8_t font, uint8_t width, uint8_t height, uint8_t column, std::u16string_view text)
{
    return std::string{static_cast<char>(font), static_cast<char>(width), static_cast<char>(height),
               static_cast<char>(column)}
        + Utf16(text);
}

std::vector<std::string> GlyphSeeds()
{
    return {Glyphs(0, 32, 16, 4, u"Ab\u3042"), Glyphs(1, 47, 47, 0, u"\u6F22\u5B57 g"),
        Glyphs(2, 40, 30, 20, u"W\u30A2\uFF21"), Glyphs(3, 24, 24, 0, u"\u3042\u3044\u3046"),
        Glyphs(2, 5, 3, 4, u"MQ\uE000\uFFFF"), Glyphs(0, 1, 47, 1, u"|\0\u3000"sv)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: game_seeds command_line|lounge|net|parameters|glyphs DIRECTORY\n");
        return 2;
    }
    kovBaseInit();
    const std::string kind = argv[1];
    const std::string directory = argv[2];
    std::vector<std::string> seeds;
    try {
        if (kind == "command_line")
            seeds = CommandLineSeeds();
        else if (kind == "lounge")
            seeds = LoungeSeeds();
        else if (kind == "net")
            seeds = NetSeeds();
        else if (kind == "parameters")
            seeds = ParameterSeeds(directory);
        else if (kind == "glyphs")
            seeds = GlyphSeeds();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "game_seeds: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "game_seeds: the %s seeds could not be made\n", argv[1]);
        return 1;
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "game_seeds: unknown kind %s\n", argv[1]);
        return 2;
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (!Put(directory + "/" + kind + std::to_string(i), seeds[i])) {
            std::fprintf(stderr, "game_seeds: cannot write into %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
