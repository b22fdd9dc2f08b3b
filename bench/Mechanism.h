// The bare mechanism the demo is measured against: one transform-feedback update of N points and
// one draw of N blended, textured 30-pixel point sprites, with its own minimal shaders and
// nothing else. frame_bench.cpp builds one per particle count and interleaves it with the Scene.
#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

namespace bench {

class Mechanism {
  public:
    // Particles leave the origin as the demo's do; the texture is textureSize square.
    Mechanism(GLint count, GLsizei textureSize);
    ~Mechanism();
    Mechanism(const Mechanism&) = delete;
    Mechanism& operator=(const Mechanism&) = delete;

    // Sets the GL state the frames rely on; the demo's frames change some of it.
    void begin(const glm::mat4& mvp);
    // Clear, update pass, draw pass. The caller swaps.
    void frame();

  private:
    GLint count;
    float time = 0.0f;
    int half = 0;  // the half the next update reads
    GLuint updateProgram = 0;
    GLuint drawProgram = 0;
    GLint timeInUpdate = -1;
    GLint timeInDraw = -1;
    GLint mvpInDraw = -1;
    GLuint buffers[7] = {};  // position, velocity, start time per half; initial velocity
    GLuint arrays[2] = {};   // arrays[k] reads half k
    GLuint texture = 0;

    void buildPrograms();
    void buildBuffers();
    void buildTexture(GLsizei size);
};

}  // namespace bench
