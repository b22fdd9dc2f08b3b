// The shader program on a real context: the embedded sources compile and link, as the scene
// builds them, with the three captured outputs and the whole interface by name; compile and link
// failures print the driver's logs on standard output, byte for byte and in order, and only the
// link decides.
#include <string>
#include <vector>

#include "render/ParticleSystem.h"
#include "render/Resource.h"
#include "render/ResourceIds.h"
#include "render/Scene.h"
#include "render/ShaderProgram.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/GLContext.h"

namespace {

const char* const kVaryings[3] = {"Position", "Velocity", "StartTime"};

const char kBrokenVertex[] = "#version 400\r\nvoid main() { gl_Position = undefinedThing; }";
const char kBrokenFragment[] = "#version 400\r\nout vec4 C;\r\nvoid main() { C = nope; }";

std::string shipped(unsigned short id) {
    const ResourceBytes r = readResource("SHADER", id);
    return std::string(reinterpret_cast<const char*>(r.bytes), r.length);
}

// An info log as the driver holds it, read whole into a buffer larger than any log here: a way
// of reading of its own, so a fault in the program's reading cannot hide in both.
std::string infoLog(GLuint object, bool isProgram) {
    std::vector<char> buffer(1 << 16);
    GLsizei length = 0;
    if (isProgram)
        glGetProgramInfoLog(object, static_cast<GLsizei>(buffer.size()), &length, buffer.data());
    else
        glGetShaderInfoLog(object, static_cast<GLsizei>(buffer.size()), &length, buffer.data());
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The driver's log for compiling `source` as `type`, which the program must print verbatim.
std::string compileLog(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const std::string log = infoLog(shader, false);
    glDeleteShader(shader);
    return log;
}

bool driverSaysLinked(GLuint program) {
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status != 0;
}

std::vector<GLuint> attached(GLuint program) {
    GLuint shaders[8];
    GLsizei count = 0;
    glGetAttachedShaders(program, 8, &count, shaders);
    return std::vector<GLuint>(shaders, shaders + count);
}

// Each test builds the program the way the program itself does: through Scene::init, which
// constructs it, declares the captured outputs and links.
class ShaderProgramGLTest : public GLTest {
  protected:
    Scene scene;

    void TearDown() override {
        scene.release();
        useResourceTable(nullptr, 0);
        GLTest::TearDown();
    }

    // Serves `vertex` and `fragment` as the two "SHADER" resources instead of the shipped sources,
    // and the shipped sprite, so a program that links builds the whole scene.
    void serve(const std::string& vertex, const std::string& fragment) {
        vertexSource = vertex;
        fragmentSource = fragment;
        table[0] = {"SHADER", ORVANEL_RESOURCE_VERTEX_SHADER,
                    reinterpret_cast<const unsigned char*>(vertexSource.data()),
                    vertexSource.size()};
        table[1] = {"SHADER", ORVANEL_RESOURCE_FRAGMENT_SHADER,
                    reinterpret_cast<const unsigned char*>(fragmentSource.data()),
                    fragmentSource.size()};
        for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
            const EmbeddedResource& r = kEmbeddedResources[i];
            // the sprite, not the icon
            if (std::string(r.type) == "IMAGE" && r.id == ORVANEL_RESOURCE_SPRITE)
                table[2] = r;
        }
        useResourceTable(table, 3);
    }

    std::string vertexSource, fragmentSource;
    EmbeddedResource table[3] = {};
};

}  // namespace

TEST_F(ShaderProgramGLTest, ShippedSourcesLinkWithTheWholeInterface) {
    EXPECT_EQ("", captureStdout([&] { scene.init(800, 600); }));  // success prints nothing
    ASSERT_NE(nullptr, scene.program);
    const ShaderProgram& program = *scene.program;
    ASSERT_TRUE(program.linked);
    EXPECT_TRUE(driverSaysLinked(program.id));
    EXPECT_NE(kNoShader, program.shaderSlots[0]);
    EXPECT_NE(kNoShader, program.shaderSlots[1]);
    for (int slot = 2; slot < 5; ++slot)
        EXPECT_EQ(kNoShader, program.shaderSlots[slot]);
    EXPECT_EQ(2u, attached(program.id).size());

    GLint value = 0;
    glGetProgramiv(program.id, GL_TRANSFORM_FEEDBACK_VARYINGS, &value);
    EXPECT_EQ(3, value);
    glGetProgramiv(program.id, GL_TRANSFORM_FEEDBACK_BUFFER_MODE, &value);
    EXPECT_EQ(GL_SEPARATE_ATTRIBS, value);
    const GLenum types[3] = {GL_FLOAT_VEC3, GL_FLOAT_VEC3, GL_FLOAT};
    for (GLuint i = 0; i < 3; ++i) {
        char name[32];
        GLsizei size = 0;
        GLenum type = 0;
        glGetTransformFeedbackVarying(program.id, i, sizeof name, nullptr, &size, &type, name);
        EXPECT_STREQ(kVaryings[i], name);
        EXPECT_EQ(types[i], type);
    }

    for (const char* uniform : {"Time", "H", "Accel", "ParticleLifetime", "MVP", "ParticleTex"})
        EXPECT_NE(-1, glGetUniformLocation(program.id, uniform)) << uniform;
    for (const char* subroutine : {"update", "render"}) {
        EXPECT_NE(GL_INVALID_INDEX, glGetSubroutineIndex(program.id, GL_VERTEX_SHADER, subroutine))
            << subroutine;
    }
    glGetProgramStageiv(program.id, GL_VERTEX_SHADER, GL_ACTIVE_SUBROUTINE_UNIFORMS, &value);
    EXPECT_EQ(1, value);
    EXPECT_EQ(0, glGetSubroutineUniformLocation(program.id, GL_VERTEX_SHADER, "RenderPass"));

    const char* inputs[4] = {"VertexPosition", "VertexVelocity", "VertexStartTime",
                             "VertexInitialVelocity"};
    for (int location = 0; location < 4; ++location)
        EXPECT_EQ(location, glGetAttribLocation(program.id, inputs[location]));
    EXPECT_EQ(0, glGetFragDataLocation(program.id, "FragColor"));
}

