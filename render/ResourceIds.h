/* The ids of the embedded resources: the shader sources of each API, the sprite and the icon.
   Read by the C++ code that asks for them, by the Windows resource script (resources/orvanel.rc,
   through the resource compiler's preprocessor) and by CMake (cmake/ResourceIds.cmake), so it
   holds plain #define lines that all three can read, and nothing else. */
#ifndef ORVANEL_RENDER_RESOURCEIDS_H
#define ORVANEL_RENDER_RESOURCEIDS_H

#define ORVANEL_RESOURCE_VERTEX_SHADER 101      /* "SHADER": particle.vert */
#define ORVANEL_RESOURCE_FRAGMENT_SHADER 102    /* "SHADER": particle.frag */
#define ORVANEL_RESOURCE_SPRITE 103             /* "IMAGE": sprite.png */
#define ORVANEL_RESOURCE_ICON 104               /* "IMAGE": icon.png, 64 x 64 pixels */
#define ORVANEL_RESOURCE_VERTEX_SHADER_ES 105   /* "SHADER": particle_es.vert */
#define ORVANEL_RESOURCE_FRAGMENT_SHADER_ES 106 /* "SHADER": particle_es.frag */

#endif
