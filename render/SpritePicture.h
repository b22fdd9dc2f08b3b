// The sprite picture, decoded from its embedded PNG and held while ParticleSystem uploads it into
// the sprite texture; the desktop program reads its window icon's picture the same way
// (app/WindowPlatformDesktop.cpp). SpritePictureFreeImage.cpp decodes with FreeImage on the
// desktop; SpritePictureStb.cpp with stb_image in the browser build, where FreeImage does not
// exist. Either way the rows arrive bottom first, as GL takes t = 0.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "render/GL.h"

class SpritePicture {
  public:
    GLsizei width = 0;
    GLsizei height = 0;
    GLenum format = 0;  // the upload format that reads the pixels as red, green, blue, alpha
    const void* pixels = nullptr;  // 4 bytes a pixel, rows bottom first, each 4 * width bytes

    // Decodes resource ("IMAGE", resourceId). A picture that cannot be found or decoded throws
    // std::runtime_error naming the picture (`what`), the resource and the cause.
    explicit SpritePicture(unsigned short resourceId, const char* what = "sprite picture");
    ~SpritePicture();
    SpritePicture(const SpritePicture&) = delete;
    SpritePicture& operator=(const SpritePicture&) = delete;

  private:
    // The one line both decoders throw: the picture, its resource and the cause.
    [[noreturn]] static void failure(const char* what, unsigned short resourceId,
                                     const char* cause) {
        throw std::runtime_error(std::string("orvanel: cannot load the ") + what +
                                 ", resource \"IMAGE\" " + std::to_string(resourceId) + ": " +
                                 cause);
    }

    struct Decoded;  // what the decoder holds until the upload is done
    std::unique_ptr<Decoded> decoded;
};
