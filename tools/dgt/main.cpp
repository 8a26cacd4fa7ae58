// dgt: makes a texture data file from an image, or describes one as the engine reads it.
#include "tools/dgt/dgt_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunDgtCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
