#version 400

// A particle vertex shader that compiles but declares none of the outputs the update pass
// captures (Position, Velocity, StartTime): the program cannot link with them as feedback
// varyings. Embedded into orvanel_badlink in place of the real one.

subroutine void RenderPassType();
subroutine uniform RenderPassType RenderPass;

layout (location = 0) in vec3 VertexPosition;

out float Transp;

uniform mat4 MVP;

subroutine (RenderPassType)
void update()
{
    Transp = 0.0;
    gl_Position = vec4(VertexPosition, 1.0);
}

subroutine (RenderPassType)
void render()
{
    Transp = 1.0;
    gl_Position = MVP * vec4(VertexPosition, 1.0);
}

void main()
{
    RenderPass();
}
