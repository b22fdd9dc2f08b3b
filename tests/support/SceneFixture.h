// A real scene, built on the shared context before each GL test that derives from SceneFixture
// and released after it.
#pragma once

#include "render/Scene.h"
#include "tests/support/GLContext.h"

class SceneFixture : public GLTest {
  protected:
    Scene scene;

    void SetUp() override {
        GLTest::SetUp();
        scene.init(800, 600);
    }

    void TearDown() override {
        glDisable(GL_SCISSOR_TEST);
        scene.release();
        GLTest::TearDown();
    }

    // For tests of the captured state only: one pixel keeps the sprites from costing time.
    void drawNothingVisible() {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    }
};
