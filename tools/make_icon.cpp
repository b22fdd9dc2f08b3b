// Draws the program's desktop icon from the sprite picture: a still of the fountain, puffs of the
// sprite thrown up in a cone and fading with age, on a dark rounded tile. Run at build time by
// cmake/Install.cmake as `make_icon SPRITE.png OUTPUT_DIR SIZE...`, which writes
// OUTPUT_DIR/<SIZE>x<SIZE>/apps/orvanel.png for each size, as the hicolor icon theme lays them out,
// and by cmake/Windows.cmake as `make_icon --ico SPRITE.png OUTPUT.ico SIZE...`, which writes the
// same pictures into one Windows icon file for the executable.

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Everything is drawn once at this size and scaled down to each icon size.
constexpr int kCanvas = 512;
constexpr double kPi = 3.14159265358979323846;

// The tile: inset from the canvas edge, with rounded corners, as desktop icons usually are.
constexpr double kTileInset = 24.0;
constexpr double kTileCorner = 88.0;

// The fountain as the program emits it: within 30 degrees of straight up, 1.25 to 1.5 units a
// second, a small downward acceleration, a lifetime of 1.2 s. The ages are spread evenly, as a
// fountain that has run for a while shows them.
constexpr int kParticles = 700;
constexpr double kConeDegrees = 30.0;
constexpr double kSpeedMin = 1.25;
constexpr double kSpeedRange = 0.25;
constexpr double kGravity = -0.05;
constexpr double kLifetime = 1.2;

// Where the fountain sits on the canvas: its source near the bottom of the tile, its top near
// the top, and the size a puff is drawn at (the program draws 30-pixel sprites in an 800 x 600
// window; an icon needs them larger to read at 16 pixels).
constexpr double kSourceX = kCanvas / 2.0;
constexpr double kSourceY = 400.0;
constexpr double kPixelsPerUnit = 160.0;
constexpr double kPuffSize = 120.0;

struct Pixel {
    double r, g, b, a;  // straight (not premultiplied) colour, 0 to 1
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // row 0 at the top

    Pixel& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Pixel& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// A fixed generator, so every build draws the same icon whatever the C library's rand() does.
struct Random {
    std::uint32_t state = 20061u;

    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

// ---------------------------------------------------------------------------------------------
// Reading the sprite.

Picture loadSprite(const char* path) {
    Picture sprite;
    FIBITMAP* file = FreeImage_Load(FIF_PNG, path, PNG_DEFAULT);
    if (file == nullptr)
        return sprite;
    FIBITMAP* dib = FreeImage_ConvertTo32Bits(file);
    FreeImage_Unload(file);
    if (dib == nullptr)
        return sprite;
    sprite.width = static_cast<int>(FreeImage_GetWidth(dib));
    sprite.height = static_cast<int>(FreeImage_GetHeight(dib));
    sprite.pixels.resize(static_cast<std::size_t>(sprite.width) * sprite.height);
    // FreeImage keeps the bottom row first.
    for (int y = 0; y < sprite.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(dib, sprite.height - 1 - y);
        for (int x = 0; x < sprite.width; ++x) {
            const BYTE* px = line + 4 * x;
            sprite.at(x, y) = {px[FI_RGBA_RED] / 255.0, px[FI_RGBA_GREEN] / 255.0,
                               px[FI_RGBA_BLUE] / 255.0, px[FI_RGBA_ALPHA] / 255.0};
        }
    }
    FreeImage_Unload(dib);
    return sprite;
}

// Bilinear lookup at (u, v) in 0..1, clamped at the edges.
Pixel sample(const Picture& sprite, double u, double v) {
    const double x = std::clamp(u * sprite.width - 0.5, 0.0, sprite.width - 1.0);
    const double y = std::clamp(v * sprite.height - 0.5, 0.0, sprite.height - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, sprite.width - 1), y1 = std::min(y0 + 1, sprite.height - 1);
    const double fx = x - x0, fy = y - y0;
    auto mix = [](const Pixel& p, const Pixel& q, double t) {
        return Pixel{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                     p.a + (q.a - p.a) * t};
    };
    return mix(mix(sprite.at(x0, y0), sprite.at(x1, y0), fx),
               mix(sprite.at(x0, y1), sprite.at(x1, y1), fx), fy);
}

// ---------------------------------------------------------------------------------------------
// Drawing.

// How much of the pixel centred at (x, y) the rounded tile covers, with a one-pixel soft edge.
double tileCoverage(double x, double y) {
    const double half = kCanvas / 2.0 - kTileInset;
    const double dx = std::max(std::abs(x - kCanvas / 2.0) - (half - kTileCorner), 0.0);
    const double dy = std::max(std::abs(y - kCanvas / 2.0) - (half - kTileCorner), 0.0);
    const double outside = std::hypot(dx, dy) - kTileCorner;
    return std::clamp(0.5 - outside, 0.0, 1.0);
}

// The tile: near black, a little lighter at the top, so the fountain glows as on the screen.
// Outside the tile the colour is kept and only alpha falls, so scaling down leaves no dark fringe.
Picture drawTile() {
    Picture tile{kCanvas, kCanvas, std::vector<Pixel>(kCanvas * kCanvas)};
    for (int y = 0; y < kCanvas; ++y) {
        const double shade = 0.11 - 0.08 * y / kCanvas;
        for (int x = 0; x < kCanvas; ++x)
            tile.at(x, y) = {shade * 0.8, shade * 0.9, shade * 1.2, tileCoverage(x + 0.5, y + 0.5)};
    }
    return tile;
}

// The program's blend: the sprite's colour faded towards black by the particle's transparency,
// laid over what is there with the sprite's alpha times that transparency.
void drawPuff(Picture& canvas, const Picture& sprite, double cx, double cy, double transparency) {
    const int left = static_cast<int>(std::floor(cx - kPuffSize / 2));
    const int top = static_cast<int>(std::floor(cy - kPuffSize / 2));
    for (int y = std::max(top, 0); y < std::min(top + static_cast<int>(kPuffSize) + 1, kCanvas); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + static_cast<int>(kPuffSize) + 1, kCanvas);
             ++x) {
            const double u = (x + 0.5 - (cx - kPuffSize / 2)) / kPuffSize;
            const double v = (y + 0.5 - (cy - kPuffSize / 2)) / kPuffSize;
            if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0)
                continue;
            const Pixel texel = sample(sprite, u, v);
            const double alpha = texel.a * transparency;
            Pixel& dst = canvas.at(x, y);
            const double cover = tileCoverage(x + 0.5, y + 0.5);  // nothing spills off the tile
            dst.r += (texel.r * transparency - dst.r) * alpha * cover;
            dst.g += (texel.g * transparency - dst.g) * alpha * cover;
            dst.b += (texel.b * transparency - dst.b) * alpha * cover;
        }
    }
}

