// oggwrite: encodes sound files as the links of an Ogg Vorbis file.
#include "tools/ogg/oggwrite_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunOggwriteCommand(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
