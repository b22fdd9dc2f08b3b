// Embedded resources: the two shader sources and the sprite picture, built into the executable.
// readResource finds one by type name and numeric id; the shader compiler and the sprite loader
// call it. The program never opens a file at run time.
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

#ifndef _WIN32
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
#endif
