// Decoding of the embedded pictures: the bytes are copied out of the resource, recognised and
// decoded from memory by FreeImage and converted to 32 bits per pixel. Only the converted bitmap
// is kept; the sprite texture and the window icon read it.
#include "render/EmbeddedPicture.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <FreeImage.h>

#include "render/Resource.h"

namespace {

[[noreturn]] void pictureFailure(const char* what, unsigned short id, const char* cause) {
    throw std::runtime_error(std::string("orvanel: cannot load the ") + what +
                             ", resource \"IMAGE\" " + std::to_string(id) + ": " + cause);
}

}  // namespace

EmbeddedPicture::EmbeddedPicture(unsigned short id, const char* what) : bitmap(nullptr) {
    const ResourceBytes resource = readResource("IMAGE", id);
    std::unique_ptr<BYTE[]> bytes(new BYTE[resource.length]);
    if (resource.length > 0)
        std::memcpy(bytes.get(), resource.bytes, resource.length);
    freeResource(resource);
    if (resource.length == 0)
        pictureFailure(what, id, "it is not in the executable");

    FIMEMORY* stream = FreeImage_OpenMemory(bytes.get(), static_cast<DWORD>(resource.length));
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    FIBITMAP* decoded =
        format == FIF_UNKNOWN ? nullptr : FreeImage_LoadFromMemory(format, stream, 0);
    // The converted bitmap owns its pixels: neither the decoded one nor the stream is needed
    // after it.
    bitmap = decoded ? FreeImage_ConvertTo32Bits(decoded) : nullptr;
    FreeImage_Unload(decoded);
    FreeImage_CloseMemory(stream);
    if (!bitmap)
        pictureFailure(what, id,
                       format == FIF_UNKNOWN ? "not a picture format that can be read"
                                             : "the picture cannot be decoded");
}  // the byte buffer is freed here, after the stream over it was closed

EmbeddedPicture::~EmbeddedPicture() {
    FreeImage_Unload(bitmap);
}

int EmbeddedPicture::width() const {
    return static_cast<int>(FreeImage_GetWidth(bitmap));
}

int EmbeddedPicture::height() const {
    return static_cast<int>(FreeImage_GetHeight(bitmap));
}

const unsigned char* EmbeddedPicture::bits() const {
    return FreeImage_GetBits(bitmap);
}

// FreeImage keeps the bottom row first, and on little-endian machines each pixel as blue,
// green, red, alpha: both are turned round here.
std::vector<unsigned char> EmbeddedPicture::rgbaFromTop() const {
    const int w = width();
    const int h = height();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    unsigned char* out = rgba.data();
    for (int row = 0; row < h; ++row) {
        const BYTE* line = FreeImage_GetScanLine(bitmap, h - 1 - row);
        for (int x = 0; x < w; ++x, out += 4) {
            const BYTE* pixel = line + 4 * x;
            out[0] = pixel[FI_RGBA_RED];
            out[1] = pixel[FI_RGBA_GREEN];
            out[2] = pixel[FI_RGBA_BLUE];
            out[3] = pixel[FI_RGBA_ALPHA];
        }
    }
    return rgba;
}
