/* A transform feedback object used for a second and third capture: every capture must start at
 * offset 0 of each bound buffer. One feedback object with three separate buffers captures the
 * same four points three times; after each capture the three buffers and the count of primitives
 * written are compared with what the shader wrote. Prints each capture's result and exits 0 when
 * all are right, 1 when one is not.
 *
 *   cc feedback-object-reuse.c -o feedback-object-reuse -lglfw -lGLESv2
 *   xvfb-run -a ./feedback-object-reuse                            (llvmpipe: right)
 *   GALLIUM_DRIVER=softpipe xvfb-run -a ./feedback-object-reuse    (softpipe: wrong from capture 2)
 *
 * OpenGL ES 3.0, where transform feedback objects are core; the same holds for desktop OpenGL
 * with ARB_transform_feedback2. */
#include <stdio.h>

#include <GLES3/gl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

enum { kPoints = 4, kOutputs = 3, kCaptures = 3 };

static const char* const kVertex =
    "#version 300 es\n"
    "in float A;\n"
    "uniform float F;\n"
    "out float P;\n"
    "out float V;\n"
    "out float S;\n"
    "void main() {\n"
    "    P = A + F;\n"
    "    V = A + 2.0 * F;\n"
    "    S = A + 3.0 * F;\n"
    "    gl_Position = vec4(0.0);\n"
    "}\n";
static const char* const kFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "out vec4 C;\n"
    "void main() { C = vec4(1.0); }\n";

static GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    return shader;
}

static GLuint buildProgram(void) {
    static const char* const varyings[kOutputs] = {"P", "V", "S"};
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
    glTransformFeedbackVaryings(program, kOutputs, varyings, GL_SEPARATE_ATTRIBS);
    glBindAttribLocation(program, 0, "A");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

/* Output k of point i after a capture with uniform F is i + (k + 1) * F. */
static int checkCapture(const GLuint buffers[kOutputs], float f, GLuint written) {
    int right = written == kPoints;
    printf("capture with F = %g: %u primitives written", f, written);
    for (int k = 0; k < kOutputs; ++k) {
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffers[k]);
        const float* values = glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0,
                                               kPoints * sizeof(float), GL_MAP_READ_BIT);
        printf("; binding %d:", k);
        for (int i = 0; i < kPoints; ++i) {
            printf(" %g", values[i]);
            right = right && values[i] == (float)i + (float)(k + 1) * f;
        }
        glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
    }
    printf(right ? "  (right)\n" : "  (WRONG)\n");
    return right;
}

int main(void) {
    if (!glfwInit())
        return 2;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "feedback", NULL, NULL);
    if (!window)
        return 2;
    glfwMakeContextCurrent(window);
    printf("%s, %s\n", (const char*)glGetString(GL_VERSION),
           (const char*)glGetString(GL_RENDERER));
    GLuint program = buildProgram();
    if (!program)
        return 2;
    glUseProgram(program);

    /* The input: four points, A = 0, 1, 2, 3. */
    const float input[kPoints] = {0.0f, 1.0f, 2.0f, 3.0f};
    GLuint inputBuffer, vertexArray;
    glGenBuffers(1, &inputBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, inputBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof input, input, GL_STATIC_DRAW);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glVertexAttribPointer(0, 1, GL_FLOAT, GL_FALSE, 0, NULL);
    glEnableVertexAttribArray(0);

    /* One feedback object, its three bindings set once. */
    GLuint buffers[kOutputs], feedback, query;
    glGenBuffers(kOutputs, buffers);
    glGenTransformFeedbacks(1, &feedback);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedback);
    for (int k = 0; k < kOutputs; ++k) {
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffers[k]);
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, kPoints * sizeof(float), NULL, GL_DYNAMIC_COPY);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, (GLuint)k, buffers[k]);
    }
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glGenQueries(1, &query);

    int right = 1;
    glEnable(GL_RASTERIZER_DISCARD);
    for (int capture = 1; capture <= kCaptures; ++capture) {
        const float f = 10.0f * (float)capture;
        glUniform1f(glGetUniformLocation(program, "F"), f);
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedback);
        glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, query);
        glBeginTransformFeedback(GL_POINTS);
        glDrawArrays(GL_POINTS, 0, kPoints);
        glEndTransformFeedback();
        glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        GLuint written = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &written);
        right = checkCapture(buffers, f, written) && right;
    }
    printf("GL error: 0x%x\n", glGetError());
    glfwTerminate();
    return right ? 0 : 1;
}
