// Checks resources/sprite.png, the particle sprite: its format, the reference texels, the hard
// limits on its alpha and colours, the statistics that give it its look, and that make_sprite
// still draws the same pixels. A pure test program: needs no GL.

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kSpritePath = ORVANEL_SOURCE_DIR "/resources/sprite.png";
constexpr int kSize = 256;
// Distances are measured from (127.5, 127.5), the point where the four middle texels meet, so
// the square is symmetric about it.
constexpr double kMid = 127.5;
constexpr int kAlphaCeiling = 191;

struct Texel {
    int r, g, b, a;
};

struct Colour {
    double r, g, b;
};

// A picture decoded with rows counted from the top as an image viewer shows them (FreeImage keeps
// the bottom row first). The committed sprite is decoded once.
class Picture {
  public:
    static const Picture& sprite() {
        static const Picture picture(kSpritePath);
        return picture;
    }

    explicit Picture(const std::string& path) {
        FreeImage_Initialise(FALSE);
        format_ = FreeImage_GetFileType(path.c_str(), 0);
        FIBITMAP* dib = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
        if (dib == nullptr) {
            return;
        }
        width_ = FreeImage_GetWidth(dib);
        height_ = FreeImage_GetHeight(dib);
        bpp_ = FreeImage_GetBPP(dib);
        colourType_ = FreeImage_GetColorType(dib);
        if (width_ == kSize && height_ == kSize && bpp_ == 32) {
            decode(dib);
        }
        FreeImage_Unload(dib);
    }

    bool loaded() const { return !texels_.empty(); }
    FREE_IMAGE_FORMAT format() const { return format_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    unsigned bitsPerPixel() const { return bpp_; }
    FREE_IMAGE_COLOR_TYPE colourType() const { return colourType_; }

    const Texel& at(int col, int row) const { return texels_[row * kSize + col]; }

    template <typename Visit> void forEach(Visit visit) const {
        for (int row = 0; row < kSize; ++row) {
            for (int col = 0; col < kSize; ++col) {
                visit(col, row, at(col, row));
            }
        }
    }

  private:
    void decode(FIBITMAP* dib) {
        texels_.resize(kSize * kSize);
        for (int row = 0; row < kSize; ++row) {
            const BYTE* line = FreeImage_GetScanLine(dib, kSize - 1 - row);
            for (int col = 0; col < kSize; ++col) {
                const BYTE* px = line + 4 * col;
                texels_[row * kSize + col] = {px[FI_RGBA_RED], px[FI_RGBA_GREEN], px[FI_RGBA_BLUE],
                                              px[FI_RGBA_ALPHA]};
            }
        }
    }

    FREE_IMAGE_FORMAT format_ = FIF_UNKNOWN;
    unsigned width_ = 0, height_ = 0, bpp_ = 0;
    FREE_IMAGE_COLOR_TYPE colourType_ = FIC_MINISBLACK;
    std::vector<Texel> texels_;
};

double distanceFromMid(int col, int row) {
    return std::hypot(col - kMid, row - kMid);
}

bool onBorder(int col, int row) {
    return col == 0 || row == 0 || col == kSize - 1 || row == kSize - 1;
}

// Every test reads texels, so each starts by making sure there are texels to read.
class SpritePictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(picture().loaded()) << "could not decode a 256x256 32-bit " << kSpritePath;
    }
    static const Picture& picture() { return Picture::sprite(); }
};

// Mean alpha over texels whose distance from the middle lies in [lo, hi).
double meanAlphaInRing(const Picture& pic, double lo, double hi) {
    double sum = 0.0;
    int count = 0;
    pic.forEach([&](int col, int row, const Texel& t) {
        const double d = distanceFromMid(col, row);
        if (d >= lo && d < hi) {
            sum += t.a;
            ++count;
        }
    });
    return count > 0 ? sum / count : 0.0;
}

// Alpha-weighted mean colour over texels whose distance from the middle lies in [lo, hi): what
// the ring looks like when blended, since faint texels contribute little.
Colour colourInRing(const Picture& pic, double lo, double hi) {
    double r = 0.0, g = 0.0, b = 0.0, weight = 0.0;
    pic.forEach([&](int col, int row, const Texel& t) {
        const double d = distanceFromMid(col, row);
        if (d >= lo && d < hi) {
            r += t.r * t.a;
            g += t.g * t.a;
            b += t.b * t.a;
            weight += t.a;
        }
    });
    return weight > 0.0 ? Colour{r / weight, g / weight, b / weight} : Colour{0.0, 0.0, 0.0};
}

