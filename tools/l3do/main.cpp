#include "tools/l3do/l3do_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunL3doCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
