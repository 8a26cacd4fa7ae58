// modelgen: writes generated models (a humanoid, a stage, props) with their textures.
#include "tools/modelgen/modelgen_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunModelgenCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
