// Reading effect files: roots, parts and events, their angles and turns converted for the interpreter.
#include "base/dbtl/dtext.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "base/pack/lfm_codec.h"
#include "model/anim/l3d_jump_plan.h"
#include "model/effect/l3d_effect_files.h"
#include "model/load/l3d_load_fields.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Count of 32-bit parameter slots stored after each event's frame and type, indexed by event type.
// _LoadDataPart reads exactly this many slots per event, so the table decides how the rest of the
// file lines up.
const std::uint8_t l3dEffectEventParamCount[EFFECT_EVENT_TYPE_COUNT] = {
    0, 2, 1, 3, 5, 5, 4, 0, 4, 4, 9, 8, 0, 3, 3, 7, 6, 0, 3, 3,
    7, 6, 0, 4, 4, 9, 8, 0, 2, 8, 6, 6, 8, 5, 4, 4, 3, 2, 2, 2,
};

namespace {

// Fewest bytes of a root (its flags, the root part's flags and event count,
// the part count), of a part and of an event.
constexpr std::uint32_t kMinimumRootBytes = 16;
constexpr std::uint32_t kMinimumPartBytes = 8;
constexpr std::uint32_t kMinimumEventBytes = 8;

// The single-precision value of pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;

// An axis whose absolute components sum below this counts as having no direction. For example,
// (0.0000005, 0, 0) keeps the identity rotation.
constexpr float kAxisThreshold = 0.000001f;

// Slots hold raw bits, so the float is read, scaled and written back through bit_cast. For
// example, 90 degrees becomes about 1.5707964.
void ToRadians(L3D_EFFECT_EVENT& event, std::uint32_t slot)
{
    event.slots[slot] = std::bit_cast<std::uint32_t>(event.F(slot) * kDegreesToRadians);
}

// TURN and SPIN hold the rotation of their axis and angle; an axis too
// short to have a direction gives no rotation.
void ToQuaternion(L3D_EFFECT_EVENT& event)
{
    LVec3 axis{event.F(0), event.F(1), event.F(2)};
    LQuat q{0, 0, 0, 1};
    if (std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z) >= kAxisThreshold) {
        // For example, axis (0, 0, 2) and angle 180 normalize to (0, 0, 1) and give a quaternion
        // near (0, 0, 1, 0).
        l3dVec3Normalize(axis, axis);
        l3dQuatRotationAxis(q, axis, event.F(3) * kDegreesToRadians);
    }
    event.slots[0] = std::bit_cast<std::uint32_t>(q.x);
    event.slots[1] = std::bit_cast<std::uint32_t>(q.y);
    event.slots[2] = std::bit_cast<std::uint32_t>(q.z);
    event.slots[3] = std::bit_cast<std::uint32_t>(q.w);
}

// Runs once per event at load, so the interpreter reads radians and quaternions directly. Event
// types not listed keep their slots as read.
void ConvertAngles(L3D_EFFECT_EVENT& event)
{
    switch (event.type) {
    case EFFECT_EVENT_TURN:
    case EFFECT_EVENT_SPIN:
        ToQuaternion(event);
        break;
    case EFFECT_EVENT_TURN_RANDOM:
    case EFFECT_EVENT_TURN_PICK:
    case EFFECT_EVENT_SPIN_PICK:
        // These types convert only slots 6 and 7; their other slots are left as stored.
        ToRadians(event, 6);
        ToRadians(event, 7);
        break;
    default:
        break;
    }
}

