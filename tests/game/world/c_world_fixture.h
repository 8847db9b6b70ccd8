// The world's test harness: an engine context without window, GL or audio
// device (queues never worked), a recording sound engine it can be given,
// and the runtime's random numbers started from seed 1 for every test. A
// test fails when an engine or sound of the recording engine outlives it.
#pragma once

#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "platform/system/mm_random.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

// Once the context is gone, no engine and no sound may be left alive.
struct fake_sound_leak_check {
    ~fake_sound_leak_check()
    {
        EXPECT_EQ(0, log->engines_alive) << "a sound engine outlived its context";
        EXPECT_EQ(0, log->sounds_alive) << "a sound outlived its context";
    }
    const fake_sound_log* log;
};

class c_world_test : public ::testing::Test {
protected:
    void SetUp() override { mm_srand(1); }

    // Gives the context's sound device a recording engine (the device owns
    // it from now on and drops it at the end of the test).
    void use_fake_sound_engine()
    {
        ASSERT_EQ(nullptr, unit.context.sound_device.engine);
        unit.context.sound_device.engine = fake_sound_engine_create(&sound_log);
    }

    mm_context* context() { return &unit.context; }
    mm_sound_device* sound_device() { return &unit.context.sound_device; }

    fake_sound_log sound_log; // outlives the engine the context drops
    fake_sound_leak_check leak_check{&sound_log};
    mm_unit_context unit;
};
