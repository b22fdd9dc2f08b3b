#version 300 es

// The particle vertex shader for OpenGL ES 3.0 and WebGL2, which have no subroutines: the
// uniform RenderPass picks the pass instead. 0 runs `update`, which advances each particle by one
// step and hands its next state to transform feedback; 1 runs `render`, which places it on
// screen, sizes its sprite and works out how transparent its age makes it. The rule is the
// desktop shader's, step for step.

precision highp float;

layout (location = 0) in vec3 VertexPosition;
layout (location = 1) in vec3 VertexVelocity;
layout (location = 2) in float VertexStartTime;
layout (location = 3) in vec3 VertexInitialVelocity;

out vec3 Position;   // captured into feedback binding 0
out vec3 Velocity;   // binding 1
out float StartTime; // binding 2
out float Transp;    // to the fragment shader

uniform int RenderPass;         // 0: update, 1: render
uniform float Time;             // the particle clock, seconds
uniform float H;                // the step of one update pass, seconds
uniform vec3 Accel;             // world units per second squared
uniform float ParticleLifetime; // seconds
uniform mat4 MVP;

void update()
{
    Position = VertexPosition;
    Velocity = VertexVelocity;
    StartTime = VertexStartTime;

    // A particle whose start time is still ahead waits, unchanged.
    if (Time < StartTime)
        return;

    float age = Time - StartTime;
    if (age > ParticleLifetime) {
        // Re-emitted one lifetime later than it last left, not at the current clock, so it
        // keeps its place in the emission schedule whatever the frame timing.
        Position = vec3(0.0);
        Velocity = VertexInitialVelocity;
        StartTime += ParticleLifetime;
    } else {
        // Explicit Euler: the new position uses the velocity from before the step.
        Position += Velocity * H;
        Velocity += Accel * H;
    }
}

void render()
{
    float age = Time - VertexStartTime;
    Transp = 0.0;
    if (Time >= VertexStartTime)
        Transp = 1.0 - age / ParticleLifetime; // not clamped: negative once expired
    gl_Position = MVP * vec4(VertexPosition, 1.0);
    gl_PointSize = 30.0; // ES has no glPointSize: the desktop build sets the same 30 pixels
}

void main()
{
    if (RenderPass == 0)
        update();
    else
        render();
}
