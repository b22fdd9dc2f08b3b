#version 400

// A particle vertex shader that does not compile: a statement lacks its semicolon and a type
// is misspelt. Embedded into orvanel_badcompile in place of the real one.

layout (location = 0) in vec3 VertexPosition;

out vec3 Position;
out vec3 Velocity;
out float StartTime;

void main()
{
    Position = VertexPosition
    Velocity = vec3(0.0);
    StartTime = flaot(0.0);
}
