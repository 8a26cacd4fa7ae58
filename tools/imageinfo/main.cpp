// imageinfo: prints what the framework's image module reads of a PNG and its "ait" side file.
#include "tools/imageinfo/imageinfo_command.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunImageinfoCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
