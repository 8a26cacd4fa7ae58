// snddec: decodes a sound file to a WAVE file and prints its kind, format and length.
#include "tools/snddec/snddec_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunSnddecCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
