#version 300 es

// The particle fragment shader for OpenGL ES 3.0 and WebGL2: the sprite picture across the
// point, faded towards black and towards transparent by the particle's age, as on the desktop.

precision highp float;

in float Transp;

uniform sampler2D ParticleTex;

layout (location = 0) out vec4 FragColor;

void main()
{
    vec4 texel = texture(ParticleTex, gl_PointCoord);
    FragColor = vec4(mix(vec3(0.0), texel.rgb, Transp), texel.a * Transp);
}
