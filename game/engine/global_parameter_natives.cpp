#include "game/engine/global_parameter_natives.h"

#include "game/engine/engine_natives.h"
#include "game/script/script_report.h"
#include "game/system/system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The parameter an index names, or null (reported) when it is outside.
template <typename T>
T* parameter(std::vector<T>& values, SQInteger index)
{
    if (index < 0 || static_cast<size_t>(index) >= values.size()) {
        scriptReportIndexOutOfRange(index);
        return nullptr;
    }
    return &values[static_cast<size_t>(index)];
}

// More parameters than a game keeps in its parameter file: a count above
// this is a script's mistake, and every entry is written out at exit.
constexpr SQInteger kMaxParameterCount = 4096;

// The characters of every string parameter together: 2 MiB in the file, far
// beyond the names a game keeps there. The count cap alone let 4,096 strings
// of 16 K characters make a 134 MB file that every later start reads and
// writes again.
constexpr uint64_t kMaxParameterCharacters = uint64_t{1} << 20;

// Whether the strings, the one at `index` taking `length` characters, stay
// within kMaxParameterCharacters; when not, the total they would reach is
// reported.
bool stringsFit(const std::vector<std::u16string>& strings, size_t index, size_t length)
{
    uint64_t total = length;
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i != index)
            total += strings[i].size();
    }
    if (total <= kMaxParameterCharacters)
        return true;
    scriptReportIndexOutOfRange(static_cast<int64_t>(total));
    return false;
}

// The count a script asks for (a negative one is 0); above the cap, reported
// and nothing.
std::optional<uint32_t> countOf(SQInteger n)
{
    if (n > kMaxParameterCount) {
        scriptReportIndexOutOfRange(n);
        return std::nullopt;
    }
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

SQInteger globalGetIntegerParameterCount(HSQUIRRELVM vm)
{
    return static_cast<SQInteger>(systemOfScript(vm).integerParameters().size());
}

void globalSetIntegerParameterCount(HSQUIRRELVM vm, SQInteger n)
{
    if (const std::optional<uint32_t> count = countOf(n))
        systemOfScript(vm).resizeIntegerParameters(*count);
}

SQInteger globalGetIntegerParameterValue(HSQUIRRELVM vm, SQInteger index)
{
    const int32_t* value = parameter(systemOfScript(vm).integerParameters(), index);
    return value ? *value : 0;
}

void globalSetIntegerParameterValue(HSQUIRRELVM vm, SQInteger index, SQInteger value)
{
    if (int32_t* slot = parameter(systemOfScript(vm).integerParameters(), index))
        *slot = value;
}

void globalSetIntegerParameterFlag(HSQUIRRELVM vm, SQInteger index, SQInteger bits)
{
    if (int32_t* slot = parameter(systemOfScript(vm).integerParameters(), index))
        *slot |= bits;
}

void globalUnsetIntegerParameterFlag(HSQUIRRELVM vm, SQInteger index, SQInteger bits)
{
    if (int32_t* slot = parameter(systemOfScript(vm).integerParameters(), index))
        *slot &= ~bits;
}

void globalSetStringParameterCount(HSQUIRRELVM vm, SQInteger n)
{
    if (const std::optional<uint32_t> count = countOf(n))
        systemOfScript(vm).resizeStringParameters(*count);
}

std::u16string globalGetStringParameterValue(HSQUIRRELVM vm, SQInteger index)
{
    const std::u16string* value = parameter(systemOfScript(vm).stringParameters(), index);
    return value ? *value : std::u16string();
}

void globalSetStringParameterValue(HSQUIRRELVM vm, SQInteger index, const SQChar* text)
{
    std::vector<std::u16string>& strings = systemOfScript(vm).stringParameters();
    if (std::u16string* slot = parameter(strings, index)) {
        std::u16string value = text ? text : u"";
        if (stringsFit(strings, static_cast<size_t>(index), value.size()))
            *slot = std::move(value);
    }
}

} // namespace

void bindGlobalParameterNatives(ScriptObject& table)
{
    table.bindNative(u"globalGetIntegerParameterCount", &globalGetIntegerParameterCount)
        .bindNative(u"globalSetIntegerParameterCount", &globalSetIntegerParameterCount)
        .bindNative(u"globalGetIntegerParameterValue", &globalGetIntegerParameterValue)
        .bindNative(u"globalSetIntegerParameterValue", &globalSetIntegerParameterValue)
        .bindNative(u"globalSetIntegerParameterFlag", &globalSetIntegerParameterFlag)
        .bindNative(u"globalUnsetIntegerParameterFlag", &globalUnsetIntegerParameterFlag)
        .bindNative(u"globalSetStringParameterCount", &globalSetStringParameterCount)
        .bindNative(u"globalGetStringParameterValue", &globalGetStringParameterValue)
        .bindNative(u"globalSetStringParameterValue", &globalSetStringParameterValue);
}
