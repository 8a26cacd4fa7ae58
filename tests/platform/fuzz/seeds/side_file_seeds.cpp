// Seeds of the image_side_file fuzz target, written into the directory
// given: side files of every option ("alpha", "noalpha", "cellCount" in each
// number base, every blend name), with a byte order mark, comments, full-width
// equals signs and quotes, every line end, and a line that is no "@prop".
#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char* const kSeeds[] = {
    "@prop alpha\r\n",
    "\xEF\xBB\xBF; comment\r\n\r\n  @PROP noalpha cellCount=\"0x10 010\" blend=AddAlpha\r\n",
    "@prop cellCount=4 blend=rmul\n@prop blend=glow cellCount=\"3 2\"\n",
    "@prop blend\xEF\xBC\x9D\xE2\x80\x9Dmul\xE2\x80\x9D cellCount=\\3\n@prop shiny\n",
    "sprite x=1\n",
    "@prop cellCount=\"4294967295 -1\" noalpha alpha\r@prop blend=none\n\r",
    "@prop blend=test\n@prop blend=alpha\n@prop blend=add cellCount=\"8 +2\"\n",
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: side_file_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    int n = 0;
    for (const char* seed : kSeeds) {
        std::ofstream out(directory + "/seed" + std::to_string(n++) + ".ait", std::ios::binary);
        out << seed;
        if (!out) {
            std::fprintf(stderr, "side_file_seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
