#include "game/script/script_hooks.h"

#include "game/script/script_report.h"

#include "base/kov/kovformat.h"

#include <array>
#include <cstdarg>
#include <string>
#include <vector>

namespace {

// Units of the prefixed format before formatting; the formatted text gets
// the report's capacity.
constexpr size_t PRINT_FORMAT_CAPACITY = 1023;

// Levels whose local variables the runtime error dump lists.
constexpr SQInteger LOCAL_VAR_LEVELS = 10;

bool isFlag(char16_t c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

enum class Width { Normal, Long, LongLong, Size };

// Takes the arguments of a printf-style format off a va_list, each with its
// real type, so that the framework formatter can print them. Scripts only
// ever print with "%s" and one string; other formats are decoded the same
// way. An unknown conversion ends the decoding.
std::vector<KovFormatArg> collectArgs(const SQChar* format, va_list args)
{
    std::vector<KovFormatArg> out;
    for (const SQChar* p = format; *p; ++p) {
        if (*p != u'%')
            continue;
        ++p;
        if (*p == u'%')
            continue;
        while (isFlag(*p))
            ++p;
        if (*p == u'*') {
            out.emplace_back(va_arg(args, int));
            ++p;
        }
        while (isDigit(*p))
            ++p;
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                out.emplace_back(va_arg(args, int));
                ++p;
            }
            while (isDigit(*p))
                ++p;
        }
        Width width = Width::Normal;
        for (;; ++p) {
            if (*p == u'h' || *p == u'L' || *p == u'w') {
                continue;
            } else if (*p == u'l') {
                width = width == Width::Long ? Width::LongLong : Width::Long;
            } else if (*p == u'q' || *p == u'j' || (p[0] == u'I' && p[1] == u'6' && p[2] == u'4')) {
                width = Width::LongLong;
                if (*p == u'I')
                    p += 2;
            } else if (*p == u'z' || *p == u't' || *p == u'I') {
                width = Width::Size;
                if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
                    width = Width::Normal;
                    p += 2;
                }
            } else {
                break;
            }
        }
        switch (*p) {
        case u'd':
        case u'i':
            if (width == Width::LongLong)
                out.emplace_back(va_arg(args, long long));
            else if (width != Width::Normal)
                out.emplace_back(va_arg(args, long));
            else
                out.emplace_back(va_arg(args, int));
            break;
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            if (width == Width::LongLong)
                out.emplace_back(va_arg(args, unsigned long long));
            else if (width != Width::Normal)
                out.emplace_back(va_arg(args, unsigned long));
            else
                out.emplace_back(va_arg(args, unsigned int));
            break;
        case u'c':
        case u'C':
            out.emplace_back(static_cast<char16_t>(va_arg(args, int)));
            break;
        case u's':
            out.emplace_back(va_arg(args, const SQChar*));
            break;
        case u'S':
            out.emplace_back(va_arg(args, const char*));
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            out.emplace_back(va_arg(args, double));
            break;
        case u'p':
        case u'n':
            out.emplace_back(va_arg(args, const void*));
            break;
        default:
            return out;
        }
    }
    return out;
}

// "[<machine>] " and the format with each "%s" written "%ls" (the formatter
// takes a plain "%s" for Shift-JIS text), cut to the format capacity.
std::u16string prefixedFormat(const SQChar* format)
{
    std::u16string out = u"[";
    out += SCRIPT_VM_NAME;
    out += u"] ";
    for (const SQChar* p = format; *p; ++p) {
        out += *p;
        if (*p == u'%' && p[1] == u'%') {
            out += *++p;
        } else if (*p == u'%' && p[1] == u's') {
            out += u"ls";
            ++p;
        }
    }
    if (out.size() > PRINT_FORMAT_CAPACITY)
        out.resize(PRINT_FORMAT_CAPACITY);
    return out;
}

void reportLine(const char16_t* text)
{
    kovReportText(KOV_REPORT_DEBUG, text);
}

