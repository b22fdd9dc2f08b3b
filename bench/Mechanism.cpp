// The bare mechanism (Mechanism.h): two tiny programs, seven buffers, two vertex arrays, one
// texture. Uniform locations are looked up once; a frame sets the clock and issues two draws.
// On the program's OpenGL ES 3.0 fallback the same sources compile as GLSL ES 3.00, and the
// vertex shader sizes the sprites, as ES has no glPointSize.
#include "bench/Mechanism.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "render/GLPlatform.h"
#include "tests/support/ParticleReference.h"

namespace bench {

namespace {

using reference::kLifetime;
constexpr float kStep = reference::kTick;

bool onES() {
    return &glplatform::current() == &kOpenGLES;
}

// The first line of every source: the sources below are GLSL 4.00 and GLSL ES 3.00 alike.
std::string withVersion(const char* source) {
    return std::string(onES() ? "#version 300 es\nprecision highp float;\n" : "#version 400\n") +
           source;
}

const char* const kUpdateSource = R"(
layout (location = 0) in vec3 VertexPosition;
layout (location = 1) in vec3 VertexVelocity;
layout (location = 2) in float VertexStartTime;
layout (location = 3) in vec3 VertexInitialVelocity;
out vec3 Position;
out vec3 Velocity;
out float StartTime;
uniform float Time;
uniform float H;
uniform vec3 Accel;
uniform float Lifetime;
void main() {
    Position = VertexPosition;
    Velocity = VertexVelocity;
    StartTime = VertexStartTime;
    if (Time < StartTime)
        return;
    if (Time - StartTime > Lifetime) {
        Position = vec3(0.0);
        Velocity = VertexInitialVelocity;
        StartTime += Lifetime;
    } else {
        Position += Velocity * H;
        Velocity += Accel * H;
    }
}
)";

const char* const kDrawVertexSource = R"(
layout (location = 0) in vec3 VertexPosition;
layout (location = 2) in float VertexStartTime;
out float Transp;
uniform float Time;
uniform float Lifetime;
uniform mat4 MVP;
void main() {
    Transp = Time >= VertexStartTime ? 1.0 - (Time - VertexStartTime) / Lifetime : 0.0;
    gl_Position = MVP * vec4(VertexPosition, 1.0);
#ifdef GL_ES
    gl_PointSize = 30.0;
#endif
}
)";

const char* const kDrawFragmentSource = R"(
in float Transp;
uniform sampler2D Tex;
layout (location = 0) out vec4 FragColor;
void main() {
    vec4 texel = texture(Tex, gl_PointCoord);
    FragColor = vec4(mix(vec3(0.0), texel.rgb, Transp), texel.a * Transp);
}
)";

// GLSL ES links no program without a fragment stage, even one whose draws are all discarded.
const char* const kUpdateFragmentSource = R"(
layout (location = 0) out vec4 FragColor;
void main() {
    FragColor = vec4(0.0);
}
)";

// A benchmark with a broken shader measures nothing: stop at once.
void check(bool ok, const char* what, GLuint object, bool isProgram) {
    if (ok)
        return;
    char log[4096] = {};
    if (isProgram)
        glGetProgramInfoLog(object, sizeof log, nullptr, log);
    else
        glGetShaderInfoLog(object, sizeof log, nullptr, log);
    std::fprintf(stderr, "bench: %s failed:\n%s\n", what, log);
    std::exit(1);
}

GLuint compile(GLenum type, const char* body) {
    const GLuint shader = glCreateShader(type);
    const std::string text = withVersion(body);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    check(status != 0, "compiling a mechanism shader", shader, false);
    return shader;
}

GLuint link(GLuint program) {
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    check(status != 0, "linking a mechanism program", program, true);
    return program;
}

GLuint updateProgramFromSource() {
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kUpdateSource);
    glAttachShader(program, vs);
    const GLuint fs = onES() ? compile(GL_FRAGMENT_SHADER, kUpdateFragmentSource) : 0;
    if (fs)
        glAttachShader(program, fs);
    const char* const varyings[3] = {"Position", "Velocity", "StartTime"};
    glTransformFeedbackVaryings(program, 3, varyings, GL_SEPARATE_ATTRIBS);
    link(program);
    glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    return program;
}

GLuint drawProgramFromSource() {
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kDrawVertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kDrawFragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    link(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

void upload(GLuint buffer, const std::vector<float>& data, std::size_t floats) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)),
                 data.empty() ? nullptr : data.data(), GL_DYNAMIC_COPY);
}

void attribute(GLuint location, GLuint buffer, GLint components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

}  // namespace

