// ver: writes the game's version file.
#include "tools/ver/ver_writer.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    // Takes exactly the output path and the number; a number that parseNumber refuses, decimal or
    // 0x-hex above 32 bits, exits with 1 rather than the 2 of bad usage.
    if (argc != 3) {
        std::cerr << "usage: ver <output file> <version number>\n";
        return 2;
    }
    const std::optional<uint32_t> version = ver::parseNumber(argv[2]);
    if (!version) {
        std::cerr << "ver: not a 32-bit version number: " << argv[2] << '\n';
        return 1;
    }
    std::string error;
    if (!ver::write(argv[1], *version, error)) {
        std::cerr << "ver: " << error << '\n';
        return 1;
    }
    return 0;
}
