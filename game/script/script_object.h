#pragma once

#include "game/script/script_frame.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A held reference to one script value: the machine it belongs to, its type
// word and its value word. Holding a reference-counted value keeps it alive
// (a reference in the machine's reference table) until the object is
// destroyed or reassigned, so every ScriptObject of a machine must be gone
// before the machine closes.
class ScriptObject {
public:
    // A detached null: no machine.
    ScriptObject();
    // The null value of a machine.
    explicit ScriptObject(HSQUIRRELVM vm);
    ScriptObject(const ScriptObject& other);
    ScriptObject(ScriptObject&& other) noexcept;
    ScriptObject& operator=(const ScriptObject& other);
    ScriptObject& operator=(ScriptObject&& other) noexcept;
    ~ScriptObject();

    // The value on top of the stack; the stack is unchanged.
    static ScriptObject fromStackTop(HSQUIRRELVM vm);
    // The value at a stack index of a native call (no checks: see
    // scriptGetArgObject).
    static ScriptObject fromStack(const NativeFrame& frame, SQInteger index);
    static ScriptObject rootTable(HSQUIRRELVM vm);
    static ScriptObject newTable(HSQUIRRELVM vm);

    HSQUIRRELVM vm() const { return vm_; }
    SQObjectType type() const { return object_._type; }
    const HSQOBJECT& handle() const { return object_; }
    bool isNull() const { return object_._type == OT_NULL; }

    // Pushes the slot's value (sq_get: delegates and metamethods apply) and
    // answers true; answers false and leaves the stack as it was when the
    // slot is missing.
    bool push(const SQChar* name) const;
    // The slot's value; a detached null when the slot is missing.
    ScriptObject get(const SQChar* name) const;
    // get, with a missing or null slot reported.
    ScriptObject getChecked(const SQChar* name) const;
    // The slot exists and is not null.
    bool has(const SQChar* name) const;
    // Integer slot unchanged, float slot truncated toward zero; any other
    // value or a missing slot gives 0 without a report.
    SQInteger getInteger(const SQChar* name) const;
    // Float slot unchanged, integer slot converted; otherwise 0.0.
    SQFloat getFloat(const SQChar* name) const;
    // A bool slot's value; false for any other value or a missing slot.
    bool getBool(const SQChar* name) const;
    // A string slot's characters; "" for any other value or a missing slot.
    std::u16string getString(const SQChar* name) const;

    // Readers by index (array elements, or table slots with integer keys).
    // Each leaves the stack as it was, except pushAt when it succeeds.
    // The entry count of a table, the length of a string, the size of an
    // array, the byte size of a userdata; a value without a size is
    // reported.
    SQInteger getSize() const;
    // Pushes element `index` and answers true; false with the stack as it
    // was when there is none.
    bool pushAt(SQInteger index) const;
    // The element; a detached null when there is none.
    ScriptObject getAt(SQInteger index) const;
    // getAt, with a missing or null element reported.
    ScriptObject getAtChecked(SQInteger index) const;
    // As getInteger, getFloat and getString, for an element.
    SQInteger getIntegerAt(SQInteger index) const;
    SQFloat getFloatAt(SQInteger index) const;
    std::u16string getStringAt(SQInteger index) const;

    // Creates or overwrites the slot (raw set); a failure is reported.
    void setInteger(const SQChar* name, SQInteger value) const;
    void setFloat(const SQChar* name, SQFloat value) const;
    // A missing slot or one that is not a user pointer is reported.
    void* getUserPointer(const SQChar* name) const;
    // The user pointer of a held class instance; with a type tag, only of an
    // instance of the tagged class or of a class derived from it. Anything
    // else is reported.
    void* getInstanceUp(const void* typetag = nullptr) const;

    // The held value becomes the number.
    void assignInteger(SQInteger value);
    void assignFloat(SQFloat value);

    // A colour component from a script float: 0 at or below 0 and for NaN,
    // 255 at or above 1, else x * 255 + 0.5 truncated.
    static uint8_t colorToByte(SQFloat value);

    // Registers `function` under `name` in the held table (or class) as a
    // native closure, replacing what the slot held; returns *this so that
    // registrations chain. The function's parameters say what the script
    // passes (see script_dispatch.h); a parameter HSQUIRRELVM receives the
    // calling machine and takes no script argument.
    template <typename R, typename... Params>
    ScriptObject& bindNative(const SQChar* name, R (*function)(Params...));
    // The same for a method: `this` must be an instance of the class tagged
    // for T (scriptClassTag<T>), whose instance data the function receives.
    template <typename T, typename R, typename... Params>
    ScriptObject& bindMethod(const SQChar* name, R (*function)(T*, Params...));

private:
    // Holds a copy of the handle, adding a reference.
    ScriptObject(HSQUIRRELVM vm, const HSQOBJECT& object);
    void hold();
    void drop();
    void assignTop();
    // The held value as a number (0 unless it is one) or as a text ("").
    SQInteger asInteger() const;
    SQFloat asFloat() const;
    std::u16string asString() const;
    // Creates or overwrites the slot with the value `pushValue` pushes.
    template <typename PushValue>
    void setSlot(const SQChar* name, PushValue pushValue) const;
    ScriptObject& bindClosure(const SQChar* name, SQFUNCTION dispatcher, const void* function, size_t size);

    HSQUIRRELVM vm_ = nullptr;
    HSQOBJECT object_;
};

// Pushes a held value (a detached null pushes null) on a machine's stack.
void scriptPushObject(HSQUIRRELVM vm, const ScriptObject& object);

#include "game/script/script_dispatch.h"
