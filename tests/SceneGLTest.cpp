// The scene on a real context: the viewport, projection and fixed GL state that init leaves,
// resizing, the particle clock's exact float sums and the bits of them and of the tick that the
// program gets, a release that leaves no GL object behind, and the fixture's own error recorder.
// Run on desktop OpenGL and, as SceneGLTestES, on the OpenGL ES 3.0 fallback, which has no
// point-sprite enable, point size or polygon mode to check.
#include <cmath>
#include <ios>
#include <vector>

#include "app/Application.h"
#include "camera/FlyCamera.h"
#include "render/ParticleSystem.h"
#include "render/ShaderProgram.h"
#include "tests/support/Bits.h"
#include "tests/support/Constants.h"
#include "tests/support/ExpectedProjection.h"
#include "tests/support/Frame.h"
#include "tests/support/GLContext.h"
#include "tests/support/ParticleReference.h"

namespace {

using reference::kTick;

class SceneGLTest : public GLTest {
  protected:
    Application app{};  // on the shared window, so frames end as the program's do
    Scene& scene = app.scene;
    void SetUp() override {
        GLTest::SetUp();
        app.window = glcontext::window();
    }
    void TearDown() override {
        scene.release();
        GLTest::TearDown();
    }
};

}  // namespace

TEST_F(SceneGLTest, InitBuildsEverythingAndSetsTheFixedState) {
    // Things init must overwrite, so the checks below cannot pass by default.
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    if (!glcontext::es())
        glPointSize(1.0f);
    glClearColor(1, 1, 1, 1);

    scene.init(800, 600);

    ASSERT_NE(nullptr, scene.program);
    EXPECT_TRUE(scene.program->linked);
    ASSERT_NE(nullptr, scene.camera);
    EXPECT_EQ(reference::kCameraStart, scene.camera->position);
    ASSERT_NE(nullptr, scene.particles);
    EXPECT_EQ(reference::kParticleCount, scene.particles->particleCount);
    EXPECT_EQ(expectedProjection(800, 600), scene.projection);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(800, viewport[2]);
    EXPECT_EQ(600, viewport[3]);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(GL_CCW, value);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(GL_SRC_ALPHA, value);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, value);
    if (!glcontext::es()) {  // ES has none of these: every point is a sprite, sized by the shader
        EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE));
        GLint polygonMode[2];
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        EXPECT_EQ(GL_FILL, polygonMode[0]);
        EXPECT_EQ(GL_FILL, polygonMode[1]);
        GLfloat pointSize = 0;
        glGetFloatv(GL_POINT_SIZE, &pointSize);
        EXPECT_EQ(static_cast<float>(reference::kPointSize), pointSize);
    }
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(0.0f, clear[0]);
    EXPECT_EQ(0.0f, clear[1]);
    EXPECT_EQ(0.0f, clear[2]);
    EXPECT_EQ(1.0f, clear[3]);
}

