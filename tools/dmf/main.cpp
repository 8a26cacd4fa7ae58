// dmf: packs files into a "DMF " container, lists one or extracts its members.
#include "tools/dmf/dmf_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunDmfCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
