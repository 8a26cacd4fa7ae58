#pragma once

#include "game/script/script_vm.h"
#include "game/script/script_vm_manager.h"

#include "base/kov/kovreport.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovutf8.h"
#include "base/lerr/lexcept_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scripttest {

struct Report {
    int32_t level;
    std::u16string text;
};

// Records every report; a level-0 report throws LExceptGame, as the game's
// report hook does.
class ReportCapture {
public:
    ReportCapture()
    {
        reports().clear();
        kovReportSetSink(&record);
        kovReportSetHook(&fatalThrows);
    }
    ~ReportCapture()
    {
        kovReportSetSink(nullptr);
        kovReportSetHook(nullptr);
    }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    static std::vector<Report>& reports()
    {
        static std::vector<Report> all;
        return all;
    }

    static std::vector<std::u16string> texts(int32_t level)
    {
        std::vector<std::u16string> out;
        for (const Report& report : reports())
            if (report.level == level)
                out.push_back(report.text);
        return out;
    }

    // The text of the last level-0 report, or "" when there was none.
    static std::u16string lastError()
    {
        const std::vector<std::u16string> errors = texts(KOV_REPORT_ERROR);
        return errors.empty() ? std::u16string() : errors.back();
    }

private:
    static void record(int32_t level, const char16_t* text) { reports().push_back({level, text}); }
    static void fatalThrows(int32_t level)
    {
        if (level == KOV_REPORT_ERROR)
            throw LExceptGame();
    }
};

// The directory of the compiled test scripts, as the machines intern it
// (lower case, with a trailing '/').
inline std::u16string compiledDirectory()
{
    std::u16string directory = kovUtf8ToUtf16(FACEOFF_TEST_SCRIPT_DIR) + u"/";
    kovStrToLower(directory.data());
    return directory;
}

// A compiled test script's path without its extension.
inline std::u16string compiledPath(const std::string& name)
{
    return kovUtf8ToUtf16(FACEOFF_TEST_SCRIPT_DIR "/" + name);
}

// Pushes a C++ value as a script argument.
inline void pushArgument(HSQUIRRELVM vm, SQInteger value) { sq_pushinteger(vm, value); }
inline void pushArgument(HSQUIRRELVM vm, SQFloat value) { sq_pushfloat(vm, value); }
inline void pushArgument(HSQUIRRELVM vm, double value) { sq_pushfloat(vm, static_cast<SQFloat>(value)); }
inline void pushArgument(HSQUIRRELVM vm, bool value) { sq_pushbool(vm, value ? SQTrue : SQFalse); }
inline void pushArgument(HSQUIRRELVM vm, const char16_t* value) { sq_pushstring(vm, value, -1); }
inline void pushArgument(HSQUIRRELVM vm, std::nullptr_t) { sq_pushnull(vm); }
inline void pushArgument(HSQUIRRELVM vm, const ScriptObject& value) { scriptPushObject(vm, value); }

// A manager with one machine, and the reports of the test.
class ScriptFixture : public ::testing::Test {
protected:
    // Loads a compiled script of tests/game/scripts and runs its body.
    void runScript(const std::string& name)
    {
        machine->load(compiledPath(name).c_str(), nullptr, nullptr, false);
        ASSERT_NE(machine->context().directory, nullptr) << name << " is not compiled";
    }

    // Calls a function of the root table with arguments, from the host.
    template <typename... Args>
    ScriptObject call(const char16_t* name, const Args&... args)
    {
        const ScriptObject function = machine->getRootTable().get(name);
        ScriptCall prepared = machine->prepareCall(function);
        (pushArgument(machine->vm(), args), ...);
        prepared.countArguments(sizeof...(Args));
        return prepared.invoke();
    }

    ReportCapture capture;
    ScriptVMManager manager;
    ScriptVM* machine = new ScriptVM(manager);
};

inline SQInteger integerOf(const ScriptObject& value)
{
    EXPECT_EQ(value.type(), OT_INTEGER);
    return value.handle()._unVal.nInteger;
}

inline SQFloat floatOf(const ScriptObject& value)
{
    EXPECT_EQ(value.type(), OT_FLOAT);
    return value.handle()._unVal.fFloat;
}

inline std::u16string stringOf(const ScriptObject& value)
{
    EXPECT_EQ(value.type(), OT_STRING);
    HSQUIRRELVM vm = value.vm();
    const SQInteger top = sq_gettop(vm);
    scriptPushObject(vm, value);
    const SQChar* text = u"";
    sq_getstring(vm, -1, &text);
    std::u16string out = text;
    sq_settop(vm, top);
    return out;
}

} // namespace scripttest
