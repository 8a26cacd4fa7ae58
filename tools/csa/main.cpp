// csa: builds the renderer's shader container from a directory of GLSL sources.
#include "tools/csa/csa_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunCsaCommand(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
