// Base library: the running program's record (its path, name and directory, and the command line split into arguments).

#include "base/dbtl/dapplication.h"

#include "base/dbtl/dpath.h"
#include "base/kov/kovmodule.h"
#include "base/text/convert.h"
#include "base/text/sjis.h"

#include <cstring>
#include <string>

namespace dbtl {

namespace {

// Set by DSetApplication and returned by DGetApplication; it stays null until something sets it.
DApplication* g_application = nullptr;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Copies the argument and its terminator into a counted block, so the list entry stays valid after
// the std::string is cleared for the next argument.
void AppendArgument(const std::string& argument, DList<char>& arguments)
{
    rcptr<char> copy;
    copy.Alloc(argument.size() + 1);
    std::memcpy(copy.Get(), argument.c_str(), argument.size() + 1);
    arguments.AddTail(copy);
}

} // namespace

void DApplication::Init(const char* commandLine)
{
    if (commandLine)
        _SplitCommandLine(commandLine, arguments_);
    // The module path comes back as UTF-8 and is converted to Shift-JIS before splitting, because
    // every name the record keeps is Shift-JIS.
    _SetModulePath(text::utf8ToSjis(kovModulePath()).c_str());
    makerName_.Assign("Quennavorthine");
}

void DApplication::_SetModulePath(const char* path)
{
    char directory[kPathSize];
    char name[kPathSize];
    char drive[kPathSize];
    // The application directory is the drive followed by the directory, so it keeps the drive
    // prefix.
    DPathSplitDrive(path, directory, name, drive);
    moduleName_.Assign(name);
    appDirectory_.Assign(drive);
    appDirectory_.Append(directory);
}

std::size_t DApplication::_SplitCommandLine(const char* commandLine, DList<char>& arguments)
{
    const char* p = commandLine;
    std::size_t count = 0;
    std::string argument;
    for (;;) {
        // Blanks between arguments are skipped, and reaching the terminator here ends the split,
        // so trailing blanks add no empty argument.
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            return count;
        argument.clear();
        bool quoted = false;
        while (*p != '\0' && (quoted || !IsBlank(*p))) {
            if (*p == '"') {
                // Example: the text a""b gives the single argument a"b, and "x y" gives x y with
                // the blank kept.
                if (p[1] == '"') {
                    argument += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
                continue;
            }
            argument += *p;
            // The trail byte is copied at once so that it is never tested as a blank or a quote; a
            // lead byte just before the terminator is kept on its own.
            if (text::isSjisLeadByte(*p) && p[1] != '\0')
                argument += *++p;
            ++p;
        }
        AppendArgument(argument, arguments);
        ++count;
    }
}

DApplication* DGetApplication()
{
    return g_application;
}

void DSetApplication(DApplication* application)
{
    g_application = application;
}

} // namespace dbtl
