#pragma once

// How a bound native is called: one dispatcher (the native closure's body)
// and one argument adapter per function signature, generated from the
// function's type. Included by script_object.h, after ScriptObject.
//
// Parameter kinds (script arguments take stack indexes 2, 3, ... in order):
//   SQInteger, SQFloat, bool, const SQChar* (string), ScriptHandle (a user
//   pointer, script_handle.h), T* (the data of an instance of the class
//   tagged for T, checked by its tag), ScriptObject (any value) - one script
//   argument each;
//   HSQUIRRELVM (the calling machine), NativeFrame (the raw call, for natives
//   that read their own arguments) - no script argument.
// Results: void (the script sees null), SQInteger, SQFloat, bool,
// const SQChar* or std::u16string (copied), ScriptHandle (a user pointer,
// also the null handle), ScriptObject. No address is ever handed to a script.

#include "game/script/script_handle.h"

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// The type tag of the script class whose instances carry a T as their data.
template <typename T>
inline constexpr char scriptClassTagOf = 0;

template <typename T>
const void* scriptClassTag()
{
    return &scriptClassTagOf<T>;
}

template <typename T>
struct ScriptArg;

template <>
struct ScriptArg<SQInteger> {
    static constexpr bool fromScript = true;
    static SQInteger fetch(const NativeFrame& frame, SQInteger index) { return scriptGetArgInteger(frame, index); }
};

template <>
struct ScriptArg<SQFloat> {
    static constexpr bool fromScript = true;
    static SQFloat fetch(const NativeFrame& frame, SQInteger index) { return scriptGetArgFloat(frame, index); }
};

template <>
struct ScriptArg<bool> {
    static constexpr bool fromScript = true;
    static bool fetch(const NativeFrame& frame, SQInteger index) { return scriptGetArgBool(frame, index); }
};

template <>
struct ScriptArg<const SQChar*> {
    static constexpr bool fromScript = true;
    static const SQChar* fetch(const NativeFrame& frame, SQInteger index) { return scriptGetArgString(frame, index); }
};

template <>
struct ScriptArg<ScriptObject> {
    static constexpr bool fromScript = true;
    static ScriptObject fetch(const NativeFrame& frame, SQInteger index) { return scriptGetArgObject(frame, index); }
};

template <>
struct ScriptArg<ScriptHandle> {
    static constexpr bool fromScript = true;
    static ScriptHandle fetch(const NativeFrame& frame, SQInteger index)
    {
        return ScriptHandle::fromUserPointer(scriptGetArgUserPointer(frame, index));
    }
};

template <typename T>
struct ScriptArg<T*> {
    static constexpr bool fromScript = true;
    static T* fetch(const NativeFrame& frame, SQInteger index)
    {
        return static_cast<T*>(scriptGetArgTaggedInstanceUp(frame, index, scriptClassTag<std::remove_const_t<T>>()));
    }
};

template <>
struct ScriptArg<HSQUIRRELVM> {
    static constexpr bool fromScript = false;
    static HSQUIRRELVM fetch(const NativeFrame& frame, SQInteger) { return frame.vm; }
};

template <>
struct ScriptArg<NativeFrame> {
    static constexpr bool fromScript = false;
    static NativeFrame fetch(const NativeFrame& frame, SQInteger) { return frame; }
};

template <typename T>
struct ScriptResult;

template <>
struct ScriptResult<SQInteger> {
    static void push(HSQUIRRELVM vm, SQInteger value) { sq_pushinteger(vm, value); }
};

template <>
struct ScriptResult<SQFloat> {
    static void push(HSQUIRRELVM vm, SQFloat value) { sq_pushfloat(vm, value); }
};

template <>
struct ScriptResult<bool> {
    static void push(HSQUIRRELVM vm, bool value) { sq_pushbool(vm, value ? SQTrue : SQFalse); }
};

template <>
struct ScriptResult<const SQChar*> {
    static void push(HSQUIRRELVM vm, const SQChar* value) { sq_pushstring(vm, value, -1); }
};

template <>
struct ScriptResult<std::u16string> {
    static void push(HSQUIRRELVM vm, const std::u16string& value)
    {
        sq_pushstring(vm, value.data(), static_cast<SQInteger>(value.size()));
    }
};

