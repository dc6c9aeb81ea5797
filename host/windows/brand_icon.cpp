// Draws the brand mark (a white "Z" on a rounded square in the brand green) and writes it as a
// one-image .ico file: brand_icon <output.ico>. Runs on the build machine.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int side = 64;
constexpr int samples = 4;  // per axis, for smooth edges
constexpr std::uint32_t brandGreen = 0x3D8A5A;
constexpr std::uint32_t white = 0xFFFFFF;

// Coordinates in units of the icon's side (0..1), y downwards.
bool insideRoundedSquare(double x, double y) {
    constexpr double margin = 2.0 / side;
    constexpr double radius = 0.22;
    const double left = margin + radius;
    const double right = 1.0 - margin - radius;
    const double dx = x < left ? left - x : (x > right ? x - right : 0.0);
    const double dy = y < left ? left - y : (y > right ? y - right : 0.0);
    if (x < margin || x > 1.0 - margin || y < margin || y > 1.0 - margin) return false;
    return dx * dx + dy * dy <= radius * radius;
}

bool insideLetterZ(double x, double y) {
    constexpr double left = 0.27, right = 0.73, top = 0.25, bottom = 0.75, stroke = 0.11;
    if (x < left || x > right || y < top || y > bottom) return false;
    if (y < top + stroke || y > bottom - stroke) return true;
    // The diagonal from the top bar's right end to the bottom bar's left end.
    const double t = (y - (top + stroke)) / (bottom - top - 2 * stroke);
    const double centre = right - stroke * 0.7 - t * (right - left - stroke * 1.4);
    return std::abs(x - centre) <= stroke * 0.75;
}

struct Pixel {
    std::uint8_t blue, green, red, alpha;
};

Pixel shade(int column, int row) {
    int inSquare = 0, inLetter = 0;
    for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
            const double x = (column + (sx + 0.5) / samples) / side;
            const double y = (row + (sy + 0.5) / samples) / side;
            if (!insideRoundedSquare(x, y)) continue;
            ++inSquare;
            if (insideLetterZ(x, y)) ++inLetter;
        }
    }
    const double letter = inSquare ? double(inLetter) / inSquare : 0.0;
    auto channel = [letter](int shift) {
        const double base = (brandGreen >> shift) & 0xFF;
        const double top = (white >> shift) & 0xFF;
        return std::uint8_t(std::lround(base + (top - base) * letter));
    };
    return {channel(0), channel(8), channel(16),
            std::uint8_t(std::lround(255.0 * inSquare / (samples * samples)))};
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(value & 0xFF);
    out.push_back(value >> 8);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A 32-bit bottom-up DIB with its AND mask, as an icon image stores it.
std::vector<std::uint8_t> iconImage() {
    constexpr int maskStride = ((side + 31) / 32) * 4;
    std::vector<std::uint8_t> image;
    put32(image, 40);            // BITMAPINFOHEADER size
    put32(image, side);          // width
    put32(image, side * 2);      // height: colour and mask
    put16(image, 1);             // planes
    put16(image, 32);            // bits per pixel
    put32(image, 0);             // BI_RGB
    put32(image, side * side * 4 + maskStride * side);
    put32(image, 0);
    put32(image, 0);
    put32(image, 0);
    put32(image, 0);
    for (int row = side - 1; row >= 0; --row) {
        for (int column = 0; column < side; ++column) {
            const Pixel pixel = shade(column, row);
            image.insert(image.end(), {pixel.blue, pixel.green, pixel.red, pixel.alpha});
        }
    }
    // Transparency comes from the alpha channel; the mask marks the fully transparent pixels.
    for (int row = side - 1; row >= 0; --row) {
        std::vector<std::uint8_t> mask(maskStride, 0);
        for (int column = 0; column < side; ++column) {
            if (shade(column, row).alpha == 0) mask[column / 8] |= 0x80 >> (column % 8);
        }
        image.insert(image.end(), mask.begin(), mask.end());
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brand_icon <output.ico>\n");
        return 2;
    }
    const std::vector<std::uint8_t> image = iconImage();
    std::vector<std::uint8_t> file;
    put16(file, 0);  // reserved
    put16(file, 1);  // icon
    put16(file, 1);  // one image
    file.push_back(side);
    file.push_back(side);
    file.push_back(0);  // no palette
    file.push_back(0);
    put16(file, 1);   // planes
    put16(file, 32);  // bits per pixel
    put32(file, static_cast<std::uint32_t>(image.size()));
    put32(file, 6 + 16);  // offset of the image
    file.insert(file.end(), image.begin(), image.end());

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return out.good() ? 0 : 1;
}
