/*
 * Fetchers that read one slot of a native call's stack through the Squirrel API. Each checks the
 * index against the frame and then the slot's type through the matching sq_get call. On either
 * failure it reports the index and returns a neutral value, and the dispatcher still goes on to
 * call the native with that value.
 */
#include "game/script/script_frame.h"

#include "game/script/script_object.h"
#include "game/script/script_report.h"

void* scriptGetUserData(const NativeFrame& frame, SQInteger index)
{
    SQUserPointer data = nullptr;
    // Unlike the argument fetchers, this one accepts the last slot (index == count), where the
    // bound function's bytes live. scriptBoundFunction passes exactly frame.count.
    if (index < 1 || index > frame.count || SQ_FAILED(sq_getuserdata(frame.vm, index, &data, nullptr))) {
        scriptReportError(u"[%ls] Script Error: get user data from stack(%d)", index);
        return nullptr;
    }
    return data;
}

SQInteger scriptGetArgInteger(const NativeFrame& frame, SQInteger index)
{
    SQInteger value = 0;
    // hasArgument leaves out the last slot. With two script arguments count is 4, so indexes 1 to
    // 3 pass and 4 is refused.
    if (!frame.hasArgument(index) || SQ_FAILED(sq_getinteger(frame.vm, index, &value))) {
        scriptReportError(u"[%ls] Script Error: get integer from stack(%d)", index);
        return 0;
    }
    return value;
}

SQFloat scriptGetArgFloat(const NativeFrame& frame, SQInteger index)
{
    SQFloat value = 0.0f;
    if (!frame.hasArgument(index) || SQ_FAILED(sq_getfloat(frame.vm, index, &value))) {
        scriptReportError(u"[%ls] Script Error: get float from stack(%d)", index);
        return 0.0f;
    }
    return value;
}

bool scriptGetArgBool(const NativeFrame& frame, SQInteger index)
{
    SQBool value = SQFalse;
    if (!frame.hasArgument(index) || SQ_FAILED(sq_getbool(frame.vm, index, &value))) {
        scriptReportError(u"[%ls] Script Error: get bool from stack(%d)", index);
        return false;
    }
    // Any SQBool other than SQFalse counts as true.
    return value != SQFalse;
}

const SQChar* scriptGetArgString(const NativeFrame& frame, SQInteger index)
{
    const SQChar* value = nullptr;
    if (!frame.hasArgument(index) || SQ_FAILED(sq_getstring(frame.vm, index, &value))) {
        scriptReportError(u"[%ls] Script Error: get string from stack(%d)", index);
        return nullptr;
    }
    return value;
}

void* scriptGetArgUserPointer(const NativeFrame& frame, SQInteger index)
{
    SQUserPointer value = nullptr;
    if (!frame.hasArgument(index) || SQ_FAILED(sq_getuserpointer(frame.vm, index, &value))) {
        // User pointers are reported through their own function rather than the shared text.
        scriptReportUserPointerError(index);
        return nullptr;
    }
    return value;
}

ScriptObject scriptGetArgObject(const NativeFrame& frame, SQInteger index)
{
    if (!frame.hasArgument(index)) {
        scriptReportError(u"[%ls] Script Error: get stack object(%d)", index);
        return ScriptObject();
    }
    return ScriptObject::fromStack(frame, index);
}

SQObjectType scriptGetArgType(const NativeFrame& frame, SQInteger index)
{
    if (!frame.hasArgument(index)) {
        scriptReportError(u"[%ls] Script Error: get stack type(%d)", index);
        // Because OT_NULL is also the answer for a missing slot, only the report tells a missing
        // argument apart from a null one.
        return OT_NULL;
    }
    return sq_gettype(frame.vm, index);
}

void* scriptGetArgInstanceUp(const NativeFrame& frame, SQInteger index)
{
    // With a null tag, sq_getinstanceup accepts an instance of any class.
    return scriptGetArgTaggedInstanceUp(frame, index, nullptr);
}

void* scriptGetArgTaggedInstanceUp(const NativeFrame& frame, SQInteger index, const void* typetag)
{
    SQUserPointer value = nullptr;
    // The const_cast is needed because sq_getinstanceup takes the tag as a non-const pointer.
    if (!frame.hasArgument(index)
        || SQ_FAILED(sq_getinstanceup(frame.vm, index, &value, const_cast<void*>(typetag)))) {
        scriptReportError(u"[%ls] Script Error: get instance up from stack(%d)", index);
        return nullptr;
    }
    return value;
}