TEST_F(SceneGLTest, ResizeSetsViewportAndOnlyTheAspect) {
    scene.init(800, 600);
    const glm::mat4 before = scene.projection;
    struct SizeCase {
        const char* name;
        int width, height;
        GLint viewportWidth, viewportHeight;
    };
    const SizeCase cases[] = {
        {"full HD", 1920, 1080, 1920, 1080},
        {"zero height counts as 1", 640, 0, 640, 1},
        {"zero width counts as 1", 0, 480, 1, 480},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.resize(c.width, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(c.viewportWidth, viewport[2]);
        EXPECT_EQ(c.viewportHeight, viewport[3]);
        EXPECT_EQ(expectedProjection(c.viewportWidth, c.viewportHeight), scene.projection);
        EXPECT_EQ(before[1], scene.projection[1]);  // the vertical field of view stays
        EXPECT_EQ(before[2], scene.projection[2]);
        EXPECT_EQ(before[3], scene.projection[3]);
        for (int r = 0; r < 4; ++r) {
            EXPECT_TRUE(std::isfinite(scene.projection[0][r]));
        }
    }
}

// Sixty ticks are sixty float additions of the tick, never a product: just below 1 s. The next
// frame hands the program that very sum as its clock Time, and as its step H the tick's own bits,
// 0x3C888865, so that motion and ages agree bit for bit.
TEST_F(SceneGLTest, SixtyTicksAreSixtyFloatSumsThatTheFrameHandsOn) {
    scene.init(800, 600);
    float expected = 0.0f;
    float cameraZ = 30.0f;
    for (int i = 0; i < 60; ++i) {
        scene.update();
        expected = expected + kTick;
        cameraZ = cameraZ - 0.1f;  // the camera moves per tick too
    }
    EXPECT_EQ(bits(expected), bits(scene.particles->time));
    EXPECT_LT(scene.particles->time, 1.0f);
    EXPECT_NE(bits(60.0f * kTick), bits(scene.particles->time));
    EXPECT_EQ(cameraZ, scene.camera->position.z);

    glEnable(GL_SCISSOR_TEST);  // the pixels are not looked at
    glScissor(0, 0, 1, 1);
    scene.render();
    glDisable(GL_SCISSOR_TEST);
    const GLuint program = scene.program->id;
    GLfloat time = 0.0f, h = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "Time"), &time);
    glGetUniformfv(program, glGetUniformLocation(program, "H"), &h);
    EXPECT_EQ(bits(expected), bits(time)) << "the program's Time: " << std::hexfloat << time;
    EXPECT_EQ(0x3C888865u, bits(h)) << "the program's H: " << std::hexfloat << h;
}

// Ten seconds of the real scene at one tick per frame: the driver reports no error on the way
// (the fixture fails the test on any), and the release leaves none of the objects behind.
TEST_F(SceneGLTest, SixHundredFramesAndAReleaseLeaveNothingBehind) {
    scene.init(800, 600);
    glcontext::shrinkWindow();  // the pixels are not looked at: one keeps the frames quick
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    for (int f = 0; f < 600; ++f)
        runFrame(app);
    glDisable(GL_SCISSOR_TEST);

    const ParticleSystem& ps = *scene.particles;
    const std::vector<GLuint> buffers = {ps.positionBuffers[0],   ps.positionBuffers[1],
                                         ps.velocityBuffers[0],   ps.velocityBuffers[1],
                                         ps.startTimeBuffers[0],  ps.startTimeBuffers[1],
                                         ps.initialVelocityBuffer};
    const std::vector<GLuint> arrays = {ps.vertexArrays[0], ps.vertexArrays[1]};
    const std::vector<GLuint> feedbacks = {ps.feedbacks[0], ps.feedbacks[1]};
    const GLuint texture = ps.texture;
    const GLuint program = scene.program->id;
    const std::vector<GLuint> shaders = {scene.program->shaderSlots[0],
                                         scene.program->shaderSlots[1]};
    for (GLuint b : buffers)
        ASSERT_TRUE(glIsBuffer(b));
    ASSERT_TRUE(glIsTexture(texture));

    // Unbind first: a bound name stays alive after deletion until it is unbound.
    glUseProgram(0);
    glBindVertexArray(0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    scene.release();

    EXPECT_EQ(nullptr, scene.program);
    EXPECT_EQ(nullptr, scene.particles);
    EXPECT_EQ(nullptr, scene.camera);
    for (GLuint b : buffers)
        EXPECT_FALSE(glIsBuffer(b)) << "buffer " << b;
    for (GLuint a : arrays)
        EXPECT_FALSE(glIsVertexArray(a)) << "vertex array " << a;
    for (GLuint f : feedbacks)
        EXPECT_FALSE(glIsTransformFeedback(f)) << "feedback " << f;
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsProgram(program));
    for (GLuint s : shaders)
        EXPECT_FALSE(glIsShader(s)) << "shader " << s;
}

// The fixture's "no GL error" holds only if errors reach it: a deliberate one must.
TEST_F(SceneGLTest, ADeliberateGLErrorIsRecorded) {
    glcontext::takeErrors();
    glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
    EXPECT_EQ(1u, glcontext::takeErrors().size());
    EXPECT_TRUE(glcontext::takeErrors().empty());
}