Mechanism::Mechanism(GLint particleCount, GLsizei textureSize) : count(particleCount) {
    buildPrograms();
    buildBuffers();
    buildTexture(textureSize);
}

Mechanism::~Mechanism() {
    glDeleteProgram(updateProgram);
    glDeleteProgram(drawProgram);
    glDeleteBuffers(7, buffers);
    glDeleteVertexArrays(2, arrays);
    glDeleteTextures(1, &texture);
}

// The constants go in once: only the clock changes per frame.
void Mechanism::buildPrograms() {
    updateProgram = updateProgramFromSource();
    drawProgram = drawProgramFromSource();
    glUseProgram(updateProgram);
    glUniform1f(glGetUniformLocation(updateProgram, "H"), kStep);
    glUniform3f(glGetUniformLocation(updateProgram, "Accel"), 0.0f, -0.05f, 0.0f);
    glUniform1f(glGetUniformLocation(updateProgram, "Lifetime"), kLifetime);
    glUseProgram(drawProgram);
    glUniform1f(glGetUniformLocation(drawProgram, "Lifetime"), kLifetime);
    glUniform1i(glGetUniformLocation(drawProgram, "Tex"), 0);
    timeInUpdate = glGetUniformLocation(updateProgram, "Time");
    timeInDraw = glGetUniformLocation(drawProgram, "Time");
    mvpInDraw = glGetUniformLocation(drawProgram, "MVP");
}

// The fountain's initial state from the tests' CPU reference, the demo's own, so both draw the
// same pixels.
void Mechanism::buildBuffers() {
    const std::size_t n = static_cast<std::size_t>(count);
    const reference::Fountain initial = reference::Fountain::initial(count);
    std::vector<float> velocities;
    for (const glm::vec3& v : initial.velocities)
        velocities.insert(velocities.end(), {v.x, v.y, v.z});
    const std::vector<float>& startTimes = initial.startTimes;
    glGenBuffers(7, buffers);
    upload(buffers[0], std::vector<float>(3 * n, 0.0f), 3 * n);  // half 0: the initial state
    upload(buffers[1], velocities, 3 * n);
    upload(buffers[2], startTimes, n);
    upload(buffers[3], {}, 3 * n);  // half 1: written by the first update
    upload(buffers[4], {}, 3 * n);
    upload(buffers[5], {}, n);
    upload(buffers[6], velocities, 3 * n);  // the initial velocities, read-only
    glGenVertexArrays(2, arrays);
    for (int k = 0; k < 2; ++k) {
        glBindVertexArray(arrays[k]);
        attribute(0, buffers[3 * k + 0], 3);
        attribute(1, buffers[3 * k + 1], 3);
        attribute(2, buffers[3 * k + 2], 1);
        attribute(3, buffers[6], 3);
    }
    glBindVertexArray(0);
}

// A soft round spot: what is in it does not change the cost of sampling it.
void Mechanism::buildTexture(GLsizei size) {
    std::vector<unsigned char> texels(4 * static_cast<std::size_t>(size) * size);
    for (GLsizei y = 0; y < size; ++y) {
        for (GLsizei x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size - 0.5f;
            const float dy = (y + 0.5f) / size - 0.5f;
            const float a = std::fmax(0.0f, 1.0f - 2.0f * std::sqrt(dx * dx + dy * dy));
            unsigned char* t = &texels[4 * (static_cast<std::size_t>(y) * size + x)];
            t[0] = t[1] = t[2] = 230;
            t[3] = static_cast<unsigned char>(255.0f * a);
        }
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
}

void Mechanism::begin(const glm::mat4& mvp) {
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);  // the demo leaves its own bound
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!onES()) {  // ES rasterises every point as a sprite, sized by the vertex shader
        glEnable(GL_POINT_SPRITE);
        glPointSize(30.0f);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUseProgram(drawProgram);
    glUniformMatrix4fv(mvpInDraw, 1, GL_FALSE, glm::value_ptr(mvp));
}

// Reads half `half`, writes the other, draws what was written.
void Mechanism::frame() {
    time += kStep;
    const int next = 1 - half;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glUseProgram(updateProgram);
    glUniform1f(timeInUpdate, time);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffers[3 * next + 0]);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 1, buffers[3 * next + 1]);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 2, buffers[3 * next + 2]);
    glEnable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(arrays[half]);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, count);
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);

    glUseProgram(drawProgram);
    glUniform1f(timeInDraw, time);
    glBindVertexArray(arrays[next]);
    glDrawArrays(GL_POINTS, 0, count);
    half = next;
}

}  // namespace bench
