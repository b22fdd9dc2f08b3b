// A real scene, built on the shared context before each GL test that derives from SceneFixture
// and released after it.
#pragma once

#include "app/Application.h"
#include "render/Scene.h"
#include "tests/support/Frame.h"
#include "tests/support/GLContext.h"

class SceneFixture : public GLTest {
  protected:
    Application app{};  // on the shared window, so frames end as the program's do
    Scene& scene = app.scene;

    void SetUp() override {
        GLTest::SetUp();
        app.window = glcontext::window();
        scene.init(800, 600);
        ASSERT_NE(nullptr, scene.particles) << "the shipped scene did not build";
    }

    void TearDown() override {
        glDisable(GL_SCISSOR_TEST);
        scene.release();
        GLTest::TearDown();
    }

    // `count` frames of `ticks` ticks each, as the frame loop runs them.
    void frames(int count, int ticks = 1) {
        for (int f = 0; f < count; ++f)
            runFrame(app, ticks);
    }

    // For tests of the captured state only: one pixel keeps the sprites from costing time.
    void drawNothingVisible() {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    }
};
