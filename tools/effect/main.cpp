// effect: writes effect definition and effect files from JSON, describes them, or plays an effect.
#include "tools/effect/effect_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunEffectCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
