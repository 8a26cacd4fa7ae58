// l3do: builds an "L3DO" model file from JSON, describes one, or prints its poses frame by frame.
#include "tools/l3do/l3do_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunL3doCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
