/*
 * Natives through which a player's script defines bullet types and motions, fires bullets and
 * reads the bullet report. Each reads a script table into a define or request struct and hands it
 * to the battle's BulletManager, with the calling actor as the owning player. Vectors from scripts
 * are converted to units by vec3ToFixed. bindBulletFunctions binds the definers and firers, and
 * bindBulletReportFunction binds the report reader on its own.
 */
#include "battle/script/ab_bullet_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet_manager.h"
#include "battle/bullet/ab_bullet_math.h"
#include "battle/core/ab_battle.h"
#include "battle/script/ab_notify_lists.h"

#include "game/script/script_report.h"
#include "game/script/script_vec3.h"
#include "game/script/script_vm.h"

#include <cmath>

namespace ab {

namespace {

// Bind rotations with a smaller angle (degrees) are the identity.
constexpr float SMALLEST_BIND_ANGLE = 0.0001f;

BulletManager& bulletsOf(HSQUIRRELVM vm)
{
    return *battleOf(vm).bullets();
}

LVec3 vectorOf(const ScriptObject& value)
{
    const Vec3* vector = scriptGetVec3(value);
    // A value that is not a Vec3 gives the zero vector.
    return vector ? LVec3{vector->x, vector->y, vector->z} : LVec3{};
}

// A Vec3 slot or element in units; 0 when it is missing or null.
Vec3i unitsOr0(const ScriptObject& value)
{
    return value.isNull() ? Vec3i{} : vec3ToFixed(vectorOf(value));
}

std::vector<std::u16string> stringsOf(const ScriptObject& event, const SQChar* single, const SQChar* many)
{
    std::vector<std::u16string> texts;
    // When both keys are present, the single string wins and the array is ignored.
    if (event.has(single)) {
        texts.push_back(event.getString(single));
    } else if (event.has(many)) {
        const ScriptObject array = event.get(many);
        const SQInteger size = array.getSize();
        for (SQInteger j = 0; j < size; ++j)
            texts.push_back(array.getStringAt(j));
    }
    return texts;
}

std::vector<BulletMotionBind> bindsOf(const ScriptObject& event)
{
    std::vector<BulletMotionBind> binds;
    if (!event.has(u"binds"))
        return binds;
    const ScriptObject array = event.get(u"binds");
    // The array is flat, five elements per bind: id, offset, axis, angle in degrees, second
    // offset. A size of 12 gives 2 binds, and the last 2 elements are ignored.
    const SQInteger count = array.getSize() / 5;
    for (SQInteger j = 0; j < count; ++j) {
        const SQInteger b = 5 * j;
        BulletMotionBind& bind = binds.emplace_back();
        bind.id = array.getIntegerAt(b);
        bind.offset = unitsOr0(array.getAt(b + 1));
        const ScriptObject axis = array.getAt(b + 2);
        const float angle = array.getFloatAt(b + 3);
        // With a null axis or an angle below the smallest bind angle, the bind keeps its default
        // rotation.
        if (!axis.isNull() && !(std::fabs(angle) < SMALLEST_BIND_ANGLE))
            bind.rotation = axisRotation(vectorOf(axis), angle * DEGREES_TO_RADIANS);
        bind.offset2 = unitsOr0(array.getAt(b + 4));
    }
    return binds;
}

BulletMotionEvent eventOf(const ScriptObject& table)
{
    BulletMotionEvent event;
    const SQInteger frame = table.getInteger(u"frame");
    // A negative frame is clamped to 0.
    event.frame = frame < 0 ? 0 : frame;
    event.move = table.getString(u"move");
    event.lockon = table.getString(u"lockon");
    event.rots = stringsOf(table, u"rot", u"rots");
    event.drots = stringsOf(table, u"drot", u"drots");
    event.rotYTop = table.getBool(u"rotYTop");
    event.genRand = table.getString(u"genRand");
    event.genSet = table.getString(u"genSet");
    event.genPat = table.getString(u"genPat");
    event.genColl = table.getString(u"genColl");
    event.binds = bindsOf(table);
    return event;
}

// The parsing below builds its temporaries as values: an error report that
// throws frees them on the way out.

SQInteger bulletDefineType(HSQUIRRELVM vm, ScriptObject table)
{
    const Player& player = scriptActor<Player>(vm);
    BulletTypeDefine define;
    // The type is owned by the calling player and resolved against that player's directory.
    define.ownerIndex = player.index;
    define.ownerDirectory = player.directory;
    define.geometryName = table.getString(u"geometryName");
    readNotifyLists(define.lists, table, false);
    define.victimLevel = table.getInteger(u"victimLevel");
    define.victimCost = table.getInteger(u"victimCost");
    define.erosionLevel = table.getInteger(u"erosionLevel");
    define.erosionCost = table.getInteger(u"erosionCost");
    define.count = table.getInteger(u"count");
    return bulletsOf(vm).defineType(define);
}

SQInteger bulletDefineMotion(HSQUIRRELVM vm, ScriptObject table)
{
    BulletMotionDefine define;
    define.type = table.getInteger(u"type");
    define.flags = table.getInteger(u"flags");
    define.timeout = table.getInteger(u"timeout");
    // Without a list of its own the motion keeps its type's.
    readNotifyLists(define.lists, table, true);
    if (table.has(u"events")) {
        const ScriptObject events = table.get(u"events");
        const SQInteger count = events.getSize();
        for (SQInteger k = 0; k < count; ++k)
            define.events.push_back(eventOf(events.getAtChecked(k)));
    }
    // The motion is registered under the calling player, and its handle is what the script later
    // passes to bulletCanAdd and bulletAdd.
    return bulletsOf(vm).defineMotion(scriptActor<Player>(vm).index, define);
}

bool bulletCanAdd(HSQUIRRELVM vm, SQInteger handle)
{
    const BulletMotion* motion = bulletsOf(vm).findMotion(scriptActor<Player>(vm).index, handle);
    // An unknown handle answers false.
    return motion && BulletManager::canFire(*motion);
}

bool bulletAdd(HSQUIRRELVM vm, SQInteger handle, ScriptObject table)
{
    BulletManager& bullets = bulletsOf(vm);
    BulletMotion* motion = bullets.findMotion(scriptActor<Player>(vm).index, handle);
    if (!motion)
        return false;
    FireRequest request;
    request.motion = motion;
    request.position = unitsOr0(table.get(u"pos"));
    // A rotation is set only when both rotAxis and rotAngle are given.
    if (table.has(u"rotAxis") && table.has(u"rotAngle"))
        request.rotation =
            axisRotation(vectorOf(table.get(u"rotAxis")), table.getFloat(u"rotAngle") * DEGREES_TO_RADIANS);
    request.target = NO_PLAYER;
    if (table.has(u"target")) {
        const SQInteger target = table.getInteger(u"target");
        // Only player 0 or 1, and only when present, becomes the target; anything else leaves
        // NO_PLAYER.
        if ((target == 0 || target == 1) && battleOf(vm).player(static_cast<size_t>(target)))
            request.target = target;
    }
    request.targetOffset = unitsOr0(table.get(u"targetOffset"));
    // Without playerTrack set, the request fires relative.
    request.flags = table.getBool(u"playerTrack") ? FIRE_TRACK : FIRE_RELATIVE;
    // Without lockonBias the bias is 1.
    request.lockonBias = table.has(u"lockonBias") ? table.getFloat(u"lockonBias") : 1.0f;
    return bullets.request(request);
}

void appendOrReport(HSQUIRRELVM vm, SQInteger index)
{
    // Appends the value on top of the stack to the array just below it. On failure the element's
    // index is reported.
    if (SQ_FAILED(sq_arrayappend(vm, -2)))
        scriptReportError(u"[%ls] Script Error: can't set value(%d)", static_cast<int32_t>(index));
}

ScriptObject bulletGetReport(HSQUIRRELVM vm, SQInteger playerIndex)
{
    ScriptObject table = ScriptObject::newTable(vm);
    // An out-of-range player gets an empty table, without a count.
    if (!scriptIndexInRange(playerIndex, Battle::PLAYER_COUNT))
        return table;
    BulletManager* bullets = battleOf(vm).bullets();
    const BulletReport empty;
    // Without a bullet manager the default report is read.
    const BulletReport& report = bullets ? bullets->report(static_cast<size_t>(playerIndex)) : empty;
    table.setInteger(u"count", static_cast<SQInteger>(report.count));
    // The stack now holds the table, the key "data" and a new array. Each entry appends four
    // values in the order position, forward, speed, distance, so data holds 4 × count elements.
    scriptPushObject(vm, table);
    sq_pushstring(vm, u"data", -1);
    sq_newarray(vm, 0);
    SQInteger index = 0;
    for (size_t k = 0; k < report.count; ++k) {
        const BulletReportEntry& entry = report.entries[k];
        scriptPushObject(vm, scriptNewVec3(vm, entry.position.x, entry.position.y, entry.position.z));
        appendOrReport(vm, index++);
        scriptPushObject(vm, scriptNewVec3(vm, entry.forward.x, entry.forward.y, entry.forward.z));
        appendOrReport(vm, index++);
        sq_pushfloat(vm, entry.speed);
        appendOrReport(vm, index++);
        sq_pushfloat(vm, entry.distance);
        appendOrReport(vm, index++);
    }
    // sq_newslot pops the key and the array into the table. The pop that follows removes the table
    // pushed above, so the stack ends as it began.
    const bool stored = SQ_SUCCEEDED(sq_newslot(vm, -3, SQFalse));
    sq_poptop(vm);
    if (!stored)
        scriptReportError(u"[%ls] Script Error: can't set value(%ls)", u"data");
    return table;
}

} // namespace

void bindBulletFunctions(ScriptVM& machine)
{
    machine.getRootTable()
        .bindNative(u"bulletDefineType", bulletDefineType)
        .bindNative(u"bulletDefineMotion", bulletDefineMotion)
        .bindNative(u"bulletCanAdd", bulletCanAdd)
        .bindNative(u"bulletAdd", bulletAdd);
}

void bindBulletReportFunction(ScriptVM& machine)
{
    // Bound on its own, apart from the definers and firers above.
    machine.getRootTable().bindNative(u"bulletGetReport", bulletGetReport);
}

} // namespace ab
