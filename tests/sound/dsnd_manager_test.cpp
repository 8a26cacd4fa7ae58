/*
 * Tests DsndVolumeToDb's mapping from linear volume to hundredths of a decibel, and DsndManager's
 * Create and Release on the headless driver. The driver is selected before each test and cleared
 * afterwards, and driver->Output shows whether a device is open.
 */
#include "sound/dsnd_manager.h"

#include "debug_capture.h"
#include "platform/sound/headless_output.h"
#include "tests/sound/stream_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using stream_test::Window;

class DsndManagerTest : public ::testing::Test {
protected:
    // The headless driver is selected before any manager in the test is created, and cleared again
    // after the test.
    void SetUp() override { dsound::SelectSoundDriver(driver); }
    void TearDown() override { dsound::SelectSoundDriver(nullptr); }

    std::shared_ptr<dsound::HeadlessSoundDriver> driver = std::make_shared<dsound::HeadlessSoundDriver>();
};

TEST(DsndVolumeToDb, HalvingsCostFiveDecibelsPlusTheCurve)
{
    struct Case {
        float volume;
        float curve;
        int32_t expected;
    };
    // Each halving of the volume costs 500, so log2 × 500 gives the value. For 0.1 that is -3.32 ×
    // 500 = -1661, and for 2^-19 it is -9500. Below 2^-20 the result stays at -10000: 0.0000009
    // would give about -10041. Volumes above 1, including infinity, give 0; zero, negative values
    // and NaN give -10000. With a curve of 0.005, a volume of 0.5 gives -550.
    const Case cases[] = {
        {1.0f, 0, 0},
        {2.0f, 0, 0},
        {0.5f, 0, -500},
        {0.5f, 0.005f, -550},
        {0.25f, 0, -1000},
        {0.1f, 0, -1661},
        {0.001f, 0, -4983},
        {0.0f, 0, -10000},
        {0.0000009f, 0, -10000},
        {0.000001f, 0, -9966},
        {std::ldexp(1.0f, -20), 0, -10000},
        {std::ldexp(1.0f, -19), 0, -9500},
        {-1.0f, 0, -10000},
        {std::numeric_limits<float>::infinity(), 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, -10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DsndVolumeToDb(c.volume, c.curve), c.expected) << c.volume << " curve " << c.curve;
}

TEST_F(DsndManagerTest, CreateOpensTheDeviceSetsThePrimaryFormatAndLogsTheDevice)
{
    DebugCapture log;
    dbtl::DsndManager manager;
    ASSERT_TRUE(manager.Create(Window()));
    EXPECT_EQ(manager.GetFlags(), dbtl::DsndManager::kCreated);
    ASSERT_NE(manager.GetDevice(), nullptr);
    ASSERT_NE(manager.GetPrimaryBuffer(), nullptr);
    // Device and driver names are logged first, then the mode.
    EXPECT_EQ(log.Text(), "[Dsnd] device \"Headless mixer\" driver \"headless\"\r\n[Dsnd] Create mode\r\n");

    IDirectSound* first = manager.GetDevice();
    // A second Create on a created manager fails and keeps the first device.
    EXPECT_FALSE(manager.Create(Window()));
    EXPECT_EQ(manager.GetDevice(), first);

    ASSERT_TRUE(manager.Release());
    EXPECT_EQ(manager.GetDevice(), nullptr);
    EXPECT_EQ(manager.GetPrimaryBuffer(), nullptr);
    EXPECT_EQ(manager.GetFlags(), 0u);
    // Release closes the device, so the driver has no output left.
    EXPECT_EQ(driver->Output(), nullptr) << "the device is gone";
    // Releasing an empty manager returns false.
    EXPECT_FALSE(manager.Release());

    // It can be created again after a release.
    ASSERT_TRUE(manager.Create(Window()));
}

TEST_F(DsndManagerTest, AnyFailingStepLeavesTheManagerEmpty)
{
    struct Case {
        const char* what;
        uint32_t faults;
        bool unavailable;
        bool nullWindow;
    };
    // Each case makes one step of Create fail: no device, the cooperative level, a null window,
    // the primary buffer or its format.
    const Case cases[] = {
        {"no device", 0, true, false},
        {"cooperative level", dsound::kFaultCooperativeLevel, false, false},
        {"no window", 0, false, true},
        {"primary buffer", dsound::kFaultCreatePrimary, false, false},
        {"primary format", dsound::kFaultSetFormat, false, false},
    };
    for (const Case& c : cases) {
        DebugCapture log;
        driver->SetFaults(c.faults);
        driver->SetUnavailable(c.unavailable);
        dbtl::DsndManager manager;
        EXPECT_FALSE(manager.Create(c.nullWindow ? nullptr : Window())) << c.what;
        EXPECT_EQ(manager.GetDevice(), nullptr) << c.what;
        EXPECT_EQ(manager.GetPrimaryBuffer(), nullptr) << c.what;
        EXPECT_EQ(manager.GetFlags(), 0u) << c.what;
        EXPECT_EQ(driver->Output(), nullptr) << c.what;
        // "Create mode" is logged only when every step succeeded.
        EXPECT_EQ(log.Text().find("Create mode"), std::string::npos) << c.what;
        EXPECT_FALSE(manager.Release()) << c.what;
    }
}

TEST_F(DsndManagerTest, TheDestructorReleasesTheDevice)
{
    {
        dbtl::DsndManager manager;
        ASSERT_TRUE(manager.Create(Window()));
        EXPECT_NE(driver->Output(), nullptr);
    }
    // Leaving the scope without Release still closes the device.
    EXPECT_EQ(driver->Output(), nullptr);
}

} // namespace