struct Puff {
    double x, y, age;
};

// Where each particle is at its age, seen from the side: the drift along z only changes depth.
std::vector<Puff> fountain() {
    Random random;
    std::vector<Puff> puffs;
    for (int i = 0; i < kParticles; ++i) {
        const double theta = random.next() * kConeDegrees * kPi / 180.0;
        const double phi = random.next() * 2.0 * kPi;
        const double speed = kSpeedMin + random.next() * kSpeedRange;
        const double age = random.next() * kLifetime;
        const double x = std::cos(phi) * std::sin(theta) * speed * age;
        const double y = std::cos(theta) * speed * age + 0.5 * kGravity * age * age;
        puffs.push_back({kSourceX + x * kPixelsPerUnit, kSourceY - y * kPixelsPerUnit, age});
    }
    // The oldest first: the young bright puffs near the source end on top, as they glow there.
    std::sort(puffs.begin(), puffs.end(), [](const Puff& a, const Puff& b) { return a.age > b.age; });
    return puffs;
}

Picture drawIcon(const Picture& sprite) {
    Picture canvas = drawTile();
    for (const Puff& p : fountain())
        drawPuff(canvas, sprite, p.x, p.y, 1.0 - p.age / kLifetime);
    return canvas;
}

// ---------------------------------------------------------------------------------------------
// Writing the sizes.

FIBITMAP* toBitmap(const Picture& picture) {
    FIBITMAP* dib = FreeImage_Allocate(picture.width, picture.height, 32);
    if (dib == nullptr)
        return nullptr;
    auto byte = [](double c) { return static_cast<BYTE>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
    for (int y = 0; y < picture.height; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& p = picture.at(x, y);
            BYTE* px = line + 4 * x;
            px[FI_RGBA_RED] = byte(p.r);
            px[FI_RGBA_GREEN] = byte(p.g);
            px[FI_RGBA_BLUE] = byte(p.b);
            px[FI_RGBA_ALPHA] = byte(p.a);
        }
    }
    return dib;
}

FIBITMAP* scaledTo(FIBITMAP* full, int size) {
    return size == kCanvas ? FreeImage_Clone(full)
                           : FreeImage_Rescale(full, size, size, FILTER_BILINEAR);
}

