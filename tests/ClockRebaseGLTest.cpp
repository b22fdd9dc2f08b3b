// The particle clock over days of running. A 32-bit clock that only grows loses its ticks: past
// 2^18 s (about three days) a tick of 0.0166666 s counts as 0.03125, past 2^19 s it no longer
// advances the clock at all and no particle is ever recycled again. The clock and every start
// time are therefore moved back by a whole period at once, which keeps every age bit for bit;
// TenDaysLaterTheFountainLooksTheSame shows the clock still ticking true after ten days.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "camera/FlyCamera.h"
#include "render/ParticleSystem.h"
#include "render/Scene.h"
#include "tests/support/Bits.h"
#include "tests/support/GLBuffers.h"
#include "tests/support/ParticleReference.h"
#include "tests/support/SceneFixture.h"

namespace {

using reference::kTick;

std::vector<float> readFloats(GLuint buffer, std::size_t count) {
    return readBuffer<float>(buffer, count);
}

// The positions the last frame wrote.
std::vector<glm::vec3> readPositions(const ParticleSystem& ps) {
    return readBuffer<glm::vec3>(ps.positionBuffers[1 - ps.drawIndex],
                                 static_cast<std::size_t>(ps.particleCount));
}

// What the fountain looks like over one lifetime cycle of frames. The number of particles in
// flight at each age swings with the clock's phase in the 1.2 s cycle, so single frames at two
// different clocks are not comparable; whole cycles are.
struct FountainStats {
    int alive = 0;  // emitted and not older than a lifetime, summed over the cycle
    float meanHeight = 0.0f, highest = 0.0f, widest = 0.0f;
};

class ClockRebaseGLTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene.camera->speed = 0.0f;
        drawNothingVisible();
    }

    // 72 frames at one tick each: one lifetime.
    FountainStats cycleStats() {
        const ParticleSystem& ps = *scene.particles;
        FountainStats s;
        double heights = 0.0;
        std::size_t samples = 0;
        for (int f = 0; f < 72; ++f) {
            frames(1);
            const std::vector<glm::vec3> positions = readPositions(ps);
            const std::vector<float> startTimes =
                readFloats(ps.startTimeBuffers[1 - ps.drawIndex], positions.size());
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const float age = ps.time - startTimes[i];
                if (age >= 0.0f && age <= reference::kLifetime)
                    ++s.alive;
                heights += positions[i].y;
                s.highest = std::max(s.highest, positions[i].y);
                s.widest = std::max(s.widest, std::hypot(positions[i].x, positions[i].z));
            }
            samples += positions.size();
        }
        s.meanHeight = static_cast<float>(heights / samples);
        return s;
    }

    // Moves the running fountain's clock and schedule forward by `seconds`, as if it had been
    // running that much longer.
    void shiftClock(float seconds) {
        ParticleSystem& ps = *scene.particles;
        std::vector<float> startTimes =
            readFloats(ps.startTimeBuffers[1 - ps.drawIndex], ps.particleCount);
        for (float& s : startTimes)
            s = s + seconds;
        writeBuffer(ps.startTimeBuffers[1 - ps.drawIndex], startTimes);
        ps.time = ps.time + seconds;
    }
};

}  // namespace

TEST_F(ClockRebaseGLTest, NothingChangesBeforeTheThreshold) {
    frames(5);
    ParticleSystem& ps = *scene.particles;
    ps.time = std::nextafter(ParticleSystem::kClockRebaseAt - kTick, 0.0f);
    const std::vector<float> before =
        readFloats(ps.startTimeBuffers[1 - ps.drawIndex], ps.particleCount);
    const float time = ps.time;
    scene.update();
    EXPECT_EQ(time + kTick, ps.time);
    EXPECT_LT(ps.time, ParticleSystem::kClockRebaseAt);
    EXPECT_EQ(before, readFloats(ps.startTimeBuffers[1 - ps.drawIndex], ps.particleCount));
}

// Ages are what the shaders see. Rebasing keeps every one of them bit for bit.
TEST_F(ClockRebaseGLTest, RebaseKeepsEveryAgeBitForBit) {
    frames(240);  // a full fountain: every particle in flight
    ParticleSystem& ps = *scene.particles;
    shiftClock(ParticleSystem::kClockRebaseAt - 1.0f - ps.time);
    frames(30);  // the fountain running with its schedule in the 4000s

    while (ps.time + kTick < ParticleSystem::kClockRebaseAt)
        frames(1);
    const std::vector<float> startsBefore =
        readFloats(ps.startTimeBuffers[1 - ps.drawIndex], ps.particleCount);
    const float nextTime = ps.time + kTick;  // the clock the next tick would give, unrebased

    scene.update();  // reaches the threshold

    EXPECT_EQ(nextTime - ParticleSystem::kClockRebasePeriod, ps.time);
    const std::vector<float> startsAfter =
        readFloats(ps.startTimeBuffers[1 - ps.drawIndex], ps.particleCount);
    for (std::size_t i = 0; i < startsBefore.size(); ++i) {
        const float ageBefore = nextTime - startsBefore[i];
        const float ageAfter = ps.time - startsAfter[i];
        ASSERT_EQ(bits(ageBefore), bits(ageAfter)) << "particle " << i;
    }
}

// Ten simulated days, four hundred rebases: the fountain is the one it was once it had built
// up (after its first three seconds the fountain only repeats its cycle). Between two threshold
// crossings the clock and the schedule are moved forward together to just below the threshold,
// which stands for the 34 minutes of running in between (at one tick per frame the whole state is a
// function of the ages, which repeat with the schedule); each crossing runs real frames through the
// real rebase.
TEST_F(ClockRebaseGLTest, TenDaysLaterTheFountainLooksTheSame) {
    frames(240);  // four seconds: every particle in flight
    const FountainStats early = cycleStats();

    ParticleSystem& ps = *scene.particles;
    const double tenDays = 10.0 * 24 * 3600;
    double simulated = ps.time;
    int rebases = 0;
    while (simulated < tenDays) {
        const float shift = (ParticleSystem::kClockRebaseAt - 0.5f * kTick) - ps.time;
        shiftClock(shift);
        simulated += shift;
        const float before = ps.time;
        frames(2);
        ASSERT_LT(ps.time, before) << "the clock was not moved back at the threshold";
        simulated += 2 * kTick;
        ++rebases;
    }
    frames(72);
    const FountainStats late = cycleStats();

    EXPECT_GT(rebases, 400);
    EXPECT_LT(ps.time, ParticleSystem::kClockRebaseAt);
    const float time = ps.time;
    scene.update();
    EXPECT_NEAR(kTick, ps.time - time, 0.01f * kTick);  // the clock still ticks true
    // The schedule's phases pick up a few ulps of rounding in the moves: 1 % either way.
    EXPECT_NEAR(early.alive, late.alive, 0.01 * early.alive);
    EXPECT_NEAR(early.meanHeight, late.meanHeight, 0.01f * early.meanHeight);
    EXPECT_NEAR(early.highest, late.highest, 0.02f);
    EXPECT_NEAR(early.widest, late.widest, 0.02f);
    std::printf("fountain after 4 s: %d alive per cycle, mean height %.3f, highest %.3f, "
                "widest %.3f\nafter 10 days (%d rebases): %d alive per cycle, mean height %.3f, "
                "highest %.3f, widest %.3f\n",
                early.alive, early.meanHeight, early.highest, early.widest, rebases, late.alive,
                late.meanHeight, late.highest, late.widest);
}
