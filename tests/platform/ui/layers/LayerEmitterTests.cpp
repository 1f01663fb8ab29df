/*
 * Tests the particle emitter against a manually advanced clock. A shared recipe builds emitters
 * that differ only by seed, and the tests read the particles alive at a given instant. They check
 * that the result depends on seed and time rather than on how often it was asked for, that values
 * stay within the cell's ranges, and that emission can stop or hit its cap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/ui/layers/EmitterLayer.h"
#include "support/ManualClockTest.h"

using namespace ui;

namespace {

// The angle -pi / 2 points up because y grows downwards. Alpha and spin have no range here, so
// tests can derive both exactly from a particle's age.
EmitterCell spark() {
    EmitterCell cell;
    cell.birthRate = 20;
    cell.lifetime = 2;
    cell.lifetimeRange = 0.5;
    cell.velocity = 100;
    cell.velocityRange = 20;
    cell.emissionLongitude = -std::numbers::pi / 2;
    cell.emissionRange = std::numbers::pi / 4;
    cell.scale = 0.5;
    cell.scaleRange = 0.1;
    cell.alphaSpeed = -0.2;
    cell.spin = 1;
    cell.yAcceleration = 50;
    return cell;
}

std::shared_ptr<EmitterLayer> emitter(std::uint32_t seed) {
    auto layer = EmitterLayer::make();
    layer->setSeed(seed);
    layer->setEmitterPosition({100, 300});
    layer->setEmitterShape(EmitterShape::Line);
    layer->setEmitterSize({80, 0});
    layer->setEmitterCells({spark()});
    return layer;
}

// Compares exactly and in order, with no tolerance, since equal seeds must reproduce identical
// values.
bool same(const std::vector<Particle>& a, const std::vector<Particle>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].scale != b[i].scale || a[i].color != b[i].color) return false;
    return true;
}

class LayerEmitterTest : public testsupport::ManualClockTest {};

TEST_F(LayerEmitterTest, SameSeedAndInstantGiveTheSameParticlesHoweverTheClockGotThere) {
    auto a = emitter(7), b = emitter(7), other = emitter(8);
    advance(0.7);
    (void)a->liveParticles(); // asking along the way changes nothing
    advance(0.8);
    const auto first = a->liveParticles();
    EXPECT_TRUE(same(first, b->liveParticles()));
    EXPECT_TRUE(same(first, a->particlesAt(clock->now())));
    EXPECT_FALSE(same(first, other->liveParticles()));
    EXPECT_TRUE(same(a->particlesAt(1.0), b->particlesAt(1.0)));
}

TEST_F(LayerEmitterTest, ParticlesFlyWithinTheirCellsRanges) {
    auto layer = emitter(1);
    advance(1.0);
    const auto particles = layer->liveParticles();
    // One birth at the start plus twenty over the second gives 21, and even the shortest life, 1.5
    // seconds, outlasts the test.
    EXPECT_NEAR(static_cast<double>(particles.size()), 21, 1) << "twenty a second, none dead yet";
    for (const Particle& p : particles) {
        EXPECT_GE(p.age, 0);
        // The acceleration of 50 alone adds 25 * age * age, so this bound leaves room while still
        // catching particles launched downwards.
        EXPECT_LE(p.position.y, 300 + 50 * p.age * p.age) << "flies upwards, pulled down";
        EXPECT_GE(p.scale, 0.4 - 1e-9);
        EXPECT_LE(p.scale, 0.6 + 1e-9);
        EXPECT_NEAR(p.color.alpha(), 1 - 0.2 * p.age, 1e-9);
        EXPECT_NEAR(p.rotation, p.age, 1e-9);
    }
}

TEST_F(LayerEmitterTest, StoppingBirthsLetsTheFlyingParticlesLiveOut) {
    auto layer = emitter(3);
    // Three seconds exceed the longest life, 2.5, so deaths already balance births, at about 40
    // alive.
    advance(3);
    const std::size_t steady = layer->liveParticles().size();
    EXPECT_GT(steady, 30u);
    layer->setBirthRate(0);
    advance(1);
    const std::size_t later = layer->liveParticles().size();
    EXPECT_GT(later, 0u);
    EXPECT_LT(later, steady);
    EXPECT_TRUE(layer->changesOverTime());
    // Now three seconds after the last birth, so every particle has outlived its 2.5 seconds at
    // most.
    advance(2);
    EXPECT_TRUE(layer->liveParticles().empty());
    EXPECT_FALSE(layer->changesOverTime());
    EXPECT_FALSE(layer->hasRunningAnimationsInTree());
}

TEST_F(LayerEmitterTest, RunawayBirthRateIsCapped) {
    auto layer = EmitterLayer::make();
    EmitterCell flood;
    flood.birthRate = 1e6;
    flood.lifetime = 10;
    layer->setEmitterCells({flood});
    advance(5);
    // Five million births are due and none has reached its lifetime of 10, so only the cap can set
    // this count.
    EXPECT_EQ(layer->liveParticles().size(), EmitterLayer::maxParticlesPerCell);
}

} // namespace