template <>
struct ScriptResult<ScriptObject> {
    static void push(HSQUIRRELVM vm, const ScriptObject& value) { scriptPushObject(vm, value); }
};

template <>
struct ScriptResult<ScriptHandle> {
    static void push(HSQUIRRELVM vm, ScriptHandle value) { sq_pushuserpointer(vm, value.toUserPointer()); }
};

template <typename P>
using ScriptArgOf = ScriptArg<std::remove_cvref_t<P>>;

// Stack index of each parameter (those that take no script argument get the
// index of the next one, unused).
template <typename... Params>
constexpr std::array<SQInteger, sizeof...(Params)> scriptArgIndexes()
{
    constexpr bool fromScript[] = {ScriptArgOf<Params>::fromScript..., false};
    std::array<SQInteger, sizeof...(Params)> indexes{};
    SQInteger next = 2;
    for (size_t i = 0; i < sizeof...(Params); ++i) {
        indexes[i] = next;
        if (fromScript[i])
            ++next;
    }
    return indexes;
}

// Fetches the arguments from the last to the first, so that when several are
// wrong the highest index is the one reported.
template <typename... Params, size_t... I>
std::tuple<std::remove_cvref_t<Params>...> scriptFetchArgs(const NativeFrame& frame, std::index_sequence<I...>)
{
    using Values = std::tuple<std::remove_cvref_t<Params>...>;
    constexpr size_t last = sizeof...(Params) - 1;
    [[maybe_unused]] constexpr auto indexes = scriptArgIndexes<Params...>();
    Values values{};
    ((std::get<last - I>(values) = ScriptArg<std::tuple_element_t<last - I, Values>>::fetch(frame, indexes[last - I])),
        ...);
    return values;
}

// Calls `call` with the fetched arguments and pushes its result; answers 1
// when a value was pushed, 0 when the script gets null.
template <typename R, typename Call, typename Values>
SQInteger scriptInvokeAndPush(const NativeFrame& frame, Call&& call, Values& values)
{
    if constexpr (std::is_void_v<R>) {
        std::apply(call, values);
        return 0;
    } else {
        ScriptResult<std::remove_cvref_t<R>>::push(frame.vm, std::apply(call, values));
        return 1;
    }
}

template <typename Function>
Function scriptBoundFunction(const NativeFrame& frame)
{
    Function function = nullptr;
    if (const void* data = scriptGetUserData(frame, frame.count))
        std::memcpy(&function, data, sizeof function);
    return function;
}

template <typename R, typename... Params>
SQInteger scriptCallNative(const NativeFrame& frame, R (*function)(Params...))
{
    auto values = scriptFetchArgs<Params...>(frame, std::index_sequence_for<Params...>{});
    return scriptInvokeAndPush<R>(frame, function, values);
}

template <typename T, typename R, typename... Params>
SQInteger scriptCallMethod(const NativeFrame& frame, R (*function)(T*, Params...))
{
    auto values = scriptFetchArgs<Params...>(frame, std::index_sequence_for<Params...>{});
    T* self = static_cast<T*>(scriptGetArgTaggedInstanceUp(frame, 1, scriptClassTag<T>()));
    auto call = [function, self](auto&... args) { return function(self, args...); };
    return scriptInvokeAndPush<R>(frame, call, values);
}

template <typename Function>
SQInteger scriptDispatch(HSQUIRRELVM vm)
{
    const NativeFrame frame = NativeFrame::of(vm);
    return scriptCallNative(frame, scriptBoundFunction<Function>(frame));
}

template <typename Function>
SQInteger scriptDispatchMethod(HSQUIRRELVM vm)
{
    const NativeFrame frame = NativeFrame::of(vm);
    return scriptCallMethod(frame, scriptBoundFunction<Function>(frame));
}

template <typename R, typename... Params>
ScriptObject& ScriptObject::bindNative(const SQChar* name, R (*function)(Params...))
{
    using Function = R (*)(Params...);
    return bindClosure(name, &scriptDispatch<Function>, &function, sizeof function);
}

template <typename T, typename R, typename... Params>
ScriptObject& ScriptObject::bindMethod(const SQChar* name, R (*function)(T*, Params...))
{
    using Function = R (*)(T*, Params...);
    return bindClosure(name, &scriptDispatchMethod<Function>, &function, sizeof function);
}
