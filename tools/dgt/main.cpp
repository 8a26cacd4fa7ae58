#include "tools/dgt/dgt_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunDgtCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
