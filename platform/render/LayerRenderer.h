#pragma once


namespace ui {

class GraphicsContext;
class Layer;

// Draws a layer tree with the values each layer presents at the current clock instant: per
// layer its shadow, background, contents, gradient or shape or particles, its view's own
// drawing, its sublayers (clipped when it masks to bounds) and its border, in an opacity group
// when it is translucent. Hidden layers and everything below them are skipped.
class LayerRenderer {
public:
    // Lets the view layer draw a layer's current look into a picture (what a cross-dissolve
    // fades out). A program calls it once at start-up, before any view exists.
    static void install();

    // Draws `layer` and its tree in the context's current coordinates, which are those of the
    // layer's superlayer (the layer's position and transform are applied).
    static void draw(const Layer& layer, GraphicsContext& context);
    // Draws `layer`'s content and tree in its own bounds' coordinates, ignoring where it sits:
    // what a snapshot of one view shows. The layer itself is drawn even when hidden (a window is
    // hidden until it is made visible); hidden layers below it are not.
    static void drawContentOf(const Layer& layer, GraphicsContext& context);
};

} // namespace ui
