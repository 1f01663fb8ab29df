#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layers/Layer.h"

namespace ui {

class Image;

// One kind of particle an emitter gives off. Each "...Range" widens its value to a random one in
// value ± range; angles are radians, 0 pointing right, positive turning clockwise on screen.
struct EmitterCell {
    std::string name;
    double birthRate = 0; // particles per second
    double lifetime = 0;  // seconds
    double lifetimeRange = 0;
    double velocity = 0; // points per second
    double velocityRange = 0;
    double xAcceleration = 0;
    double yAcceleration = 0;
    double emissionLongitude = 0;
    double emissionRange = 0; // the whole cone; 2π emits in every direction
    double scale = 1;
    double scaleRange = 0;
    double scaleSpeed = 0; // per second
    double alphaSpeed = 0; // per second, added to the colour's alpha
    double alphaRange = 0;
    Color color = Color::white();
    std::shared_ptr<Image> contents;
    double spin = 0; // radians per second
    double spinRange = 0;
};

enum class EmitterShape { Point, Line, Rectangle, Circle };

// A particle to draw: its centre in the layer's coordinates and how it looks now.
struct Particle {
    std::size_t cellIndex = 0;
    Point position;
    double scale = 1;
    double rotation = 0;
    double age = 0;
    Color color; // the cell's colour with the particle's alpha
    std::shared_ptr<Image> contents;
};

// Gives off particles of its cells. Particles are not simulated step by step: each one's birth,
// path and look follow from the clock and a seeded hash of its number, so the particles at a
// given instant are the same however often (or rarely) they are asked for.
class EmitterLayer : public Layer {
public:
    static std::shared_ptr<EmitterLayer> make();
    EmitterLayer();

    const std::vector<EmitterCell>& emitterCells() const { return cells_; }
    // Emission starts now (again).
    void setEmitterCells(std::vector<EmitterCell> cells);
    Point emitterPosition() const { return emitterPosition_; }
    void setEmitterPosition(Point p);
    Size emitterSize() const { return emitterSize_; }
    void setEmitterSize(Size s);
    EmitterShape emitterShape() const { return emitterShape_; }
    void setEmitterShape(EmitterShape shape);
    // Multiplies every cell's birth rate; 0 stops emitting while the particles in flight live on.
    double birthRate() const { return birthRate_; }
    void setBirthRate(double rate);
    // Multiplies every particle's lifetime.
    double lifetime() const { return lifetime_; }
    void setLifetime(double lifetime);
    std::uint32_t seed() const { return seed_; }
    void setSeed(std::uint32_t seed);

    // The particles alive at clock time `time`, cell by cell, oldest first.
    std::vector<Particle> particlesAt(double time) const;
    // The particles alive now.
    std::vector<Particle> liveParticles() const;

    bool changesOverTime() const override;

    // Most particles a cell shows at once; older ones beyond it are not drawn.
    static constexpr std::size_t maxParticlesPerCell = 4000;

protected:
    EmitterLayer(const EmitterLayer&) = default;
    std::shared_ptr<Layer> copyProperties() const override;

private:
    // A stretch of time during which particles were born at one rate.
    struct Emission {
        double start = 0;
        double stop = std::numeric_limits<double>::infinity();
        double rate = 1; // the layer's birth rate then
        std::uint64_t number = 0;
    };

    Point spawnOffset(std::uint64_t key) const;
    void restartEmission();
    double longestLifetime() const;

    std::vector<EmitterCell> cells_;
    Point emitterPosition_;
    Size emitterSize_;
    EmitterShape emitterShape_ = EmitterShape::Point;
    double birthRate_ = 1;
    double lifetime_ = 1;
    std::uint32_t seed_ = 0;
    std::vector<Emission> emissions_;
    std::uint64_t nextEmission_ = 0;
};

} // namespace ui
