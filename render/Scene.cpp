// The scene's sequencing: building the program, camera and particles in order, keeping the
// viewport and projection in step with the framebuffer, one tick, one frame, and the release.
#include "render/Scene.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "camera/FlyCamera.h"
#include "render/GL.h"
#include "render/GLPlatform.h"
#include "render/ParticleSystem.h"
#include "render/PointSize.h"
#include "render/ShaderProgram.h"

namespace {

// Captured outputs of the update pass, in the order of the particle system's feedback bindings.
const char* const kFeedbackVaryings[3] = {"Position", "Velocity", "StartTime"};

const glm::vec3 kCameraStart(0.0f, 5.0f, 30.0f);
constexpr double kHalfFieldOfView = 0.2617993877991494;  // 15 degrees: a 30 degree field of view
constexpr float kNear = 0.2f;
constexpr float kFar = 400.0f;
constexpr float kPointSize = ORVANEL_POINT_SIZE;

void setFixedState() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glFrontFace(GL_CCW);
    const GLPlatform& platform = glplatform::current();
    platform.fillPolygons();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    platform.enablePointSprites();
    platform.setPointSize(kPointSize);  // in ES the vertex shader writes it
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

Scene::Scene() = default;
Scene::~Scene() = default;

void Scene::init(int width, int height) {
    program = std::make_unique<ShaderProgram>();
    glTransformFeedbackVaryings(program->id, 3, kFeedbackVaryings, GL_SEPARATE_ATTRIBS);
    program->link();
    if (!program->linked)
        return;  // the link log is out; the caller ends the run

    camera = std::make_unique<FlyCamera>();
    camera->position = kCameraStart;
    particles = std::make_unique<ParticleSystem>();
    resize(width, height);
    setFixedState();
}

// A zero size (a minimised window) counts as 1 so the frustum never divides by zero.
void Scene::resize(int width, int height) {
    const int w = width == 0 ? 1 : width;
    const int h = height == 0 ? 1 : height;
    glViewport(0, 0, w, h);
    projection = projectionFor(w, h);
}

// Only the aspect depends on the size: the vertical field of view is fixed.
glm::mat4 Scene::projectionFor(int width, int height) {
    // In double, the product before the division, then rounded once to a float.
    const float top =
        static_cast<float>((0.2 * std::sin(kHalfFieldOfView)) / std::cos(kHalfFieldOfView));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float right = aspect * top;
    return glm::frustum(-right, right, -top, top, kNear, kFar);
}

void Scene::update() {
    particles->time = particles->time + ParticleSystem::kTick;
    if (particles->time >= ParticleSystem::kClockRebaseAt)
        particles->rebaseClock();  // once every 2048 s; other ticks only compare
    camera->advance();
}

void Scene::render() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::mat4 view = camera->viewMatrix();
    glUseProgram(program->id);
    particles->render(*program, projection, view);
}

void Scene::handleKey(int key) {
    camera->handleKey(key);
}

// The context is still current: the particle system and the program delete their GL objects.
void Scene::release() {
    camera.reset();
    particles.reset();
    program.reset();
}
