// wavgen: writes a WAVE file of a sound or a tune made from its description alone.
#include "tools/wave/wavgen_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunWavgenCommand(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
