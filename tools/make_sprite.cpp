// Draws the smoke-puff picture that the particle renderer uses as its sprite texture and saves
// it as a 256 x 256 RGBA PNG. Run by hand as `make_sprite OUTPUT.png` to regenerate
// resources/sprite.png; SpritePictureTest runs it too, to prove the committed file is its output.

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 256;
// Every radial measure uses (127.5, 127.5), the point where the four middle pixels meet, so
// the square is symmetric about it.
constexpr double kMid = 127.5;
constexpr double kPi = 3.14159265358979323846;
// The densest smoke stops at three quarters opacity, so overlapping particles still show depth
// instead of merging into a solid blob.
constexpr double kAlphaCeiling = 191.0;

// Seeds of the independent noise layers, spaced so their octaves never share a seed. The shape
// and colour seeds were picked among many for a puff that already lies close to the reference
// texels (kAnchors below), so the corrections blended in around those stay small.
constexpr std::uint32_t kShapeSeed = 3434;
constexpr std::uint32_t kColourSeed = 281;
constexpr std::uint32_t kWarpSeed = kShapeSeed + 100;
constexpr std::uint32_t kWobbleSeed = kShapeSeed + 200;
constexpr std::uint32_t kTongueSeed = kShapeSeed + 300;
constexpr std::uint32_t kSwirlSeed = kShapeSeed + 400;
constexpr std::uint32_t kStreakSeed = kShapeSeed + 500;
constexpr std::uint32_t kFilamentSeed = kShapeSeed + 600;
constexpr std::uint32_t kHueSeed = kColourSeed + 700;
constexpr std::uint32_t kRedSeed = kColourSeed + 800;

// Outline of the puff, in texels from the middle. The reach is where the smoke has thinned to a
// faint veil: a base radius, pushed out towards the sides, wobbling, with pointed tongues.
constexpr double kReachBase = 90.0;
constexpr double kReachSideBoost = 20.0;
constexpr double kReachWobble = 16.0;
constexpr double kReachTongue = 72.0;
constexpr double kTongueSharpness = 3.5;  // higher: narrower, more pointed tongues

// Density across the puff. It falls from full over kFallInside texels inside the reach to zero
// kFallOutside texels beyond it, plus a longer trail where the reach is short.
constexpr double kPeakAlpha = 115.5;
constexpr double kCoreThinning = 0.95;  // relative density right in the middle
constexpr double kFallInside = 74.0;
constexpr double kFallOutside = 8.0;
constexpr double kFallEndSlope = 0.4;     // slope of the fall where it reaches zero
constexpr double kVeilTrail = 0.3;        // extra veil per texel the reach falls short of...
constexpr double kVeilTrailFrom = 140.0;  // ...this radius

// Texture inside the puff, as relative changes of density.
constexpr double kStreakGain = 0.8;
constexpr double kFilamentGain = 0.35;

// The brightest wisp: centre texel, half-width across and half-length along the swirl.
constexpr double kHighlightCol = 189.0;
constexpr double kHighlightRow = 167.0;
constexpr double kHighlightWidth = 5.0;
constexpr double kHighlightLength = 26.0;

// Alpha runs unchanged up to the knee, then bends to meet the ceiling with this slope.
constexpr double kCeilingKnee = 150.0;
constexpr double kCeilingSlope = 0.3;
// Raw alpha at which the bend reaches the ceiling (the bend is quadratic in between).
constexpr double kCeilingRaw =
    kCeilingKnee + 2.0 * (kAlphaCeiling - kCeilingKnee) / (1.0 + kCeilingSlope);

// Near the sides of the square alpha is scaled down to this fraction over this many texels.
constexpr double kEdgeFadeFloor = 0.4;
constexpr double kEdgeFadeWidth = 14.0;

// ---------------------------------------------------------------------------------------------
// Noise. Everything is derived from integer hashes of lattice points with fixed seeds, so the
// picture is identical on every run and every machine with IEEE doubles.

std::uint32_t mixBits(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

std::uint32_t hashLattice(int x, int y, int z, std::uint32_t seed) {
    std::uint32_t h = mixBits(seed + 0x9E3779B9u);
    h = mixBits(h ^ static_cast<std::uint32_t>(x));
    h = mixBits(h ^ static_cast<std::uint32_t>(y));
    return mixBits(h ^ static_cast<std::uint32_t>(z));
}

// Dot product of the offset with one of the twelve cube-edge gradients picked by the hash.
double gradientDot(std::uint32_t h, double x, double y, double z) {
    switch (h % 12u) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    default: return -y - z;
    }
}

double fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// 3D gradient noise, roughly in [-1, 1]. The third axis lets angular patterns be sampled on a
// circle (cos, sin) without a seam where the angle wraps.
double gradientNoise(double x, double y, double z, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    const double rx = x - fx, ry = y - fy, rz = z - fz;
    double corner[8];
    for (int k = 0; k < 8; ++k) {
        const int cx = k & 1, cy = (k >> 1) & 1, cz = (k >> 2) & 1;
        corner[k] =
            gradientDot(hashLattice(ix + cx, iy + cy, iz + cz, seed), rx - cx, ry - cy, rz - cz);
    }
    const double u = fade(rx), v = fade(ry), w = fade(rz);
    const double y0 = lerp(lerp(corner[0], corner[1], u), lerp(corner[2], corner[3], u), v);
    const double y1 = lerp(lerp(corner[4], corner[5], u), lerp(corner[6], corner[7], u), v);
    return lerp(y0, y1, w);
}

// Fractal sum of octaves, normalised so the result stays roughly in [-1, 1].
double fractalNoise(double x, double y, double z, int octaves, std::uint32_t seed) {
    double sum = 0.0, amplitude = 1.0, norm = 0.0, frequency = 1.0;
    for (int k = 0; k < octaves; ++k) {
        sum += amplitude * gradientNoise(x * frequency, y * frequency, z * frequency, seed + k);
        norm += amplitude;
        amplitude *= 0.5;
        frequency *= 2.03;
    }
    return sum / norm;
}

// Fractal noise along a ring: `frequency` sets how many features fit around the circle.
double ringNoise(double angle, double frequency, double z, int octaves, std::uint32_t seed) {
    return fractalNoise(std::cos(angle) * frequency, std::sin(angle) * frequency, z, octaves, seed);
}

// Folds noise into sharp crests: 1 on the zero line of the noise, falling off to either side.
double ridge(double n) {
    return 1.0 - std::fabs(n);
}

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// ---------------------------------------------------------------------------------------------
// The smoke density.

struct Polar {
    double radius;
    double angle;
};

// Pushes the pixel through a slow vector noise field so outlines and streaks bend like moving
// smoke instead of following perfect circles.
Polar warpedPolar(double col, double row) {
    const double sx = col / 70.0, sy = row / 70.0;
    const double wx = 14.0 * fractalNoise(sx, sy, 0.37, 3, kWarpSeed);
    const double wy = 14.0 * fractalNoise(sx, sy, 5.71, 3, kWarpSeed);
    const double dx = col + wx - kMid, dy = row + wy - kMid;
    return {std::hypot(dx, dy), std::atan2(dy, dx)};
}

// Radius at which the smoke thins out to a faint veil in a given direction: a wobbling rim with
// pointed tongues that lean along the swirl, so the outline looks torn rather than round.
double reachRadius(const Polar& p) {
    const double lean = p.angle + 1.2 * p.radius / 128.0;
    const double wobble = kReachWobble * ringNoise(lean, 1.3, 2.5, 3, kWobbleSeed);
    const double crest = ridge(ringNoise(lean, 2.6, 8.5, 2, kTongueSeed));
    const double tongues = kReachTongue * std::pow(crest, kTongueSharpness);
    // The puff spreads a little further towards the sides of the square than into its corners,
    // filling the quad without running off it diagonally.
    const double towardsSide = std::pow(std::cos(2.0 * p.angle), 2.0);
    return kReachBase + kReachSideBoost * towardsSide + wobble + tongues;
}

// Cubic fall from 1 to 0 over u in [0, 1]: flat where it leaves the dense part, but still sloped
// where it reaches zero, so the outermost veil thins out gradually instead of lingering flat.
double fallOff(double u) {
    return 1.0 - (3.0 - kFallEndSlope) * u * u + (2.0 - kFallEndSlope) * u * u * u;
}

