// Seeds of the pack layer's fuzz targets, written into the directory given:
//   pack_seeds codec DIR   field sequences as the pack field writer lays them
//                          out, each field after the byte that picks it
//   pack_seeds text DIR    side-file text: tokens, quotes, escapes, key and
//                          value pairs, Shift-JIS characters and line ends
#include "tools/pack/pack_field_writer.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The fuzz target picks the field to read by the picking byte modulo 5.
enum Field : std::uint8_t { kU32 = 0, kF32 = 1, kString = 2, kRef = 3, kData = 4 };

bool Put(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::string> CodecSeeds()
{
    std::vector<std::string> seeds;
    tools::PackFieldWriter every;
    every.U8(kU32);
    every.U32(0x12345678);
    every.U8(kF32);
    every.F32(-1.5f);
    every.U8(kString);
    every.String("[name] \x83\x65\x83\x4C\x83\x58\x83\x67");
    every.U8(kRef);
    every.Ref(0x1010, 0x1000, 4);
    every.U8(kData);
    every.U8(5);
    every.Data("bytes");
    seeds.push_back(every.Bytes());

    tools::PackFieldWriter references;
    for (std::uint32_t i = 0; i < 4; ++i) {
        references.U8(kRef);
        references.Ref(i == 0 ? 0 : 0x2000 + 8 * i, 0x2000, i * 3);
    }
    seeds.push_back(references.Bytes());

    tools::PackFieldWriter strings;
    for (const char* text : {"", "a", "text with spaces", "\x82\xA0\x82\xA2\x82\xA4"}) {
        strings.U8(kString);
        strings.String(text);
    }
    seeds.push_back(strings.Bytes());
    return seeds;
}

std::vector<std::string> TextSeeds()
{
    return {
        "key = value\r\nname = \"a quoted value\"\r\n",
        "token \x81\x40 next\ttab\r\n\r\n\x83\x5C\x95\x5C\x83\x7C\n",
        "say = \"\\\"hi\\\" \\\\ back\"\rline2 = 2\n\rline3\n",
        "[section]\r\nalpha = 1 beta = 2 gamma = \"three four\"\r\nend\\",
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_seeds codec|text DIRECTORY\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::vector<std::string> seeds = kind == "codec" ? CodecSeeds() : kind == "text" ? TextSeeds()
                                                                                          : std::vector<std::string>{};
    if (seeds.empty()) {
        std::fprintf(stderr, "pack_seeds: unknown kind %s\n", argv[1]);
        return 2;
    }
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = std::string(argv[2]) + "/" + kind + std::to_string(i);
        if (!Put(path, seeds[i])) {
            std::fprintf(stderr, "pack_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
