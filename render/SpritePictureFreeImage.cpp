// SpritePicture through FreeImage, on the desktop: the resource's bytes are copied into a buffer
// that a FreeImage memory stream reads, decoded, and converted to 32 bits a pixel. The bitmaps,
// the stream and the buffer are released when the picture goes, after the upload.
#include "render/SpritePicture.h"

#include <cstring>

#include <FreeImage.h>

#include "render/Resource.h"

struct SpritePicture::Decoded {
    std::unique_ptr<BYTE[]> bytes;  // freed last, after the stream over it was closed
    FIMEMORY* stream = nullptr;
    FIBITMAP* decoded = nullptr;
    FIBITMAP* converted = nullptr;

    ~Decoded() {
        FreeImage_Unload(converted);  // both take a null bitmap
        FreeImage_Unload(decoded);
        if (stream)
            FreeImage_CloseMemory(stream);
    }
};

SpritePicture::SpritePicture(unsigned short resourceId, const char* what) : decoded(new Decoded) {
    const ResourceBytes resource = readResource("IMAGE", resourceId);
    Decoded& d = *decoded;
    d.bytes.reset(new BYTE[resource.length]);
    if (resource.length > 0)
        std::memcpy(d.bytes.get(), resource.bytes, resource.length);
    freeResource(resource);
    if (resource.length == 0)
        failure(what, resourceId, "it is not in the executable");

    d.stream = FreeImage_OpenMemory(d.bytes.get(), static_cast<DWORD>(resource.length));
    const FREE_IMAGE_FORMAT fileType = FreeImage_GetFileTypeFromMemory(d.stream, 0);
    d.decoded = fileType == FIF_UNKNOWN ? nullptr : FreeImage_LoadFromMemory(fileType, d.stream, 0);
    d.converted = d.decoded ? FreeImage_ConvertTo32Bits(d.decoded) : nullptr;
    if (!d.converted) {
        failure(what, resourceId,
                fileType == FIF_UNKNOWN ? "not a picture format that can be read"
                                        : "the picture cannot be decoded");
    }
    width = static_cast<GLsizei>(FreeImage_GetWidth(d.converted));
    height = static_cast<GLsizei>(FreeImage_GetHeight(d.converted));
    // FreeImage stores the bottom row first, which is what GL takes as t = 0: no flip. Its
    // 32-bit pixels lie in memory as blue, green, red, alpha on little-endian machines, which
    // GL_BGRA reads back into red, green, blue, alpha. Rows of 4 * width bytes need no unpack
    // alignment change.
    format = FI_RGBA_RED == 2 ? GL_BGRA : GL_RGBA;
    pixels = FreeImage_GetBits(d.converted);
}

SpritePicture::~SpritePicture() = default;