// Numbers the part kinds that a JUMP of the root sends to a frame, in the
// order the root's events name them; the parts of the other kinds are not
// counted for the marks, and step without looking for one.
void NumberJumpMarks(L3D_EFFECT_ROOTDEF& root)
{
    // One counter serves the whole root, so the marks of a root run from 0 upward with no repeats.
    std::uint32_t count = 0;
    const auto number = [&root, &count](const L3D_EFFECT_PARTDEF& part) {
        for (std::uint32_t e = 0; e < part.eventCount; ++e) {
            const L3D_EFFECT_EVENT& event = part.events[e];
            // Jumps whose slot 1 is negative or not below partCount name no part and are skipped.
            if (event.type != EFFECT_EVENT_JUMP || event.S(1) < 0 ||
                static_cast<std::uint32_t>(event.S(1)) >= root.partCount)
                continue;
            L3D_EFFECT_PARTDEF& target = root.parts[static_cast<std::uint32_t>(event.S(1))];
            // A part that several jumps target keeps the mark of the first jump met.
            if (target.jumpMark == L3D_EFFECT_NO_JUMP_MARK)
                target.jumpMark = count++;
        }
    };
    // The root part's events are numbered first, then each part's in order. For example, if the
    // root part jumps to part 2 and part 0 jumps to parts 1 and 2, part 2 gets mark 0 and part 1
    // gets mark 1.
    number(root.rootPart);
    for (std::uint32_t p = 0; p < root.partCount; ++p)
        number(root.parts[p]);
}

} // namespace

// Gives l3dPlanJumps the event count, a frame lookup by index, and a search over [first, end). The
// search stops at an END event, or reports the slot 0 target of the first jump whose slot 1 is
// L3D_EFFECT_JUMP_SELF. It reads events by index, so it must run after the events are sorted by
// frame.
std::vector<std::uint32_t> l3dPlanEffectPart(const L3D_EFFECT_PARTDEF& part)
{
    const L3D_EFFECT_EVENT* events = part.events.Get();
    return l3dPlanJumps(
        part.eventCount, [events](std::uint32_t i) { return events[i].frame; },
        [events](std::uint32_t first, std::uint32_t end, std::int32_t& target) {
            for (std::uint32_t i = first; i < end; ++i) {
                if (events[i].type == EFFECT_EVENT_END)
                    return false;
                if (events[i].type == EFFECT_EVENT_JUMP && events[i].S(1) == L3D_EFFECT_JUMP_SELF) {
                    target = events[i].S(0);
                    return true;
                }
            }
            return false;
        });
}

dbtl::rcptr<L3D_EFFECT_DATA> L3DEffectFiles::LoadData(const L3D_RENDERER_NNID* nnid, std::int32_t pack,
                                                      const char* name)
{
    // A null nnid, or one whose data is already loaded, stops the program.
    if (!nnid)
        lErrFatal("[L3DEffectManager::LoadData] 無効なNNID(%u)", 0u);
    if (GetData(nnid))
        lErrFatal("[L3DEffectManager::LoadData] すでに \"%s\" は読み込まれている", LResManager::GetNnidName(nnid));
    dbtl::rcptr<L3D_EFFECT_DATA> data;
    data.Create();
    // The record is listed before _LoadData runs. A missing file therefore still leaves it listed,
    // with no roots.
    dataList.AddTail(data);
    data->nnid = nnid;
    data->pack = pack;
    dbtl::DStrCopy(data->name, name);
    _LoadData(*data);
    return data;
}