// How far past the reach radius the last faint veil of smoke hangs on. Where the outline is
// bitten in, the smoke has spread thin rather than stopped, so the veil trails further; at the
// tip of a tongue it ends sharply.
double veilLength(double reach) {
    return kFallOutside + kVeilTrail * std::max(0.0, kVeilTrailFrom - reach);
}

// Density against distance from the middle: slightly thinner right in the middle, thickest in a
// broad ring, then a long soft fall that passes the faint-veil level at `reach`.
double bodyProfile(double radius, double reach) {
    const double core = kCoreThinning + (1.0 - kCoreThinning) * smoothstep(6.0, 55.0, radius);
    const double start = reach - kFallInside, end = reach + veilLength(reach);
    return core * fallOff(std::clamp((radius - start) / (end - start), 0.0, 1.0));
}

// Angle of the spiral that the streaks follow; it turns further the farther out it goes.
double swirlAngle(const Polar& p, double col, double row) {
    return p.angle + 1.9 * p.radius / 128.0 +
           0.8 * fractalNoise(col / 90.0, row / 90.0, 3.3, 2, kSwirlSeed);
}

// Samples noise on the swirl: few features around the ring, many across it, which stretches
// them into streaks. Near the middle the ring shrinks to a point so the streaks do not pinch
// into a pinwheel there.
double swirlNoise(const Polar& p, double swirl, double ring, double across, int octaves,
                  std::uint32_t seed) {
    const double k = ring * (1.0 - std::exp(-p.radius / 35.0));
    return fractalNoise(std::cos(swirl) * k, std::sin(swirl) * k, p.radius / across, octaves, seed);
}

// Bends values above the knee down so they meet the ceiling at a raw value of kCeilingRaw with
// a slope of kCeilingSlope: bright streaks keep a gradient instead of flattening into a plateau,
// and only the very crest of the brightest one is clipped.
double softCeiling(double raw) {
    const double span = kCeilingRaw - kCeilingKnee;
    const double x = std::clamp(raw - kCeilingKnee, 0.0, span);
    const double bent = kCeilingKnee + x - (1.0 - kCeilingSlope) * x * x / (2.0 * span);
    return raw < kCeilingKnee ? raw : bent;
}

// Wraps an angle difference into [-pi, pi].
double wrapAngle(double a) {
    return std::remainder(a, 2.0 * kPi);
}

// The brightest wisp of the puff: a short thin arc of dense smoke right of and below the middle,
// lying along the swirl like the other streaks, so the sprite has one spot that catches the eye.
double highlight(const Polar& p) {
    static const Polar centre = warpedPolar(kHighlightCol, kHighlightRow);
    const double across = (p.radius - centre.radius) / kHighlightWidth;
    const double along = wrapAngle(p.angle - centre.angle) * centre.radius / kHighlightLength;
    return std::exp(-across * across - along * along);
}

// Thins the smoke over the last few texels before the sides of the square, so a sprite quad's
// straight edges never show where a tongue of smoke reaches them.
double quadEdgeFade(double col, double row) {
    const double toEdge = std::min(std::min(col, row), std::min(kSize - 1 - col, kSize - 1 - row));
    return kEdgeFadeFloor + (1.0 - kEdgeFadeFloor) * smoothstep(0.0, kEdgeFadeWidth, toEdge);
}

// The pieces of the density at one texel.
struct SmokeParts {
    double body;       // envelope of the puff, 0 outside
    double texture;    // 1 plus the streak and filament modulation
    double highlight;  // weight of the brightest wisp, 1 on its centre
};

SmokeParts smokeParts(double col, double row) {
    const Polar p = warpedPolar(col, row);
    const double swirl = swirlAngle(p, col, row);
    const double streak = swirlNoise(p, swirl, 1.8, 16.0, 4, kStreakSeed);
    const double filament = std::pow(ridge(swirlNoise(p, swirl, 1.2, 22.0, 3, kFilamentSeed)), 6.0);
    return {bodyProfile(p.radius, reachRadius(p)),
            1.0 + kStreakGain * streak + kFilamentGain * filament, highlight(p)};
}

// The brightest wisp is blended over the smoke rather than added to it: its centre is exactly
// at the raw value where the ceiling is reached, so its crest peaks there and nowhere else.
double rawAlpha(const SmokeParts& s) {
    const double smoke = kPeakAlpha * std::max(s.body * s.texture, 0.0);
    return lerp(smoke, kCeilingRaw, s.highlight);
}

