// Reads the hit lists of definition tables built from arbitrary bytes: each
// key gets a value of any kind (arrays and tables of any values, nested),
// as a script could pass it.
#include "battle/script/ab_notify_lists.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovreport.h"
#include "base/lerr/lexcept_game.h"
#include "game/script/script_vm.h"
#include "game/script/script_vm_manager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Error-level reports throw, so the reader's errors reach the catch below instead of being
// ignored.
void throwOnFatal(int32_t level)
{
    if (level == KOV_REPORT_ERROR)
        throw LExceptGame{};
}

// Cursor over the input that never reads past its end: once exhausted, every read gives 0, so
// decoding always finishes, however short the input.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t next() { return empty() ? 0 : data_[at_++]; }
    // Four bytes, high first: 01 02 03 04 gives 0x01020304; an input cut after 01 02 gives
    // 0x01020000, since the missing bytes read 0.
    int32_t next32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | next();
        return static_cast<int32_t>(value);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Pushes one value decoded from the bytes.
void pushValue(HSQUIRRELVM vm, Bytes& bytes, int depth)
{
    // An exhausted input reads kind 0 here, so every value still to be decoded becomes null.
    switch (bytes.next() % 8) {
    case 0:
        sq_pushnull(vm);
        break;
    case 1:
        sq_pushinteger(vm, bytes.next32());
        break;
    case 2: {
        const int32_t bits = bytes.next32();
        float value;
        // The bits are reinterpreted as a float, so NaN and infinities reach the reader.
        std::memcpy(&value, &bits, sizeof value);
        sq_pushfloat(vm, value);
        break;
    }
    case 3: {
        const SQChar text[] = {static_cast<SQChar>(bytes.next()), static_cast<SQChar>(bytes.next())};
        // Both characters are always consumed, even when the length taken from the third byte (0,
        // 1 or 2) uses fewer.
        sq_pushstring(vm, text, bytes.next() % 3);
        break;
    }
    case 4:
        sq_pushbool(vm, bytes.next() & 1);
        break;
    case 5:
    case 6: {
        // The count byte is consumed even at depth 3, where the loop never runs and the array
        // stays empty; this caps the nesting at three levels below the top value.
        const uint8_t count = bytes.next() % 16;
        sq_newarray(vm, 0);
        for (uint8_t i = 0; i < count && depth < 3; ++i) {
            pushValue(vm, bytes, depth + 1);
            // Appends the value just pushed to the array below it and pops that value.
            sq_arrayappend(vm, -2);
        }
        break;
    }
    default: {
        const uint8_t count = bytes.next() % 8;
        sq_newtable(vm);
        for (uint8_t i = 0; i < count && depth < 3; ++i) {
            // Keys are integers 0 to 7, so a repeated key overwrites the earlier value through the
            // raw set.
            sq_pushinteger(vm, bytes.next() % 8);
            pushValue(vm, bytes, depth + 1);
            sq_rawset(vm, -3);
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The manager is made once and kept for the whole process; each input gets a fresh machine
    // from it.
    static ScriptVMManager* manager = [] {
        kovBaseInit();
        kovReportSetSink([](int32_t, const char16_t*) {});
        kovReportSetHook(throwOnFatal);
        return new ScriptVMManager;
    }();
    ScriptVM machine(*manager);
    HSQUIRRELVM vm = machine.vm();
    Bytes bytes(data, size);
    sq_newtable(vm);
    for (const SQChar* key : {u"notifyPlayers", u"eraseScoretips"}) {
        sq_pushstring(vm, key, -1);
        pushValue(vm, bytes, 0);
        sq_rawset(vm, -3);
    }
    // Reads the table from the stack top; the pop then returns the stack to its size before
    // sq_newtable.
    const ScriptObject table = ScriptObject::fromStackTop(vm);
    sq_poptop(vm);
    try {
        ab::HitLists lists;
        // The byte after both values picks the noDefault flag.
        ab::readNotifyLists(lists, table, bytes.next() & 1);
        for (const ab::PairList* list : {&lists.notify, &lists.erase}) {
            // A non-empty list must end with PAIR_LIST_END.
            if (!list->entries.empty() && list->entries.back().first != ab::PAIR_LIST_END)
                std::abort();
        }
        // Apart from the terminator, erase counts may never be negative.
        for (const ab::Pair& pair : lists.erase.entries)
            if (pair.first != ab::PAIR_LIST_END && pair.second < 0)
                std::abort();
    } catch (const LExceptGame&) {
    }
    return 0;
}
