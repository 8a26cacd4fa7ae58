// demoimage: writes the pictures of the built-in demo.
#include "tools/demoimage/demoimage_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return demoimage::runCommand(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
