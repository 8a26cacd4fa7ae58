#pragma once

#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dstring.h"

#include <cstddef>

namespace dbtl {

// What the base library knows about the running program: the executable's
// name and directory and the command-line arguments, all Shift-JIS text.
// The program entry (dmain.h) makes the one object and publishes it while
// the game runs. The window classes, the wheel message and the COM start-up
// of the original platform have no counterpart here.
class DApplication : public DObject {
public:
    DApplication() = default;
    DApplication(const DApplication&) = delete;
    DApplication& operator=(const DApplication&) = delete;
    ~DApplication() override = default;

    // Splits the command line (null: none) into the arguments and takes the
    // module name and directory from the executable's path; names stay empty
    // when that path cannot be read.
    void Init(const char* commandLine);

    // Module name and application directory from an executable's path: the
    // file name without directory and extension, and the drive and
    // directory with '/' separators and a trailing '/'.
    void _SetModulePath(const char* path);

    // Appends the arguments of a command line to the list and returns how
    // many. Blanks and tabs separate arguments; a double quote opens a
    // stretch in which they do not, up to the next single double quote; two
    // double quotes in a row give one double-quote character, inside a
    // stretch or outside; a double-byte character is never split, so its
    // trail byte is never taken for a blank or a quote.
    static std::size_t _SplitCommandLine(const char* commandLine, DList<char>& arguments);

    const DString& GetModuleName() const { return moduleName_; }
    const DString& GetAppDirectory() const { return appDirectory_; }
    const DString& GetMakerName() const { return makerName_; }
    DList<char>& GetArguments() { return arguments_; }

private:
    DString moduleName_;
    DString appDirectory_;
    DString makerName_;
    DList<char> arguments_;
};

// The application object while the game runs, null before and after.
DApplication* DGetApplication();
void DSetApplication(DApplication* application);

} // namespace dbtl
