#include "base/dbtl/dmain.h"

#include "base/dbtl/dapplication.h"
#include "base/dbtl/ddebug.h"
#include "base/dbtl/dmath.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"
#include "base/text/sjis.h"

#include <string>

namespace dbtl {

namespace {

// Quotes one argument so that DApplication::_SplitCommandLine gives it back
// unchanged: leading double quotes as pairs, the rest inside one quoted
// stretch with its double quotes doubled.
void AppendQuoted(const std::string& argument, std::string& commandLine)
{
    std::size_t i = 0;
    for (; i < argument.size() && argument[i] == '"'; ++i)
        commandLine += "\"\"";
    if (i == argument.size())
        return;
    commandLine += '"';
    for (; i < argument.size(); ++i) {
        commandLine += argument[i];
        if (argument[i] == '"')
            commandLine += '"';
        else if (text::isSjisLeadByte(argument[i]) && i + 1 < argument.size())
            commandLine += argument[++i];
    }
    commandLine += '"';
}

std::string CommandLineOf(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = text::utf8ToSjis(argv[i]);
        if (argument.empty())
            continue;
        if (!commandLine.empty())
            commandLine += ' ';
        AppendQuoted(argument, commandLine);
    }
    return commandLine;
}

// Publishes the application object for a scope; the game's main routine
// never sees a pointer to an object that is gone.
class Published {
public:
    explicit Published(DApplication& application) { DSetApplication(&application); }
    ~Published() { DSetApplication(nullptr); }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
};

} // namespace

int DProgramMain(int argc, char** argv, const DProgram& program)
{
    DMathInitSinTable();
    if (program.loadImagePlugins)
        program.loadImagePlugins();
    int exitCode;
    {
        DApplication application;
        application.Init(CommandLineOf(argc, argv).c_str());
        Published published(application);
        lfmSetAppDirectory(application.GetAppDirectory().Text());
        exitCode = program.appMain();
    }
    DDebug::Global().Close();
    if (program.unloadImagePlugins)
        program.unloadImagePlugins();
    return exitCode;
}

} // namespace dbtl