// The roots are kept only once the whole file has been read: a refused file
// leaves its record listed without roots.
void L3DEffectFiles::_LoadData(L3D_EFFECT_DATA& data)
{
    lLogFile(3, "[L3DEffectManager::_LoadData] load data prop \"%s\"", data.pack, data.name);
    char fileName[dbtl::kPathSize];
    dbtl::DPathMake("", data.name, "dat", fileName);
    // A missing file is only logged; the record keeps no roots.
    if (!lfmIsPackDataExist(data.pack, fileName)) {
        lLogFile(3, "[L3DEffectManager::_LoadData] \"%s\" isn't exist", data.pack, data.name);
        return;
    }
    dbtl::DData stream;
    lfmOpenPackData(data.pack, stream, fileName);
    // The magic number comes first, then the version. The version must equal
    // L3D_EFFECT_DATA_VERSION exactly: newer and older files each stop the program with their own
    // message.
    if (lfmReadU32(stream) != L3D_EFFECT_DATA_MAGIC)
        lErrFatalFile("[L3DEffectManager::_LoadData] エフェクトファイル \"%s\" のヘッダが異常", data.pack, fileName);
    const std::uint32_t version = lfmReadU32(stream);
    if (version > L3D_EFFECT_DATA_VERSION)
        lErrFatalFile("[L3DEffectManager::_LoadData] エフェクトファイル \"%s\" のバージョンが異常", data.pack, fileName);
    if (version < L3D_EFFECT_DATA_VERSION)
        lErrFatalFile("[L3DEffectManager::_LoadData] エフェクトファイル \"%s\" のバージョンが古すぎる", data.pack,
                      fileName);

    // Each root is laid out as its flags, its root part, its part count, then its parts.
    const std::uint32_t rootCount = l3dLoadCount(stream, kMinimumRootBytes);
    dbtl::rcptr<L3D_EFFECT_ROOTDEF> rootDefs;
    rootDefs.Alloc(rootCount);
    for (std::uint32_t r = 0; r < rootCount; ++r) {
        L3D_EFFECT_ROOTDEF& root = rootDefs[r];
        root.flags = lfmReadU32(stream);
        // Partnumber -1 makes error messages name only the root and the event.
        _LoadDataPart(root.rootPart, stream, data, r, -1);
        // The flags read for the root part are dropped, so only the parts' PART_OWNED bits feed
        // the keyed test below.
        root.rootPart.flags = 0;
        root.partCount = l3dLoadCount(stream, kMinimumPartBytes);
        root.parts.Alloc(root.partCount);
        for (std::uint32_t p = 0; p < root.partCount; ++p)
            _LoadDataPart(root.parts[p], stream, data, r, static_cast<std::int32_t>(p));
        // Runs only after every part is loaded, because jumps index into root.parts.
        NumberJumpMarks(root);

        // EFFECT_KEYED is recomputed from the other flags, whatever the file held. It is set when
        // the root has FOLLOW or OWNED, or any part has PART_OWNED. Play reads it to decide
        // whether the owner needs a key entry.
        root.flags &= ~EFFECT_KEYED;
        bool keyed = (root.flags & (EFFECT_FOLLOW | EFFECT_OWNED)) != 0;
        for (std::uint32_t p = 0; p < root.partCount; ++p)
            keyed = keyed || (root.parts[p].flags & PART_OWNED) != 0;
        if (keyed)
            root.flags |= EFFECT_KEYED;
    }
    data.rootCount = rootCount;
    data.roots = std::move(rootDefs);
}

// `partNumber` is -1 for the root part.
void L3DEffectFiles::_LoadDataPart(L3D_EFFECT_PARTDEF& part, dbtl::DData& stream, const L3D_EFFECT_DATA& data,
                                   std::uint32_t rootNumber, std::int32_t partNumber)
{
    // Each part is its flags, its event count, then events, each as frame, type and that type's
    // parameter slots.
    part.flags = lfmReadU32(stream);
    part.eventCount = l3dLoadCount(stream, kMinimumEventBytes);
    part.events.Alloc(part.eventCount);
    for (std::uint32_t e = 0; e < part.eventCount; ++e) {
        L3D_EFFECT_EVENT& event = part.events[e];
        // Zeroing first leaves every slot past the type's parameter count at 0.
        event = L3D_EFFECT_EVENT{};
        event.frame = static_cast<std::int32_t>(lfmReadU32(stream));
        event.type = lfmReadU32(stream);
        // Checked before the type indexes l3dEffectEventParamCount, which has
        // EFFECT_EVENT_TYPE_COUNT entries.
        if (event.type >= EFFECT_EVENT_TYPE_COUNT) {
            char path[dbtl::kPathSize];
            lfmGetPackFileName(data.pack, path, data.name);
            lLog(0, "[L3DEffectManager::_LoadDataPart] エフェクトファイル \"%s\" 内でエラー発生", path);
            lErrFatal("[L3DEffectManager::_LoadDataPart] 不明な種類%d", static_cast<int>(event.type));
        }
        for (std::uint32_t s = 0; s < l3dEffectEventParamCount[event.type]; ++s)
            event.slots[s] = lfmReadU32(stream);
        ConvertAngles(event);

        // Events are numbered from 1 in file order, since the sort below has not yet run.
        const std::uint32_t eventNumber = e + 1;
        // Image and model indices sit in different slots per type. The model slot is 1 for IMAGE,
        // 3 for SEQUENCE and RANDOM, and 2 for PICK.
        switch (event.type) {
        case EFFECT_EVENT_IMAGE:
            _CheckImage(event.S(0), data, rootNumber, partNumber, eventNumber);
            _CheckModel(event.S(1), data, rootNumber, partNumber, eventNumber);
            break;
        case EFFECT_EVENT_IMAGE_SEQUENCE:
        case EFFECT_EVENT_IMAGE_RANDOM:
            _CheckImage(event.S(0), data, rootNumber, partNumber, eventNumber);
            _CheckImage(event.S(1), data, rootNumber, partNumber, eventNumber);
            _CheckModel(event.S(3), data, rootNumber, partNumber, eventNumber);
            break;
        case EFFECT_EVENT_IMAGE_PICK:
            _CheckImage(event.S(0), data, rootNumber, partNumber, eventNumber);
            _CheckImage(event.S(1), data, rootNumber, partNumber, eventNumber);
            _CheckModel(event.S(2), data, rootNumber, partNumber, eventNumber);
            break;
        default:
            break;
        }
    }
    // A stable sort keeps events of the same frame in their file order. The jump plan is then
    // built on this sorted order.
    std::stable_sort(part.events.Get(), part.events.Get() + part.eventCount,
                     [](const L3D_EFFECT_EVENT& a, const L3D_EFFECT_EVENT& b) { return a.frame < b.frame; });
    part.jumpPlan = l3dPlanEffectPart(part);
}

