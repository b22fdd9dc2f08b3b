// The embedded resources without a context: the shader sources are stored byte for byte as
// written (CR LF line ends, no final line end on the fragment source, no BOM, no terminator),
// absent resources come back empty, and a test's own table replaces the built-in one.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "render/Resource.h"
#include "render/ResourceIds.h"

namespace {

// Builds the string from pointer and length, so zero bytes inside a PNG are kept and no terminator
// is needed. The result is a copy.
std::string bytesOf(const ResourceBytes& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes), r.length);
}

// Binary mode matters: text mode on Windows would turn CR LF into LF and the comparison would
// fail. A path that cannot be opened yields an empty string, which the caller has to check.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ResourceTest, EmbeddedBytesAreTheFilesExactly) {
    struct FileCase {
        const char* type;
        unsigned short id;
        const char* path;
    };
    // ORVANEL_SOURCE_DIR must expand to a string literal, because it is joined to each path by
    // literal concatenation.
    const FileCase cases[] = {
        {"SHADER", ORVANEL_RESOURCE_VERTEX_SHADER, ORVANEL_SOURCE_DIR "/resources/particle.vert"},
        {"SHADER", ORVANEL_RESOURCE_FRAGMENT_SHADER, ORVANEL_SOURCE_DIR "/resources/particle.frag"},
        {"IMAGE", ORVANEL_RESOURCE_SPRITE, ORVANEL_SOURCE_DIR "/resources/sprite.png"},
        {"IMAGE", ORVANEL_RESOURCE_ICON, ORVANEL_SOURCE_DIR "/resources/icon.png"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.path);
        const ResourceBytes r = readResource(c.type, c.id);
        const std::string file = fileBytes(c.path);
        // Without this stop, an unreadable file and an absent resource would both be empty and
        // compare equal.
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.size(), r.length);
        EXPECT_TRUE(bytesOf(r) == file);  // not EXPECT_EQ: a PNG diff is unreadable
        freeResource(r);
    }
}

// The compiler gets the text as stored, so the storage itself is pinned here.
TEST(ResourceTest, ShaderSourcesAreAsciiWithCrLfLineEnds) {
    struct SourceCase {
        unsigned short id;
        bool endsWithLineEnd;
    };
    const SourceCase cases[] = {{ORVANEL_RESOURCE_VERTEX_SHADER, true},
                                {ORVANEL_RESOURCE_FRAGMENT_SHADER, false}};
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string text = bytesOf(readResource("SHADER", c.id));
        // Must be an ASSERT: text.back() below is undefined on an empty string.
        ASSERT_GT(text.size(), 20u);
        // Searching backwards from position 0 can match only at index 0, so this is a prefix test
        // giving 0 or npos.
        EXPECT_EQ(0u, text.rfind("#version 400\r\n", 0));  // first line; so no BOM either
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char byte = static_cast<unsigned char>(text[i]);
            // Tabs fail here as well: 0x09 is below 0x20 and is not a line-end byte.
            ASSERT_TRUE((byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n')
                << "byte " << int(byte) << " at " << i;
            if (byte == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
            }
            if (byte == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
            }
        }
        // The size test comes first because size() - 2 would wrap around for shorter text and
        // compare would throw.
        const bool endsWithLineEnd =
            text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
        EXPECT_EQ(c.endsWithLineEnd, endsWithLineEnd);
        EXPECT_NE('\0', text.back());
    }
}

TEST(ResourceTest, AbsentResourcesAreEmpty) {
    struct AbsentCase {
        const char* type;
        unsigned short id;
    };
    const unsigned short vertex = ORVANEL_RESOURCE_VERTEX_SHADER;
    // Type and id must match as a pair: two rows join a real id to the other type, and "shader"
    // shows that case counts.
    const AbsentCase cases[] = {{"SHADER", ORVANEL_RESOURCE_SPRITE},
                                {"IMAGE", vertex},
                                {"SHADER", 0},
                                {"", vertex},
                                {"shader", vertex}};
    for (const AbsentCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id));
        const ResourceBytes r = readResource(c.type, c.id);
        EXPECT_EQ(nullptr, r.bytes);
        EXPECT_EQ(0u, r.length);
        // An empty result is released like any other, so freeResource has to accept a null pointer
        // with length 0.
        freeResource(r);
    }
}

TEST(ResourceTest, ATestTableReplacesTheBuiltInOne) {
    // Three bytes with no terminator: reading past the given length would not yield "abc".
    static const unsigned char text[] = {'a', 'b', 'c'};
    const unsigned short vertex = ORVANEL_RESOURCE_VERTEX_SHADER;
    const unsigned short sprite = ORVANEL_RESOURCE_SPRITE;
    // The sprite row is present but holds null and 0, so a listed empty entry is covered as well
    // as an unlisted one.
    const EmbeddedResource table[] = {{"SHADER", vertex, text, 3}, {"IMAGE", sprite, nullptr, 0}};
    useResourceTable(table, 2);
    EXPECT_EQ("abc", bytesOf(readResource("SHADER", vertex)));
    // not in the test's table
    EXPECT_EQ(0u, readResource("SHADER", ORVANEL_RESOURCE_FRAGMENT_SHADER).length);
    EXPECT_EQ(0u, readResource("IMAGE", sprite).length);
    // A null table brings the built-in one back, before the local table goes out of scope. The
    // checks above are EXPECTs, so a failed one still reaches this reset.
    useResourceTable(nullptr, 0);
    EXPECT_EQ(0u, bytesOf(readResource("SHADER", vertex)).rfind("#version 400", 0));
}