// Distance of the outermost texel with alpha >= 16 along a ray from the middle.
double outlineRadius(const Picture& pic, double angle) {
    double last = 0.0;
    for (double step = 0.0;; step += 0.25) {
        const int col = static_cast<int>(std::lround(kMid + step * std::cos(angle)));
        const int row = static_cast<int>(std::lround(kMid + step * std::sin(angle)));
        if (col < 0 || row < 0 || col >= kSize || row >= kSize) {
            return last;
        }
        if (pic.at(col, row).a >= 16) {
            last = distanceFromMid(col, row);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Format and exact content.

TEST_F(SpritePictureTest, IsA256Square32BitRgbaPng) {
    const Picture& pic = picture();
    EXPECT_EQ(pic.format(), FIF_PNG);
    EXPECT_EQ(pic.width(), 256u);
    EXPECT_EQ(pic.height(), 256u);
    EXPECT_EQ(pic.bitsPerPixel(), 32u);
    EXPECT_EQ(pic.colourType(), FIC_RGBALPHA);
}

TEST_F(SpritePictureTest, ReferenceTexelsAreExact) {
    struct Case {
        int col, row;
        Texel expected;
    };
    const Case cases[] = {
        {128, 128, {44, 250, 62, 129}},   // middle of the green core
        {189, 167, {21, 207, 183, 191}},  // crest of the brightest wisp
        {128, 0, {9, 253, 242, 33}},      // top edge, where a tongue of smoke reaches it
        {128, 255, {0, 254, 254, 21}},    // bottom edge
        {192, 192, {0, 255, 255, 128}},   // dense cyan smoke below and right
        {0, 0, {0, 0, 0, 0}},             // the four corners are empty and black
        {255, 0, {0, 0, 0, 0}},
        {0, 255, {0, 0, 0, 0}},
        {255, 255, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("texel (" + std::to_string(c.col) + ", " + std::to_string(c.row) + ")");
        const Texel& t = picture().at(c.col, c.row);
        EXPECT_EQ(t.r, c.expected.r);
        EXPECT_EQ(t.g, c.expected.g);
        EXPECT_EQ(t.b, c.expected.b);
        EXPECT_EQ(t.a, c.expected.a);
    }
}

TEST_F(SpritePictureTest, AlphaNeverExceedsTheCeiling) {
    int highest = 0;
    picture().forEach([&](int, int, const Texel& t) { highest = std::max(highest, t.a); });
    EXPECT_EQ(highest, kAlphaCeiling);
}

// Empty texels must stay out in the corners: a hole inside the puff, or a gap where the smoke
// meets the middle of a side, would show as a dark notch when particles overlap.
TEST_F(SpritePictureTest, TransparentTexelsLieOnlyInTheCorners) {
    int misplaced = 0;
    std::string first;
    picture().forEach([&](int col, int row, const Texel& t) {
        // A corner: at least 124 texels from the middle and off the middle 80 texels of a side.
        const bool inCorner = distanceFromMid(col, row) >= 124.0 && std::fabs(col - kMid) >= 40.0 &&
                              std::fabs(row - kMid) >= 40.0;
        if (t.a == 0 && !inCorner && misplaced++ == 0) {
            first = "(" + std::to_string(col) + ", " + std::to_string(row) + ")";
        }
    });
    EXPECT_EQ(misplaced, 0) << "first transparent texel outside a corner: " << first;
}

TEST_F(SpritePictureTest, VisibleTexelsStayInTheGreenToCyanPalette) {
    int outside = 0;
    std::string first;
    picture().forEach([&](int col, int row, const Texel& t) {
        const bool inPalette = t.g >= 203 && t.r <= 104 && t.b >= 53;
        if (t.a > 0 && !inPalette && outside++ == 0) {
            first = "(" + std::to_string(col) + ", " + std::to_string(row) +
                    ") = " + std::to_string(t.r) + "," + std::to_string(t.g) + "," +
                    std::to_string(t.b);
        }
    });
    EXPECT_EQ(outside, 0) << "first visible texel outside the palette: " << first;
}

// The sides of the square may carry only faint smoke, or the quad's straight edge would show.
TEST_F(SpritePictureTest, BorderTexelsAreFaint) {
    int brightest = 0;
    picture().forEach([&](int col, int row, const Texel& t) {
        if (onBorder(col, row)) {
            brightest = std::max(brightest, t.a);
        }
    });
    EXPECT_LE(brightest, 55);
}

// ------------------------------------------------------------------------------------------------
// Statistics. The picture is drawn from noise, so these have tolerances; each is set where a
// change would start to show in the running fountain, not at what the current file happens to
// measure.

TEST_F(SpritePictureTest, TransparentAreaIsAboutATenthAndMostlyBlack) {
    int transparent = 0, black = 0;
    picture().forEach([&](int, int, const Texel& t) {
        if (t.a == 0) {
            ++transparent;
            black += (t.r == 0 && t.g == 0 && t.b == 0) ? 1 : 0;
        }
    });
    // 9.2 % of 65536 is about 6030 texels; +-1.5 points moves the corners' cut-off by a few
    // texels, which is invisible, while a larger change makes the puff look round or square.
    EXPECT_NEAR(transparent / 65536.0, 0.092, 0.015);
    // 95 % black: only the texels right at the outline keep the smoke's colour (to stop a dark
    // fringe under filtering). Down to 88 % still means a thin band; below, colour is leaking.
    ASSERT_GT(transparent, 0);
    EXPECT_NEAR(static_cast<double>(black) / transparent, 0.95, 0.07);
}

TEST_F(SpritePictureTest, SmokeReachesAboutHalfOfTheBorder) {
    int covered = 0, border = 0;
    picture().forEach([&](int col, int row, const Texel& t) {
        if (onBorder(col, row)) {
            ++border;
            covered += t.a > 0 ? 1 : 0;
        }
    });
    // 53 % of the 1020 border texels; +-6 points is about 15 texels per side, which only shifts
    // where the empty corners begin.
    EXPECT_NEAR(static_cast<double>(covered) / border, 0.53, 0.06);
}

TEST_F(SpritePictureTest, AlphaLevelsGiveASoftPuff) {
    double sum = 0.0;
    int dense = 0, atCeiling = 0;
    picture().forEach([&](int, int, const Texel& t) {
        sum += t.a;
        dense += t.a >= 160 ? 1 : 0;
        atCeiling += t.a == kAlphaCeiling ? 1 : 0;
    });
    // Mean 84: +-4 is about 5 % of the brightness of a blended particle, below what shows.
    EXPECT_NEAR(sum / 65536.0, 84.0, 4.0);
    // 4 % of texels at 160 or more are the bright streaks; +-1.5 points keeps them streaks
    // rather than none or a bright mass.
    EXPECT_NEAR(dense / 65536.0, 0.04, 0.015);
    // Only the crest of the brightest wisp reaches the ceiling (8 texels); a couple of dozen
    // would already read as a clipped flat patch.
    EXPECT_GE(atCeiling, 1);
    EXPECT_LE(atCeiling, 24);
}

TEST_F(SpritePictureTest, AlphaFallsOffWithDistanceLikeSmoke) {
    struct Ring {
        double lo, hi, meanAlpha;
    };
    // Slightly thinner in the middle, densest in a broad ring, then a long fall to the rim.
    const Ring rings[] = {
        {0, 32, 129},   {48, 80, 140},  {80, 96, 121}, {96, 112, 89},
        {112, 128, 50}, {128, 144, 18}, {144, 160, 4},
    };
    for (const Ring& ring : rings) {
        SCOPED_TRACE("ring " + std::to_string(ring.lo) + "-" + std::to_string(ring.hi));
        // +-8 alpha (about 3 % opacity) per ring: enough for the noise, too little to move the
        // fall-off by more than a few texels.
        EXPECT_NEAR(meanAlphaInRing(picture(), ring.lo, ring.hi), ring.meanAlpha, 8.0);
    }
}

TEST_F(SpritePictureTest, HueRunsFromGreenCoreToCyanRim) {
    struct Ring {
        double lo, hi;
        Colour expected;
    };
    const Ring rings[] = {
        {0, 16, {44, 248, 67}},    {48, 64, {50, 238, 118}},  {80, 96, {26, 249, 191}},
        {112, 128, {2, 253, 244}}, {128, 400, {1, 253, 250}},
    };
    for (const Ring& ring : rings) {
        SCOPED_TRACE("ring " + std::to_string(ring.lo) + "-" + std::to_string(ring.hi));
        const Colour c = colourInRing(picture(), ring.lo, ring.hi);
        // +-12 per channel is under 5 % of full scale: the hue of each ring stays the same
        // while the noise moves individual texels around.
        EXPECT_NEAR(c.r, ring.expected.r, 12.0);
        EXPECT_NEAR(c.g, ring.expected.g, 12.0);
        EXPECT_NEAR(c.b, ring.expected.b, 12.0);
    }
}

// The green core sits a little above and right of the middle; find it as the alpha-weighted
// centre of the texels that are more green than cyan.
TEST_F(SpritePictureTest, GreenCoreSitsAboveAndRightOfTheMiddle) {
    double col = 0.0, row = 0.0, weight = 0.0;
    picture().forEach([&](int c, int r, const Texel& t) {
        const double w = t.a * std::max(0, 160 - t.b);
        col += w * c;
        row += w * r;
        weight += w;
    });
    ASSERT_GT(weight, 0.0);
    // Around (140, 110); +-8 texels is small against a core some 130 texels across.
    EXPECT_NEAR(col / weight, 140.0, 8.0);
    EXPECT_NEAR(row / weight, 110.0, 8.0);
}

TEST_F(SpritePictureTest, OuterBandsAreCyanWithLittleRed) {
    struct Region {
        const char* name;
        bool (*contains)(int col, int row);
    };
    const Region regions[] = {
        {"rows 192-255", [](int, int row) { return row >= 192; }},
        {"outer 32 columns", [](int col, int) { return col < 32 || col >= kSize - 32; }},
    };
    for (const Region& region : regions) {
        SCOPED_TRACE(region.name);
        double red = 0.0, blue = 0.0, weight = 0.0;
        picture().forEach([&](int col, int row, const Texel& t) {
            if (region.contains(col, row)) {
                red += t.r * t.a;
                blue += t.b * t.a;
                weight += t.a;
            }
        });
        ASSERT_GT(weight, 0.0);
        // "Little or no red": a blended red of 10 out of 255 is not visible against the cyan,
        // and blue must stay well up for the region to read as cyan.
        EXPECT_LT(red / weight, 10.0);
        EXPECT_GT(blue / weight, 220.0);
    }
}

// A torn outline: depending on direction, the last texel with alpha >= 16 lies between about
// 115 and 158 texels out. A round blob would give nearly the same distance everywhere.
TEST_F(SpritePictureTest, OutlineIsRagged) {
    double nearest = 1e9, farthest = 0.0;
    for (int k = 0; k < 720; ++k) {
        const double r = outlineRadius(picture(), k * 3.14159265358979323846 / 360.0);
        nearest = std::min(nearest, r);
        farthest = std::max(farthest, r);
    }
    // +-5 texels on each end: the outline's character stays while the tongues move a little.
    EXPECT_NEAR(nearest, 115.0, 5.0);
    EXPECT_NEAR(farthest, 158.0, 5.0);
}

// ------------------------------------------------------------------------------------------------
// The committed file is the generator's output: the same pixels, whatever bytes another zlib or
// FreeImage would choose to encode them with.

TEST_F(SpritePictureTest, MakeSpriteRedrawsTheCommittedPixels) {
    const std::string out = ::testing::TempDir() + "orvanel_sprite_check.png";
    std::remove(out.c_str());
    const std::string command = std::string("\"") + MAKE_SPRITE_PATH + "\" \"" + out + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Picture drawn(out);
    std::remove(out.c_str());
    ASSERT_TRUE(drawn.loaded()) << "make_sprite wrote no 256x256 32-bit PNG";
    EXPECT_EQ(drawn.colourType(), picture().colourType());
    int differing = 0;
    std::string first;
    picture().forEach([&](int col, int row, const Texel& t) {
        const Texel& d = drawn.at(col, row);
        if ((d.r != t.r || d.g != t.g || d.b != t.b || d.a != t.a) && differing++ == 0) {
            first = "(" + std::to_string(col) + ", " + std::to_string(row) + ")";
        }
    });
    EXPECT_EQ(differing, 0) << "resources/sprite.png is not what make_sprite draws; first "
                            << "differing texel " << first;
}

}  // namespace
