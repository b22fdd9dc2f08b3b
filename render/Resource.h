// Embedded resources, built into the executable under the ids of render/ResourceIds.h: the
// shader sources of each API, the sprite picture and the window icon's. readResource finds one
// by type name and numeric id; the shader compiler and the picture loader call it. The program
// never opens a file at run time. Implemented by Resource.cpp over a generated table and, on
// Windows, by ResourceWin32.cpp over the executable's own resources.
#pragma once

#include <cstddef>

// The bytes of one resource, with no terminator of their own. They stay readable until
// freeResource. An absent resource has no bytes and length 0.
struct ResourceBytes {
    const unsigned char* bytes;
    std::size_t length;
    void* handle;  // the loaded resource on Windows; unused with the built-in table
};

ResourceBytes readResource(const char* type, unsigned short id);

// Gives back what readResource locked, once the caller has copied the bytes out.
void freeResource(const ResourceBytes& resource);

// Off Windows the resources live in a table that the build generates into each executable
// (cmake/EmbedResources.cmake).
struct EmbeddedResource {
    const char* type;
    unsigned short id;
    const unsigned char* bytes;
    std::size_t length;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

// Tests swap in a table of their own; nullptr brings back the built-in one.
void useResourceTable(const EmbeddedResource* table, std::size_t count);
