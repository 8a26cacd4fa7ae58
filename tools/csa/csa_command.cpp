// csa tool: its command line: the renderer's shader sources read, built into a container and written whole.

#include "tools/csa/csa_command.h"

#include "tools/csa/csa_writer.h"
#include "tools/file_output.h"

namespace tools {

int RunCsaCommand(const std::vector<std::string>& arguments, std::ostream& err)
{
    if (arguments.size() != 2) {
        err << "usage: csa OUTPUT SOURCE_DIRECTORY\n";
        return 2;
    }
    RendererShaderSources sources;
    std::string container;
    std::string error;
    if (!ReadRendererShaderSources(arguments[1], sources, error) ||
        !BuildRendererShaderContainer(sources, container, error) ||
        !WriteFileAtomically(arguments[0], container, error)) {
        err << "csa: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace tools
