// prp: writes a sound-effect group file, or lists one as the sound-effect manager reads it.
#include "tools/prp/prp_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunPrpCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