void L3DEffectFiles::_CheckImage(std::int32_t value, const L3D_EFFECT_DATA& data, std::uint32_t rootNumber,
                                 std::int32_t partNumber, std::uint32_t eventNumber) const
{
    // A valid image index is 0 up to imageCount - 1. With imageCount 10, the value 10 or -1 is
    // rejected.
    if (value >= 0 && static_cast<std::uint32_t>(value) < imageCount)
        return;
    char path[dbtl::kPathSize];
    lfmGetPackFileName(data.pack, path, data.name);
    lLog(0, "[L3DEffectManager::_CheckImage] エフェクトファイル \"%s\" 内でエラー発生", path);
    // A part number of 0 or more uses the message naming the part; the root part's -1 uses the
    // root-only form.
    if (partNumber >= 0)
        lErrFatal("[L3DEffectManager::_CheckImage] root%d/part%dの%d個目のeventにおいて使用イメージが異常(%d/%u)",
                  static_cast<int>(rootNumber), static_cast<int>(partNumber), static_cast<int>(eventNumber),
                  static_cast<int>(value), imageCount);
    lErrFatal("[L3DEffectManager::_CheckImage] root%dの%d個目のeventにおいて使用イメージが異常(%d/%u)",
              static_cast<int>(rootNumber), static_cast<int>(eventNumber), static_cast<int>(value), imageCount);
}

void L3DEffectFiles::_CheckModel(std::int32_t value, const L3D_EFFECT_DATA& data, std::uint32_t rootNumber,
                                 std::int32_t partNumber, std::uint32_t eventNumber) const
{
    // Negative values pass only if they are not below L3D_EFFECT_MODEL_TRAIL; values of 0 or more
    // must be under modelCount.
    if (value >= L3D_EFFECT_MODEL_TRAIL && (value < 0 || static_cast<std::uint32_t>(value) < modelCount))
        return;
    char path[dbtl::kPathSize];
    lfmGetPackFileName(data.pack, path, data.name);
    lLog(0, "[L3DEffectManager::_CheckModel] エフェクトファイル \"%s\" 内でエラー発生", path);
    if (partNumber >= 0)
        lErrFatal("[L3DEffectManager::_CheckModel] root%d/part%dの%d個目のeventにおいて使用モデルが異常(%d)",
                  static_cast<int>(rootNumber), static_cast<int>(partNumber), static_cast<int>(eventNumber),
                  static_cast<int>(value));
    lErrFatal("[L3DEffectManager::_CheckModel] root%dの%d個目のeventにおいて使用モデルが異常(%d)",
              static_cast<int>(rootNumber), static_cast<int>(eventNumber), static_cast<int>(value));
}
