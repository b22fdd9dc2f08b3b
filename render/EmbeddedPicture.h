// A picture embedded in the executable (type "IMAGE"), decoded by FreeImage into 32 bits per
// pixel. The sprite texture (ParticleSystem) and the window icon (app/WindowIdentity) read their
// pictures through it. Needs no GL.
#pragma once

#include <vector>

struct FIBITMAP;

class EmbeddedPicture {
  public:
    // Decodes resource "IMAGE" `id`. A picture that is missing or cannot be decoded throws a
    // std::runtime_error: "orvanel: cannot load the WHAT, resource "IMAGE" ID: CAUSE".
    EmbeddedPicture(unsigned short id, const char* what);
    ~EmbeddedPicture();
    EmbeddedPicture(const EmbeddedPicture&) = delete;
    EmbeddedPicture& operator=(const EmbeddedPicture&) = delete;

    int width() const;
    int height() const;

    // FreeImage's own layout: the bottom row first, each pixel's bytes in FreeImage's channel
    // order (FI_RGBA_RED and the rest), rows of 4 * width bytes.
    const unsigned char* bits() const;

    // The same pixels as red, green, blue, alpha bytes, the top row first: the layout that
    // window systems take icons in.
    std::vector<unsigned char> rgbaFromTop() const;

  private:
    FIBITMAP* bitmap;
};