bool saveSize(FIBITMAP* full, const std::string& outputDir, int size) {
    const std::string dir =
        outputDir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        return false;
    FIBITMAP* scaled = scaledTo(full, size);
    if (scaled == nullptr)
        return false;
    const bool ok = FreeImage_Save(FIF_PNG, scaled, (dir + "/orvanel.png").c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(scaled);
    return ok;
}

// The PNG file of one size, as saveSize writes it, in memory.
std::vector<BYTE> pngOfSize(FIBITMAP* full, int size) {
    std::vector<BYTE> png;
    FIBITMAP* scaled = scaledTo(full, size);
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* bytes = nullptr;
    DWORD length = 0;
    if (scaled != nullptr && memory != nullptr &&
        FreeImage_SaveToMemory(FIF_PNG, scaled, memory, PNG_DEFAULT) &&
        FreeImage_AcquireMemory(memory, &bytes, &length))
        png.assign(bytes, bytes + length);
    if (memory != nullptr)
        FreeImage_CloseMemory(memory);
    if (scaled != nullptr)
        FreeImage_Unload(scaled);
    return png;
}

void putLittleEndian(std::vector<BYTE>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// A Windows icon file: a directory of 16-byte entries after a 6-byte header, then the images.
// Each image is stored as a PNG file, which Windows reads at every size since Vista; a width or
// height of 256 is written as 0, as the one-byte fields require.
bool saveIco(FIBITMAP* full, const std::string& path, const std::vector<int>& sizes) {
    std::vector<std::vector<BYTE>> images;
    for (int size : sizes) {
        images.push_back(pngOfSize(full, size));
        if (images.back().empty())
            return false;
    }
    std::vector<BYTE> file;
    putLittleEndian(file, 0, 2);  // reserved
    putLittleEndian(file, 1, 2);  // an icon, not a cursor
    putLittleEndian(file, static_cast<std::uint32_t>(sizes.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        putLittleEndian(file, sizes[i] % 256, 1);  // width
        putLittleEndian(file, sizes[i] % 256, 1);  // height
        putLittleEndian(file, 0, 1);               // no palette
        putLittleEndian(file, 0, 1);               // reserved
        putLittleEndian(file, 1, 2);               // colour planes
        putLittleEndian(file, 32, 2);              // bits per pixel
        putLittleEndian(file, static_cast<std::uint32_t>(images[i].size()), 4);
        putLittleEndian(file, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::vector<BYTE>& image : images)
        file.insert(file.end(), image.begin(), image.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out.flush());
}

// Every size argument, or an empty list when one is not a whole number from 1 to `largest`.
std::vector<int> sizesFrom(int count, char** arguments, int largest) {
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long size = std::strtol(arguments[i], &end, 10);
        if (end == arguments[i] || *end != '\0' || size < 1 || size > largest)
            return {};
        sizes.push_back(static_cast<int>(size));
    }
    return sizes;
}

int usage() {
    std::fprintf(stderr, "usage: make_icon SPRITE.png OUTPUT_DIR SIZE...\n"
                         "       make_icon --ico SPRITE.png OUTPUT.ico SIZE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool ico = argc > 1 && std::string(argv[1]) == "--ico";
    const int first = ico ? 2 : 1;  // the sprite's argument; the output and the sizes follow
    if (argc < first + 3)
        return usage();
    const std::vector<int> sizes = sizesFrom(argc - first - 2, argv + first + 2, ico ? 256 : kCanvas);
    if (sizes.empty())
        return usage();
    const char* spritePath = argv[first];
    const char* output = argv[first + 1];

    FreeImage_Initialise(FALSE);
    const Picture sprite = loadSprite(spritePath);
    if (sprite.pixels.empty()) {
        std::fprintf(stderr, "make_icon: cannot read the sprite %s\n", spritePath);
        FreeImage_DeInitialise();
        return 1;
    }
    FIBITMAP* full = toBitmap(drawIcon(sprite));
    int status = full == nullptr ? 1 : 0;
    if (status == 0 && ico && !saveIco(full, output, sizes)) {
        std::fprintf(stderr, "make_icon: cannot write the icon file %s\n", output);
        status = 1;
    }
    for (std::size_t i = 0; status == 0 && !ico && i < sizes.size(); ++i) {
        if (!saveSize(full, output, sizes[i])) {
            std::fprintf(stderr, "make_icon: cannot write the %d-pixel icon into %s\n", sizes[i],
                         output);
            status = 1;
        }
    }
    if (full != nullptr)
        FreeImage_Unload(full);
    FreeImage_DeInitialise();
    return status;
}
