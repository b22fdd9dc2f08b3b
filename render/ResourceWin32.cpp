// readResource over the executable's own resources (resources/orvanel.rc), for Windows builds;
// the shader compiler and the sprite loader call it. Elsewhere render/Resource.cpp searches the
// table that the build generates instead.
#include "render/Resource.h"

#include <cstring>
#include <string>
#include <windows.h>

namespace {

// Resource type names are ASCII, so each char maps to the same wchar_t. Our names are short
// enough for the string's inline buffer: no heap allocation at all.
std::wstring widenAscii(const char* ascii) {
    const std::size_t length = std::strlen(ascii);
    std::wstring wide(length, L'\0');
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(ascii[i]));
    return wide;
}

const ResourceBytes kAbsent{nullptr, 0, nullptr};

}  // namespace

ResourceBytes readResource(const char* type, unsigned short id) {
    // No module handle: the resources are in the executable itself.
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), widenAscii(type).c_str());
    if (found == nullptr)
        return kAbsent;  // absent: an empty source, never a crash

    const HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr)
        return kAbsent;

    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) {
        FreeResource(loaded);
        return kAbsent;
    }
    const DWORD length = SizeofResource(nullptr, found);
    return ResourceBytes{static_cast<const unsigned char*>(bytes), length, loaded};
}

void freeResource(const ResourceBytes& resource) {
    if (resource.handle != nullptr)
        FreeResource(static_cast<HGLOBAL>(resource.handle));
}
