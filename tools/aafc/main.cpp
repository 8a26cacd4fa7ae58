// aafc: packs a directory into an "AAFC" resource archive, lists an
// archive, or extracts one.
#include "tools/aafc/aafc.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovutf8.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: aafc pack <directory> <archive.dat>\n"
                 "       aafc list <archive.dat>\n"
                 "       aafc extract <archive.dat> <directory>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Every command needs at least two arguments, so fewer than three argv entries is bad usage;
    // each command's exact count is checked again below.
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    // Reached only once the argument count passes, so a usage error exits without initialising the
    // framework.
    kovBaseInit();
    try {
        if (command == "pack" && argc == 4) {
            aafc::write(argv[3], aafc::collect(argv[2]));
        } else if (command == "list" && argc == 3) {
            for (const KOVRA_ARCHIVE_ENTRY& entry : aafc::list(argv[2]))
                std::cout << entry.size << '\t' << kovUtf16ToUtf8(entry.name) << '\n';
        } else if (command == "extract" && argc == 4) {
            aafc::extract(argv[2], argv[3], [](const std::string& text) { std::cerr << "aafc: " << text << '\n'; });
        } else {
            return usage();
        }
    } catch (const std::exception& error) {
        // Failures of collect, write, list and extract arrive as exceptions and give exit code 1,
        // while usage errors give 2.
        std::cerr << "aafc: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
