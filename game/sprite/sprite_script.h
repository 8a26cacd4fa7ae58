#pragma once

#include "game/script/script_object.h"
#include "game/script/script_report.h"
#include "game/sprite/sprite_objects.h"

#include <cstdint>

class ScriptVM;

// Sprite objects cross the script boundary as their checked handles in user
// pointers. A native parameter of a sprite type takes the handle's object;
// an argument that is not a user pointer, or whose handle names no live
// object of that kind (destroyed, of another kind, null), is the binding
// layer's user-pointer error with its stack index. Include this header
// before binding natives with sprite parameters or results.

template <SpriteKind Kind, typename T>
struct SpriteScriptArg {
    static constexpr bool fromScript = true;
    static T* fetch(const NativeFrame& frame, SQInteger index)
    {
        SQUserPointer value = nullptr;
        T* object = nullptr;
        if (frame.hasArgument(index) && SQ_SUCCEEDED(sq_getuserpointer(frame.vm, index, &value)))
            object = static_cast<T*>(spriteHandleFind(Kind, reinterpret_cast<uintptr_t>(value)));
        if (!object)
            scriptReportUserPointerError(index);
        return object;
    }
};

template <typename T>
struct SpriteScriptResult {
    static void push(HSQUIRRELVM vm, T* object)
    {
        sq_pushuserpointer(vm, reinterpret_cast<SQUserPointer>(static_cast<uintptr_t>(object ? object->handle : 0)));
    }
};

template <>
struct ScriptArg<SpriteImage*> : SpriteScriptArg<SpriteKind::Image, SpriteImage> {};
template <>
struct ScriptArg<SpriteFont*> : SpriteScriptArg<SpriteKind::Font, SpriteFont> {};
template <>
struct ScriptArg<SpriteRenderer*> : SpriteScriptArg<SpriteKind::Renderer, SpriteRenderer> {};
template <>
struct ScriptArg<SpriteRect*> : SpriteScriptArg<SpriteKind::Rect, SpriteRect> {};

template <>
struct ScriptResult<SpriteImage*> : SpriteScriptResult<SpriteImage> {};
template <>
struct ScriptResult<SpriteFont*> : SpriteScriptResult<SpriteFont> {};
template <>
struct ScriptResult<SpriteRenderer*> : SpriteScriptResult<SpriteRenderer> {};
template <>
struct ScriptResult<SpriteRect*> : SpriteScriptResult<SpriteRect> {};

// Registers the sprite natives that every engine with sprites shares into
// the machine's root table.
void bindSpriteFunctions(ScriptVM& machine);
