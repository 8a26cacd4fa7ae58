#pragma once

#include "squirrel/squirrel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a script holds for an object of the game (an image, a rect, a font, a
// geometry ...): never the object's address, which would not fit a script
// integer and would still be dereferenced after the object is gone, but a
// handle. A handle names the kind of object, a slot of the table that keeps
// the objects of that kind, and the slot's generation, which changes each
// time the slot is emptied. A handle of another kind, a stale one or a made-up
// one is refused by the table before the native sees any object.
//
// Scripts see a handle as a user pointer whose value holds these three
// numbers; the null handle is the user pointer with value null. A native
// takes or returns one by naming ScriptHandle in its signature (see
// script_dispatch.h); raw pointers cross the binding layer only as the data
// of tagged class instances.

// One value per kind of object that natives hand to scripts; 0 is no kind.
enum class ScriptHandleKind : uint16_t {
    none = 0,
    spriteImage,
    spriteFont,
    spriteRenderer,
    spriteRect,
    geometry,
    animation,
    attack,
    bulletType,
    bulletMotion,
};

class ScriptHandle {
public:
    // The largest slot index and generation a handle can carry.
    static constexpr uint32_t maxIndex = (1u << 24) - 1;
    static constexpr uint32_t maxGeneration = (1u << 24) - 1;

    constexpr ScriptHandle() = default;
    ScriptHandle(ScriptHandleKind kind, uint32_t index, uint32_t generation);

    static ScriptHandle fromUserPointer(SQUserPointer value);
    SQUserPointer toUserPointer() const;

    bool isNull() const { return bits_ == 0; }
    ScriptHandleKind kind() const { return static_cast<ScriptHandleKind>(bits_ >> 48); }
    uint32_t index() const { return static_cast<uint32_t>(bits_ & maxIndex); }
    uint32_t generation() const { return static_cast<uint32_t>((bits_ >> 24) & maxGeneration); }

    friend bool operator==(ScriptHandle, ScriptHandle) = default;

private:
    uint64_t bits_ = 0;
};

// The slots behind a ScriptHandleTable, without the object type.
class ScriptHandleSlots {
public:
    explicit ScriptHandleSlots(ScriptHandleKind kind) : kind_(kind) {}

    // A handle to a new slot holding `object`; the null handle, after a
    // level-0 report, when every slot a handle can name is taken.
    ScriptHandle add(void* object);
    // The object of a live handle of this kind; otherwise a level-0 report
    // ("index out of range" with the handle's slot index) and null.
    void* find(ScriptHandle handle) const;
    // Empties a live handle's slot and answers its object; null otherwise,
    // without a report.
    void* remove(ScriptHandle handle);

private:
    struct Slot {
        void* object = nullptr;
        uint32_t generation = 1;
    };
    bool isLive(ScriptHandle handle) const;

    ScriptHandleKind kind_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
};

// The objects of one kind that scripts hold handles to. The table does not
// own them: whoever owns an object adds it when a script is to see it and
// removes it before the object goes.
template <typename T>
class ScriptHandleTable {
public:
    explicit ScriptHandleTable(ScriptHandleKind kind) : slots_(kind) {}

    ScriptHandle add(T& object) { return slots_.add(&object); }
    T* find(ScriptHandle handle) const { return static_cast<T*>(slots_.find(handle)); }
    T* remove(ScriptHandle handle) { return static_cast<T*>(slots_.remove(handle)); }

private:
    ScriptHandleSlots slots_;
};

// What a script holds for a definition it made for the whole battle (an
// attack, a bullet type or motion): the natives that make these answer a
// script integer, and the definitions are never removed one by one, so the
// handle is an integer without a generation. It carries the kind in bits 24
// to 30, the owning player in bits 20 to 23 and the definition's place in its
// table, counted from 1, below them; 0 is no definition. A handle of another
// kind or another player, or past its table, is refused.
class ScriptDefinitionHandle {
public:
    // How many definitions a table may hold.
    static constexpr size_t maxCount = (1u << 20) - 1;
    static constexpr uint32_t maxOwner = 15;

    // The handle of the definition at `index` of its owner's table; after a
    // level-0 report ("index out of range" with the index), 0 when the index
    // is past maxCount.
    static SQInteger make(ScriptHandleKind kind, uint32_t owner, size_t index);
    // The place in a table of `count` definitions that a handle of this kind
    // and owner names; otherwise a level-0 report ("index out of range" with
    // the handle as the script passed it) and -1.
    static int64_t find(SQInteger handle, ScriptHandleKind kind, uint32_t owner, size_t count);
};

// For natives that take a plain index that scripts count themselves (a
// player, a view, a parameter, a scoretip kind, a controller input): whether
// 0 <= index < count; otherwise a level-0 report with the one text every such
// native shares. Attacks, bullet types and motions are named by
// ScriptDefinitionHandle instead.
bool scriptIndexInRange(SQInteger index, size_t count);