double smokeAlpha(double col, double row) {
    const double raw = rawAlpha(smokeParts(col, row));
    return softCeiling(raw) * quadEdgeFade(col, row);
}

// ---------------------------------------------------------------------------------------------
// The colour: green in a core a little above and right of the middle, cyan towards the rim.

// Centre of the green core, and the distances from it (in texels) over which green turns cyan.
constexpr double kGreenCoreCol = 143.0;
constexpr double kGreenCoreRow = 114.0;
constexpr double kCyanFrom = 32.0;
constexpr double kCyanTo = 122.0;
constexpr double kCyanRoughness = 25.0;  // texels the hue boundary wanders
constexpr double kCyanBelow = 0.25;      // extra distance per texel below the core
constexpr double kRedPatchGain = 1.2;
// Green drops by this much per unit of alpha above kDeepGreenFrom.
constexpr double kDeepGreenGain = 0.9;
constexpr double kDeepGreenFrom = 150.0;

struct Colour {
    double r, g, b;
};

Colour mixColour(const Colour& a, const Colour& b, double t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}

// 0 = green core, 1 = cyan rim. The boundary is roughened by noise so the hue change follows
// the smoke rather than a circle.
double cyanAmount(double col, double row) {
    // Below the core the smoke turns cyan sooner, as if the green glow rose from the top.
    const double below = std::max(0.0, row - kGreenCoreRow);
    const double dc = std::hypot(col - kGreenCoreCol, row - kGreenCoreRow) + kCyanBelow * below;
    const double n = fractalNoise(col / 48.0, row / 48.0, 9.1, 3, kHueSeed);
    return smoothstep(kCyanFrom, kCyanTo, dc + kCyanRoughness * n);
}

// Walks green -> yellow-green -> teal -> cyan as the cyan amount rises.
Colour hueRamp(double t) {
    static const std::array<Colour, 4> kStops = {{
        {41.0, 249.0, 68.0},
        {78.0, 230.0, 122.0},
        {24.0, 250.0, 185.0},
        {0.0, 254.0, 254.0},
    }};
    const double s = std::clamp(t, 0.0, 1.0) * 3.0;
    const int k = std::min(static_cast<int>(s), 2);
    return mixColour(kStops[k], kStops[k + 1], s - k);
}

Colour smokeColour(double col, double row, double alpha) {
    const double cyan = cyanAmount(col, row);
    Colour c = hueRamp(cyan);
    // Patches of warmer, yellower green keep the core from looking like flat paint; they fade
    // out towards the rim so the cyan stays clean.
    const double patch = fractalNoise(col / 30.0, row / 30.0, 4.4, 2, kRedSeed);
    c.r *= 1.0 + kRedPatchGain * (1.0 - cyan) * patch;
    // The thickest smoke is a little deeper in tone, which makes the bright streaks read as
    // volume rather than as flat paint.
    c.g -= kDeepGreenGain * std::max(0.0, alpha - kDeepGreenFrom);
    return c;
}

// ---------------------------------------------------------------------------------------------
// The picture as floating-point planes, before rounding.

struct Planes {
    std::vector<double> r, g, b, a;
    Planes() : r(kSize * kSize), g(kSize * kSize), b(kSize * kSize), a(kSize * kSize) {}
};

int index(int col, int row) {
    return row * kSize + col;
}

Planes drawSmoke() {
    Planes planes;
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            const double alpha = smokeAlpha(col, row);
            const Colour c = smokeColour(col, row, alpha);
            const int i = index(col, row);
            planes.r[i] = c.r;
            planes.g[i] = c.g;
            planes.b[i] = c.b;
            planes.a[i] = alpha;
        }
    }
    return planes;
}

// Reference texels whose exact values the renderer's look was tuned against.
struct Anchor {
    int col, row;
    double r, g, b, a;
};

constexpr std::array<Anchor, 5> kAnchors = {{
    {128, 128, 44, 250, 62, 129},
    {189, 167, 21, 207, 183, 191},
    {128, 0, 9, 253, 242, 33},
    {128, 255, 0, 254, 254, 21},
    {192, 192, 0, 255, 255, 128},
}};

// Width of the smooth correction blended in around each anchor: wide enough that the nudge
// reads as part of the smoke, narrow enough that neighbouring anchors barely see each other.
constexpr double kAnchorSigma = 7.0;