// One line of the local-variable dump for the value on top of the stack.
void reportLocal(HSQUIRRELVM vm, const SQChar* name)
{
    auto line = [name](const char16_t* format, const auto&... args) { kovReport(KOV_REPORT_DEBUG, format, name, args...); };
    switch (sq_gettype(vm, -1)) {
    case OT_NULL:
        line(u"[%ls] NULL");
        break;
    case OT_INTEGER: {
        SQInteger value = 0;
        sq_getinteger(vm, -1, &value);
        line(u"[%ls] %d", value);
        break;
    }
    case OT_FLOAT: {
        SQFloat value = 0.0f;
        sq_getfloat(vm, -1, &value);
        line(u"[%ls] %.14g", value);
        break;
    }
    case OT_BOOL: {
        SQBool value = SQFalse;
        sq_getbool(vm, -1, &value);
        line(u"[%ls] \"%ls\"", value ? u"true" : u"false");
        break;
    }
    case OT_STRING: {
        const SQChar* value = u"";
        sq_getstring(vm, -1, &value);
        line(u"[%ls] \"%ls\"", value);
        break;
    }
    case OT_USERPOINTER:
        line(u"[%ls] USERPOINTER");
        break;
    case OT_TABLE:
        line(u"[%ls] TABLE");
        break;
    case OT_ARRAY:
        line(u"[%ls] ARRAY");
        break;
    case OT_CLOSURE:
        line(u"[%ls] CLOSURE");
        break;
    case OT_NATIVECLOSURE:
        line(u"[%ls] NATIVECLOSURE");
        break;
    case OT_GENERATOR:
        line(u"[%ls] GENERATOR");
        break;
    case OT_USERDATA:
        line(u"[%ls] USERDATA");
        break;
    case OT_THREAD:
        line(u"[%ls] THREAD");
        break;
    case OT_CLASS:
        line(u"[%ls] CLASS");
        break;
    case OT_INSTANCE:
        line(u"[%ls] INSTANCE");
        break;
    case OT_WEAKREF:
        line(u"[%ls] WEAKREF");
        break;
    default:
        line(u"[%ls] UNKNOWN");
        break;
    }
}

} // namespace

void scriptPrint(HSQUIRRELVM, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::vector<KovFormatArg> values = collectArgs(format, args);
    va_end(args);
    std::array<char16_t, KOV_REPORT_CAPACITY> text;
    kovStrFormatV(text.data(), text.size(), prefixedFormat(format).c_str(), values);
    kovReportText(KOV_REPORT_DEBUG, text.data());
}

void scriptCompileErrorHandler(HSQUIRRELVM, const SQChar* description, const SQChar* source, SQInteger line,
    SQInteger column)
{
    scriptReportDebug(u"[%ls] Script Compile Error[%ls:%d:%d] %ls", source, line, column, description);
}

SQInteger scriptRuntimeErrorHandler(HSQUIRRELVM vm)
{
    if (sq_gettop(vm) >= 2) {
        const SQChar* text = nullptr;
        if (sq_gettype(vm, 2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, 2, &text)))
            scriptReportDebug(u"[%ls] Script Runtime Error: %ls", text);
        else
            scriptReportDebug(u"[%ls] Script Runtime Error: unknown");
    }
    reportLine(u"[CALLSTACK]");
    SQStackInfos info;
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level) {
        kovReport(KOV_REPORT_DEBUG, u"*FUNCTION [%ls()] %ls line [%d]\n", info.funcname ? info.funcname : u"unknown",
            info.source ? info.source : u"unknown", info.line);
    }
    reportLine(u"");
    reportLine(u"[LOCAL VAR]");
    for (SQInteger level = 0; level < LOCAL_VAR_LEVELS; ++level) {
        SQUnsignedInteger seq = 0;
        while (const SQChar* name = sq_getlocal(vm, static_cast<SQUnsignedInteger>(level), seq++)) {
            reportLocal(vm, name);
            sq_poptop(vm);
        }
    }
    return 0;
}
