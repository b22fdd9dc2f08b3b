// Checks resources/icon.png, the window icon's picture: it is what make_icon draws at 64 pixels,
// the same picture the desktop entry's icon is drawn from at every size, so the window and the
// dock or menu show the same thing. A pure test program: needs no GL.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kIconPath = ORVANEL_SOURCE_DIR "/resources/icon.png";
const char* const kSpritePath = ORVANEL_SOURCE_DIR "/resources/sprite.png";
constexpr int kSize = 64;

// A 32-bit picture decoded from a file, or none.
struct Bitmap {
    FIBITMAP* dib;
    explicit Bitmap(const std::string& path) : dib(FreeImage_Load(FIF_PNG, path.c_str(), 0)) {}
    ~Bitmap() { FreeImage_Unload(dib); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    bool is32BitSquare(int size) const {
        return dib && FreeImage_GetBPP(dib) == 32 && FreeImage_GetWidth(dib) == unsigned(size) &&
               FreeImage_GetHeight(dib) == unsigned(size);
    }
};

// The same pixels, whatever bytes another zlib or FreeImage would choose to encode them with.
TEST(IconPictureTest, MakeIconRedrawsTheCommittedPixels) {
    FreeImage_Initialise(FALSE);
    const std::string dir = ::testing::TempDir() + "orvanel_icon_check";
    const std::string command = std::string("rm -rf \"") + dir + "\" && \"" + MAKE_ICON_PATH +
                                "\" \"" + kSpritePath + "\" \"" + dir + "\" " +
                                std::to_string(kSize);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Bitmap committed(kIconPath);
    const Bitmap drawn(dir + "/64x64/apps/orvanel.png");
    ASSERT_TRUE(committed.is32BitSquare(kSize)) << "resources/icon.png is not a 64x64 RGBA PNG";
    ASSERT_TRUE(drawn.is32BitSquare(kSize)) << "make_icon wrote no 64x64 RGBA PNG";
    int differing = 0;
    std::string first;
    for (int y = 0; y < kSize; ++y) {
        const BYTE* a = FreeImage_GetScanLine(committed.dib, y);
        const BYTE* b = FreeImage_GetScanLine(drawn.dib, y);
        for (int x = 0; x < 4 * kSize; ++x) {
            if (a[x] != b[x] && differing++ == 0)
                first = "(" + std::to_string(x / 4) + ", " + std::to_string(kSize - 1 - y) + ")";
        }
    }
    EXPECT_EQ(differing, 0) << "resources/icon.png is not what make_icon draws at 64 pixels; "
                            << "first differing pixel " << first;
    EXPECT_EQ(std::system((std::string("rm -rf \"") + dir + "\"").c_str()), 0);
    FreeImage_DeInitialise();
}

}  // namespace