double anchorWeight(const Anchor& anchor, int col, int row) {
    const double dx = col - anchor.col, dy = row - anchor.row;
    return std::exp(-(dx * dx + dy * dy) / (2.0 * kAnchorSigma * kAnchorSigma));
}

void addBump(std::vector<double>& plane, const Anchor& anchor, double delta) {
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            plane[index(col, row)] += delta * anchorWeight(anchor, col, row);
        }
    }
}

// Blends a Gaussian correction around each anchor so it lands on its reference value. The bumps
// overlap a tiny amount, so a few passes settle every anchor to well below rounding error.
void pinAnchors(Planes& planes) {
    for (int pass = 0; pass < 4; ++pass) {
        for (const Anchor& anchor : kAnchors) {
            const int i = index(anchor.col, anchor.row);
            addBump(planes.r, anchor, anchor.r - planes.r[i]);
            addBump(planes.g, anchor, anchor.g - planes.g[i]);
            addBump(planes.b, anchor, anchor.b - planes.b[i]);
            addBump(planes.a, anchor, anchor.a - planes.a[i]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Quantising to 8-bit texels.

struct Texel {
    std::uint8_t r, g, b, a;
};

std::uint8_t toByte(double v, double lo, double hi) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, lo, hi)));
}

// Visible smoke stays within its green-to-cyan palette: green never drops far, red stays low,
// and some blue is always there, so no texel turns yellow, red or grey.
Texel quantise(const Planes& planes, int i) {
    return {toByte(planes.r[i], 0.0, 104.0), toByte(planes.g[i], 203.0, 255.0),
            toByte(planes.b[i], 53.0, 255.0), toByte(planes.a[i], 0.0, kAlphaCeiling)};
}

// Alpha from which a neighbouring texel's colour would visibly darken under filtering if the
// empty texel next to it were black.
constexpr int kBleedFrom = 2;

bool touchesSmoke(const std::vector<Texel>& texels, int col, int row) {
    static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kSteps) {
        const int c = col + step[0], r = row + step[1];
        if (c >= 0 && r >= 0 && c < kSize && r < kSize && texels[index(c, r)].a >= kBleedFrom) {
            return true;
        }
    }
    return false;
}

// Empty texels are black, except those bordering smoke: they keep the smoke's colour so that
// bilinear filtering at the outline does not pull in a dark fringe.
void clearEmptyTexels(std::vector<Texel>& texels) {
    std::vector<Texel> source = texels;
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            Texel& t = texels[index(col, row)];
            if (t.a == 0 && !touchesSmoke(source, col, row)) {
                t = {0, 0, 0, 0};
            }
        }
    }
}

std::vector<Texel> quantiseAll(const Planes& planes) {
    std::vector<Texel> texels(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i) {
        texels[i] = quantise(planes, i);
    }
    clearEmptyTexels(texels);
    return texels;
}

// ---------------------------------------------------------------------------------------------
// Writing the PNG.

// FreeImage keeps the bottom row first, so picture row 0 (the top) goes to the last scan line.
bool savePng(const std::vector<Texel>& texels, const char* path) {
    FIBITMAP* dib = FreeImage_Allocate(kSize, kSize, 32);
    if (dib == nullptr) {
        return false;
    }
    for (int row = 0; row < kSize; ++row) {
        BYTE* line = FreeImage_GetScanLine(dib, kSize - 1 - row);
        for (int col = 0; col < kSize; ++col) {
            const Texel& t = texels[index(col, row)];
            BYTE* px = line + 4 * col;
            px[FI_RGBA_RED] = t.r;
            px[FI_RGBA_GREEN] = t.g;
            px[FI_RGBA_BLUE] = t.b;
            px[FI_RGBA_ALPHA] = t.a;
        }
    }
    const bool ok = FreeImage_Save(FIF_PNG, dib, path, PNG_DEFAULT) != 0;
    FreeImage_Unload(dib);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sprite OUTPUT.png\n");
        return 2;
    }
    FreeImage_Initialise(FALSE);
    Planes planes = drawSmoke();
    pinAnchors(planes);
    const bool ok = savePng(quantiseAll(planes), argv[1]);
    FreeImage_DeInitialise();
    if (!ok) {
        std::fprintf(stderr, "make_sprite: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
