// The natives every battle machine registers first.
#include "battle_script_support.h"

#include "battle/core/ab_common_state.h"
#include "battle/script/ab_common_functions.h"

#include "base/kov/kovrand.h"
#include "game/engine/engine_random.h"
#include "tests/sound/lse_manager_probe.h"
#include "tests/sound/sound_pack.h"
#include "tools/prp/prp_writer.h"

#include <cstdlib>
#include <memory>
#include <set>

namespace {

using scripttest::floatOf;
using scripttest::integerOf;
using scripttest::ReportCapture;

// kovRandCreate's generator is released with std::free when its unique_ptr goes.
struct RandomDeleter {
    void operator()(KOVRA_RAND* random) const { std::free(random); }
};
using Random = std::unique_ptr<KOVRA_RAND, RandomDeleter>;

class AbCommonFunctions : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        // The natives are bound to this fixture's state and generator before the script runs.
        ab::registerCommonFunctions(*machine, state, random.get());
        runScript("common");
    }

    // Copies a script array into a vector by index.
    std::vector<SQInteger> integers(const ScriptObject& array)
    {
        std::vector<SQInteger> out;
        for (SQInteger i = 0; i < array.getSize(); ++i)
            out.push_back(array.getIntegerAt(i));
        return out;
    }

    ab::CommonState state;
    // random and twin share a seed, so twin replays the machine's draws; each draw by a native
    // needs one draw on twin to keep the two in step.
    Random random{kovRandCreate(1234)};
    Random twin{kovRandCreate(1234)};
};

TEST_F(AbCommonFunctions, EveryNativeIsRegistered)
{
    const ScriptObject root = machine->getRootTable();
    for (const char16_t* name : {u"commonReload", u"commonGetRandomValue", u"commonGetRandomRange", u"systemPlaySe",
                                 u"systemGetParameterValue", u"systemSetParameterValue"})
        EXPECT_EQ(root.get(name).type(), OT_NATIVECLOSURE) << kovUtf16ToUtf8(name);
}

// With its argument reload reports nothing; without it, reading the integer at stack position 2
// fails, reports an error and throws.
TEST_F(AbCommonFunctions, ReloadTakesItsArgumentAndDoesNothing)
{
    call(u"reload");
    EXPECT_TRUE(ReportCapture::reports().empty());
    EXPECT_THROW(call(u"reloadWithoutArgument"), LExceptGame);
    EXPECT_EQ(ReportCapture::texts(KOV_REPORT_ERROR).front(), u"[] Script Error: get integer from stack(2)");
}

TEST_F(AbCommonFunctions, RandomNativesDrawFromTheGeneratorOfTheirMachine)
{
    // 400 rolls over 2 to 5 must hit every value and match twin draw for draw.
    const std::vector<SQInteger> rolls = integers(call(u"rolls", 5, 2, 400));
    const std::set<SQInteger> seen(rolls.begin(), rolls.end());
    EXPECT_EQ(seen, (std::set<SQInteger>{2, 3, 4, 5}));
    for (SQInteger roll : rolls)
        EXPECT_EQ(roll, engineRandomRange(twin.get(), 2, 5));

    for (SQInteger roll : integers(call(u"rolls", 3, 3, 5))) {
        EXPECT_EQ(roll, 3);
        kovRandNext(twin.get()); // a span of one still draws
    }

    // Fifty values must each lie in [0, 1] and match twin.
    const ScriptObject values = call(u"values", 50);
    for (SQInteger i = 0; i < 50; ++i) {
        const SQFloat value = floatOf(values.getAt(i));
        EXPECT_EQ(value, engineRandomValue(twin.get()));
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }

    // The widest span keeps to its bounds (64-bit arithmetic).
    for (SQInteger roll : integers(call(u"rolls", INT32_MAX, INT32_MIN, 20)))
        EXPECT_EQ(roll, engineRandomRange(twin.get(), INT32_MIN, INT32_MAX));

    // A second machine bound to another generator leaves this one's alone.
    ScriptVM other(manager);
    // A second machine with its own seed-99 generator and twin.
    Random otherRandom{kovRandCreate(99)};
    ab::registerCommonFunctions(other, state, otherRandom.get());
    Random otherTwin{kovRandCreate(99)};
    EXPECT_EQ(floatOf(other.prepareCall(other.getRootTable().get(u"commonGetRandomValue")).invoke()),
              engineRandomValue(otherTwin.get()));
    // This machine's next roll still matches twin, so the other machine's draw used its own
    // generator.
    EXPECT_EQ(integerOf(call(u"rolls", 0, 1000000, 1).getAt(0)), engineRandomRange(twin.get(), 0, 1000000));
}

