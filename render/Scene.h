// The scene: everything that is drawn (shader program, particle system, fly camera) and the
// projection that ties it to the window. Embedded in the Application, which drives it from the
// frame loop and the window event handlers.
#pragma once

#include <memory>

#include <glm/glm.hpp>

class FlyCamera;
class ParticleSystem;
class ShaderProgram;

class Scene {
  public:
    std::unique_ptr<ShaderProgram> program;     // set before linking
    std::unique_ptr<ParticleSystem> particles;  // only after a successful link
    std::unique_ptr<FlyCamera> camera;          // only after a successful link
    glm::mat4 projection = glm::mat4(1.0f);     // written by resize

    Scene();
    // Releases what release() has not, so the context must still be current then.
    ~Scene();

    void init(int width, int height);
    void resize(int width, int height);
    void update();
    void render();
    void handleKey(int key);
    void release();

    // The frustum for a framebuffer of width x height pixels, neither of them 0.
    static glm::mat4 projectionFor(int width, int height);
};
