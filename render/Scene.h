// The scene: everything that is drawn (shader program, particle system, fly camera) and the
// projection that ties it to the window. Embedded in the Application, which drives it from the
// frame loop and the window event handlers.
#pragma once

#include <glm/glm.hpp>

class FlyCamera;
class ParticleSystem;
class ShaderProgram;

class Scene {
  public:
    ShaderProgram* program = nullptr;     // owned; set before linking
    ParticleSystem* particles = nullptr;  // owned; only after a successful link
    FlyCamera* camera = nullptr;          // owned; only after a successful link
    glm::mat4 projection;                 // written only by resize

    void init(int width, int height);
    void resize(int width, int height);
    void update();
    void render();
    void handleKey(int key);
    void release();

    // The frustum for a framebuffer of width x height pixels, neither of them 0.
    static glm::mat4 projectionFor(int width, int height);
};