// Parameter 0 clamps to [0, 100]: 500 stores 100 and -7 stores 0; parameter 1 has min equal to
// max, 9, so 500 is stored as it is. The store call returns the stored value.
TEST_F(AbCommonFunctions, SystemParametersStoreByTheClampingRule)
{
    state.systemParameters.grow(2);
    state.systemParameters.define(0, 0, 100, 0);
    state.systemParameters.define(1, 9, 9, 0);
    EXPECT_EQ(integerOf(call(u"store", 0, 500)), 100);
    EXPECT_EQ(integerOf(call(u"store", 0, -7)), 0);
    EXPECT_EQ(integerOf(call(u"store", 1, 500)), 500);
    EXPECT_EQ(state.systemParameters[1].value, 500);
    EXPECT_TRUE(ReportCapture::reports().empty());
}

TEST_F(AbCommonFunctions, SystemParameterIndexesAreChecked)
{
    state.systemParameters.grow(2);
    // Index 2, one past the last, and -1 are refused by both store and read.
    for (SQInteger index : {2, -1}) {
        EXPECT_THROW(call(u"store", index, 5), LExceptGame);
        EXPECT_EQ(ReportCapture::texts(KOV_REPORT_ERROR).front(),
                  u"[] Script Error: index out of range(" + kovUtf8ToUtf16(std::to_string(index)) + u")");
        // Clearing the reports makes front() on the next check show that call's error.
        ReportCapture::reports().clear();
        EXPECT_THROW(call(u"read", index), LExceptGame);
        ReportCapture::reports().clear();
    }
    // The refused stores left both values untouched.
    EXPECT_EQ(state.systemParameters[0].value, 0);
    EXPECT_EQ(state.systemParameters[1].value, 0);
}

// systemPlaySe against a sound-effect manager on the headless sound device.
class AbSystemPlaySe : public SoundPackTest {
protected:
    // Builds a pack with one tone wave and a group file whose entry 0 is "tone", then loads it as
    // the system group.
    void SetUp() override
    {
        SoundPackTest::SetUp();
        se = std::make_unique<LSeManager>(&sound, 60.0f);
        se->_ReserveTypeSetting();
        Put("se/tone.wav", ToneWave(100, 1000));
        tools::PrpWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Add({0, "tone", {}}, error)) << error;
        Put("se/systemCommon.prp", writer.Build());
        state.seManager = se.get();
        state.systemSeGroup = se->LoadGroup("se/systemCommon", 1);

        ab::registerCommonFunctions(*machine, state, random.get());
        machine->load(scripttest::compiledPath("common").c_str(), nullptr, nullptr, false);
    }
    // The machine is deleted first, then the manager that state points at, then the sound pack:
    // the reverse of setup.
    void TearDown() override
    {
        delete machine;
        se.reset();
        SoundPackTest::TearDown();
    }

    // Calls the script's playSe with the index as its one argument.
    void play(SQInteger index)
    {
        ScriptCall call = machine->prepareCall(machine->getRootTable().get(u"playSe"));
        sq_pushinteger(machine->vm(), index);
        call.countArguments(1);
        call.invoke();
    }

    scripttest::ReportCapture capture;
    std::unique_ptr<LSeManager> se;
    ab::CommonState state;
    Random random{kovRandCreate(1)};
    ScriptVMManager manager;
    ScriptVM* machine = new ScriptVM(manager);
};

// Indices -1 and 5 lie outside the group's single entry and play nothing; 0 plays one effect.
TEST_F(AbSystemPlaySe, PlaysEffectsOfTheSystemGroupOnly)
{
    play(-1);
    play(5);
    EXPECT_EQ(LSeManagerProbe(*se).GetPlayingCount(), 0u);
    play(0);
    EXPECT_EQ(LSeManagerProbe(*se).GetPlayingCount(), 1u);

    state.systemSeGroup = LSeGroupHandle{}; // the group did not load
    play(0);
    state.seManager = nullptr; // no sound-effect manager
    play(0);
    // Neither the unloaded group nor the missing manager started an effect or reported an error.
    EXPECT_EQ(LSeManagerProbe(*se).GetPlayingCount(), 1u);
    EXPECT_TRUE(scripttest::ReportCapture::texts(KOV_REPORT_ERROR).empty());
}

} // namespace
