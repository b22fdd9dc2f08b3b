// Reads the Windows build's resources through readResource (render/ResourceWin32.cpp) and
// prints each one as "TYPE ID STATE LENGTH HEX". tests/windows/check.sh builds it with the
// resource script, runs it under wine and compares the bytes with the files in resources/.
#include "render/Resource.h"

#include <cstdio>

namespace {

struct Lookup {
    const char* type;
    unsigned short id;
};

// The four shipped resources, then lookups that must miss: an unused id, and ids that exist
// only under the other type name, so a lookup that ignores the type is caught.
// The ids are written out on purpose rather than read from render/ResourceIds.h: they are the
// numbers the executable must answer to, and check.sh matches these lines against them.
const Lookup kLookups[] = {
    {"SHADER", 101}, {"SHADER", 102}, {"IMAGE", 103}, {"IMAGE", 104},
    {"SHADER", 999}, {"IMAGE", 101},  {"SHADER", 103},
};

// "found" when bytes came back, "absent" for the empty result {nullptr, 0, nullptr}, and
// "broken" for any other mix, which the caller could not tell apart from either.
const char* stateOf(const ResourceBytes& r) {
    if (r.bytes != nullptr && r.handle != nullptr)
        return "found";
    if (r.bytes == nullptr && r.length == 0 && r.handle == nullptr)
        return "absent";
    return "broken";
}

void printResource(const Lookup& lookup, const ResourceBytes& r) {
    std::printf("%s %u %s %lu ", lookup.type, static_cast<unsigned>(lookup.id), stateOf(r),
                static_cast<unsigned long>(r.length));
    for (std::size_t i = 0; r.bytes != nullptr && i < r.length; ++i)
        std::printf("%02x", static_cast<unsigned>(r.bytes[i]));
    std::printf("\n");
}

}  // namespace

int main() {
    for (const Lookup& lookup : kLookups) {
        const ResourceBytes r = readResource(lookup.type, lookup.id);
        printResource(lookup, r);
        freeResource(r);  // also for an absent one: that must do nothing
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