// Each row: which stage is broken, hence what must be printed, in order. A fragment stage without
// a vertex stage cannot write the captured outputs; otherwise whether the link succeeds is the
// driver's call (a compatibility context may link a program with no stage at all, or with a
// vertex stage alone); the program must report exactly what the driver decided.
TEST_F(ShaderProgramGLTest, FailuresPrintTheDriverLogsInOrder) {
    struct FailureCase {
        const char* name;
        bool vertexBroken, fragmentBroken;
    };
    const FailureCase cases[] = {
        {"vertex fails: its log, then the link log", true, false},
        {"both fail: two compile logs, vertex first, then the link's outcome", true, true},
        {"fragment fails: links from the vertex stage alone, or prints the link log", false, true},
    };
    const std::string shippedVertex = shipped(ORVANEL_RESOURCE_VERTEX_SHADER);
    const std::string shippedFragment = shipped(ORVANEL_RESOURCE_FRAGMENT_SHADER);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string vertex = c.vertexBroken ? kBrokenVertex : shippedVertex;
        const std::string fragment = c.fragmentBroken ? kBrokenFragment : shippedFragment;
        serve(vertex, fragment);

        const std::string out = captureStdout([&] { scene.init(800, 600); });

        ASSERT_NE(nullptr, scene.program);
        const ShaderProgram& program = *scene.program;
        const bool links = driverSaysLinked(program.id);
        if (c.vertexBroken && !c.fragmentBroken) {
            EXPECT_FALSE(links) << "no stage writes the captured outputs";
        }
        EXPECT_EQ(links, program.linked);
        EXPECT_EQ(links, scene.particles != nullptr);  // only the link decides

        std::string expected;
        if (c.vertexBroken)
            expected += compileLog(GL_VERTEX_SHADER, vertex) + "\n";
        if (c.fragmentBroken)
            expected += compileLog(GL_FRAGMENT_SHADER, fragment) + "\n";
        if (!links)
            expected += infoLog(program.id, true) + "\n";
        EXPECT_EQ(expected, out);

        EXPECT_EQ(c.vertexBroken, program.shaderSlots[0] == kNoShader);
        EXPECT_EQ(c.fragmentBroken, program.shaderSlots[1] == kNoShader);
        const std::vector<GLuint> shaders = attached(program.id);
        EXPECT_EQ(std::size_t(!c.vertexBroken + !c.fragmentBroken), shaders.size());
        for (int slot = 0; slot < 2; ++slot) {
            if (program.shaderSlots[slot] != kNoShader) {
                EXPECT_NE(0, glIsShader(program.shaderSlots[slot]));
            }
        }
        scene.release();
    }
}

// A failed compile's shader object is never deleted; the rest goes with the program.
TEST_F(ShaderProgramGLTest, DestructorDeletesSlotsAndProgramOnly) {
    serve(kBrokenVertex, shipped(ORVANEL_RESOURCE_FRAGMENT_SHADER));
    GLuint failed = 0;
    captureStdout(
        [&] { failed = compileShaderResource(GL_VERTEX_SHADER, ORVANEL_RESOURCE_VERTEX_SHADER); });
    EXPECT_EQ(kNoShader, failed);
    // Shader names are handed out in order, so the failed one is the name just below the next.
    const GLuint probe = glCreateShader(GL_VERTEX_SHADER);
    const GLuint failedName = probe - 1;
    glDeleteShader(probe);
    EXPECT_NE(0, glIsShader(failedName));

    useResourceTable(nullptr, 0);
    GLuint programName = 0;
    GLuint vertex = 0;
    GLuint fragment = 0;
    {
        ShaderProgram program;
        program.link();
        ASSERT_TRUE(program.linked);
        programName = program.id;
        vertex = program.shaderSlots[0];
        fragment = program.shaderSlots[1];
    }
    EXPECT_EQ(0, glIsProgram(programName));
    EXPECT_EQ(0, glIsShader(vertex));
    EXPECT_EQ(0, glIsShader(fragment));
    EXPECT_NE(0, glIsShader(failedName));
    glDeleteShader(failedName);
}

// Only the marker 65535 means empty: a real shader object of that name is neither attached
// nor deleted.
TEST_F(ShaderProgramGLTest, AShaderNamed65535CountsAsEmpty) {
    std::vector<GLuint> filler;
    GLuint name = 0;
    while (name < kNoShader && filler.size() < 70000) {
        name = glCreateShader(GL_FRAGMENT_SHADER);
        filler.push_back(name);
    }
    ASSERT_EQ(kNoShader, name) << "the driver hands out shader names out of order";
    filler.pop_back();
    for (GLuint f : filler)
        glDeleteShader(f);

    {
        // Slots 3 to 5 hold 65535, which now names a real shader object.
        ShaderProgram program;
        for (GLuint shader : attached(program.id))
            EXPECT_NE(kNoShader, shader);
    }
    EXPECT_NE(0, glIsShader(kNoShader));
    glDeleteShader(kNoShader);
}
