// The main of every test binary: what a program does at start-up before its first view, then
// GoogleTest.

#include <gtest/gtest.h>

#include "platform/render/LayerRenderer.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ui::LayerRenderer::install();
    return RUN_ALL_TESTS();
}
