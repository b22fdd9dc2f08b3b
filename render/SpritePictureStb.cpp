// SpritePicture through stb_image (Debian's libstb-dev), in the browser build: FreeImage does not
// exist there. Only the PNG decoder is compiled in, which keeps the site small.
#include "render/SpritePicture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#include "render/Resource.h"

struct SpritePicture::Decoded {
    stbi_uc* pixels = nullptr;

    ~Decoded() { stbi_image_free(pixels); }
};

SpritePicture::SpritePicture(unsigned short resourceId, const char* what) : decoded(new Decoded) {
    const ResourceBytes resource = readResource("IMAGE", resourceId);
    if (resource.length == 0)
        failure(what, resourceId, "it is not in the executable");
    const int length = static_cast<int>(resource.length);
    int w = 0;
    int h = 0;
    int channels = 0;
    const bool recognised = stbi_info_from_memory(resource.bytes, length, &w, &h, &channels) != 0;
    // stb_image hands the top row first; GL takes the first row as t = 0, which the desktop
    // build's FreeImage gives as the picture's bottom row: flipped here to match.
    stbi_set_flip_vertically_on_load(1);
    decoded->pixels =
        recognised ? stbi_load_from_memory(resource.bytes, length, &w, &h, &channels, 4) : nullptr;
    freeResource(resource);
    if (!decoded->pixels) {
        failure(what, resourceId,
                recognised ? "the picture cannot be decoded"
                           : "not a picture format that can be read");
    }
    width = w;
    height = h;
    format = GL_RGBA;  // four channels asked for: red, green, blue, alpha in that order
    pixels = decoded->pixels;
}

SpritePicture::~SpritePicture() = default;
