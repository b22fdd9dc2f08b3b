// readResource over the table of embedded resources that the build generates for each
// executable. Windows builds use ResourceWin32.cpp instead.
#include "render/Resource.h"

#include <cstring>

namespace {

// A test's own table, or none: then the built-in one is searched.
const EmbeddedResource* testTable = nullptr;
std::size_t testCount = 0;

}  // namespace

ResourceBytes readResource(const char* type, unsigned short id) {
    const EmbeddedResource* table = testTable ? testTable : kEmbeddedResources;
    const std::size_t count = testTable ? testCount : kEmbeddedResourceCount;
    for (std::size_t i = 0; i < count; ++i) {
        const EmbeddedResource& r = table[i];
        if (r.id == id && std::strcmp(r.type, type) == 0)
            return ResourceBytes{r.bytes, r.length, nullptr};
    }
    return ResourceBytes{nullptr, 0, nullptr};  // absent: an empty source, never a crash
}

void freeResource(const ResourceBytes&) {
}  // the table lives as long as the program

void useResourceTable(const EmbeddedResource* table, std::size_t count) {
    testTable = table;
    testCount = count;
}
