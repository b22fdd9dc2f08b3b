#version 400

// The particle fragment shader: the sprite picture across the point, faded towards black and
// towards transparent by the particle's age.

in float Transp;

uniform sampler2D ParticleTex;

layout (location = 0) out vec4 FragColor;

void main()
{
    vec4 texel = texture(ParticleTex, gl_PointCoord);
    FragColor = vec4(mix(vec3(0.0), texel.rgb, Transp), texel.a * Transp);
}