/*
 * Computes particles as a pure function of time instead of stepping them from frame to frame. The
 * layer stores only emissions, stretches of time with a constant birth rate; particlesAt() works
 * out which particle numbers are alive and derives each one's properties from a hash of seed,
 * cell, emission and number. Asking twice for the same time therefore gives the same particles. A
 * change of rate closes the current emission and opens another, while new cells discard them all.
 */
#include "platform/ui/layers/EmitterLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Clock.h"

namespace ui {

namespace {

using core::now;

// Deterministic scrambling, so a key gives the same result on every call while neighbouring
// particle numbers give unrelated ones. The unsigned multiplications wrap by design.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A uniform number in [0, 1) for one particle's one property.
double unit(std::uint64_t key, unsigned property) { return static_cast<double>(mix(key + property * 0x632BE59BD9B4E019ull) >> 11) * 0x1.0p-53; }

// value ± range
double spread(double value, double range, std::uint64_t key, unsigned property) {
    // For 10 ± 2, a unit value of 0 gives 8, 0.5 gives 10, and 12 itself is not reached.
    return value + range * (2 * unit(key, property) - 1);
}

} // namespace

std::shared_ptr<EmitterLayer> EmitterLayer::make() { return std::make_shared<EmitterLayer>(); }

EmitterLayer::EmitterLayer() { restartEmission(); }

void EmitterLayer::restartEmission() {
    // Drops the particles in flight too, since they exist only through their emission. An infinite
    // stop marks the emission as still open.
    emissions_.clear();
    if (birthRate_ > 0) emissions_.push_back({now(), std::numeric_limits<double>::infinity(), birthRate_, nextEmission_++});
}

double EmitterLayer::longestLifetime() const {
    double longest = 0;
    // The absolute value keeps this an upper bound even for a negative range: a lifetime of 2 with
    // a range of 0.5 and a layer lifetime of 1 gives 2.5.
    for (const EmitterCell& cell : cells_) longest = std::max(longest, (cell.lifetime + std::abs(cell.lifetimeRange)) * lifetime_);
    return longest;
}

std::shared_ptr<Layer> EmitterLayer::copyProperties() const {
    return std::shared_ptr<EmitterLayer>(new EmitterLayer(*this));
}

void EmitterLayer::setEmitterCells(std::vector<EmitterCell> cells) {
    cells_ = std::move(cells);
    restartEmission();
    didChange();
}

void EmitterLayer::setEmitterPosition(Point p) {
    // Particles are placed from the current position, so those already in flight shift along with
    // the emitter.
    emitterPosition_ = p;
    didChange();
}

void EmitterLayer::setEmitterSize(Size s) {
    emitterSize_ = s;
    didChange();
}

void EmitterLayer::setEmitterShape(EmitterShape shape) {
    emitterShape_ = shape;
    didChange();
}

void EmitterLayer::setBirthRate(double rate) {
    rate = std::max(0.0, rate);
    // An unchanged rate must not split the emission, as a new one would restart the particle
    // numbering and the birth timing.
    if (rate == birthRate_) return;
    const double t = now();
    // Particles born so far keep flying on their own schedule; births go on at the new rate.
    if (!emissions_.empty() && std::isinf(emissions_.back().stop)) emissions_.back().stop = t;
    const double longest = longestLifetime();
    // Drops stopped emissions whose last particle must be dead: with a stop at 10 and a longest
    // life of 2.5, once t passes 12.5.
    std::erase_if(emissions_, [&](const Emission& e) { return e.stop + longest < t; });
    if (rate > 0) emissions_.push_back({t, std::numeric_limits<double>::infinity(), rate, nextEmission_++});
    birthRate_ = rate;
    didChange();
}

void EmitterLayer::setLifetime(double lifetime) {
    // A factor on every cell's lifetime that also applies to particles already born, so lowering
    // it can end some at once.
    lifetime_ = std::max(0.0, lifetime);
    didChange();
}

void EmitterLayer::setSeed(std::uint32_t seed) {
    seed_ = seed;
    didChange();
}

Point EmitterLayer::spawnOffset(std::uint64_t key) const {
    const double w = emitterSize_.width, h = emitterSize_.height;
    switch (emitterShape_) {
    case EmitterShape::Point:
        return {};
    case EmitterShape::Line:
        return {(unit(key, 20) - 0.5) * w, 0};
    case EmitterShape::Rectangle:
        return {(unit(key, 20) - 0.5) * w, (unit(key, 21) - 0.5) * h};
    case EmitterShape::Circle: {
        const double angle = unit(key, 20) * 2 * std::numbers::pi;
        // The square root spreads points evenly over the disc instead of crowding the centre: 0.25
        // lands at half the radius. Only the width sets the diameter.
        const double r = std::sqrt(unit(key, 21)) * w / 2;
        return {r * std::cos(angle), r * std::sin(angle)};
    }
    }
    return {};
}

std::vector<Particle> EmitterLayer::particlesAt(double time) const {
    std::vector<Particle> out;
    for (const Emission& emission : emissions_) {
        // Births end at the emission's stop, but ages below are still measured to `time`, so the
        // last particles fly on.
        const double emitUntil = std::min(time, emission.stop);
        if (emitUntil < emission.start) continue;
        for (std::size_t ci = 0; ci < cells_.size(); ++ci) {
            const EmitterCell& cell = cells_[ci];
            const double rate = cell.birthRate * emission.rate;
            const double longest = (cell.lifetime + std::abs(cell.lifetimeRange)) * lifetime_;
            if (rate <= 0 || longest <= 0) continue;
            // Particle k of this emission is born at start + k / rate.
            const double lastBorn = std::ceil((emitUntil - emission.start) * rate) - 1;
            // Skips particles too old to be alive. With start 0, rate 10, time 3.05 and longest 2,
            // k runs from 11 (born at 1.1, age 1.95) to 30 (born at 3.0).
            const double firstAlive = std::max(0.0, std::ceil((time - longest - emission.start) * rate));
            // Over the cap, the oldest are left out and the newest maxParticlesPerCell stay.
            const double first = std::max(firstAlive, lastBorn - static_cast<double>(maxParticlesPerCell) + 1);
            const std::uint64_t stream =
                mix((static_cast<std::uint64_t>(seed_) << 32) ^ (ci * 0x100000001B3ull) ^ (emission.number << 48));
            for (double k = first; k <= lastBorn; ++k) {
                const double born = emission.start + k / rate;
                // Depends on the particle's own number and not on the loop's first one, so a
                // particle keeps its properties as older ones drop out.
                const std::uint64_t key = stream ^ mix(static_cast<std::uint64_t>(k));
                // Each property draws with its own number; sharing one would tie two properties
                // together, such as long life to high speed.
                const double life = std::max(0.0, spread(cell.lifetime, cell.lifetimeRange, key, 1)) * lifetime_;
                const double age = time - born;
                if (age >= life) continue;
                const double speed = spread(cell.velocity, cell.velocityRange, key, 2);
                // The range is the full width of the cone: a range of π/2 spreads up to π/4 to
                // either side.
                const double angle = cell.emissionLongitude + cell.emissionRange * (unit(key, 3) - 0.5);
                const Point origin = spawnOffset(key);
                Particle p;
                p.cellIndex = ci;
                p.age = age;
                // Position in closed form, start + velocity × age + acceleration × age² / 2: at
                // angle 0, speed 100, acceleration 50 and age 2 the particle is 200 + 100 = 300 to
                // the right of its origin.
                p.position = {emitterPosition_.x + origin.x + speed * std::cos(angle) * age + cell.xAcceleration * age * age / 2,
                              emitterPosition_.y + origin.y + speed * std::sin(angle) * age + cell.yAcceleration * age * age / 2};
                p.scale = spread(cell.scale, cell.scaleRange, key, 4) + cell.scaleSpeed * age;
                p.rotation = spread(cell.spin, cell.spinRange, key, 5) * age;
                const double alpha =
                    std::clamp(spread(cell.color.alpha(), cell.alphaRange, key, 6) + cell.alphaSpeed * age, 0.0, 1.0);
                if (alpha <= 0 || p.scale <= 0) continue;
                p.color = cell.color.withAlphaComponent(alpha);
                p.contents = cell.contents;
                out.push_back(std::move(p));
            }
        }
    }
    return out;
}

std::vector<Particle> EmitterLayer::liveParticles() const { return particlesAt(now()); }

bool EmitterLayer::changesOverTime() const {
    if (cells_.empty()) return false;
    // An open emission counts as changing even when no particle is visible yet; after it stops,
    // the answer stays true until no live particle is left.
    if (!emissions_.empty() && std::isinf(emissions_.back().stop)) return true;
    return !liveParticles().empty();
}

} // namespace ui
