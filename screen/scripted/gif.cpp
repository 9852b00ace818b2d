// Animated GIF files with giflib. The file has one palette, the 16 VGA
// colours; every image is drawn over the last and left in place, and the
// whole loops. No pixel is transparent: the screens' pictures are mostly
// long runs of one colour, and a mark for "unchanged" among them breaks the
// runs that the compression lives on (the star wave's file grew by half).
#include "screen/scripted/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace screen {
namespace {


// giflib's write callback: it hands over each finished piece of the file, and UserData is the
// string that encode_gif gave to EGifOpen. Returning the full length reports success, since giflib
// takes a shorter count for a failed write.
int append_to_string(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

// Closes the handle on the early returns of encode_gif, where the file is given up and the close
// result does not matter. The successful path releases the handle and closes it itself, to see
// that result.
struct CloseEncoder {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct CloseDecoder {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
struct FreeMap {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Whether put_image can write the image as it stands. The edges may touch: in a movie 640 wide, x
// 600 with width 40 fits (640 <= 640), width 41 does not. The pixel count must match exactly
// because put_image walks the rows by pointer without further checks, and the time must fit the
// two bytes the format has for it.
bool fits(const GifMovie& movie, const GifImage& image) {
    return image.width > 0 && image.height > 0 && image.x >= 0 && image.y >= 0 &&
           image.x + image.width <= movie.width && image.y + image.height <= movie.height &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) &&
           image.centiseconds >= 0 && image.centiseconds <= 65535 &&
           std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint8_t p) { return p < vga_palette.size(); });
}

// The loop, as every player reads it: the application block NETSCAPE2.0,
// sub-block 1, a repeat count of 0 (for ever).
bool put_loop(GifFileType* gif) {
    // An array of characters and not a string literal, so that sizeof is 11, with no closing zero
    // counted into the block.
    static constexpr GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static constexpr GifByteType forever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof name, name) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof forever, forever) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Writes one image in the order the format asks for: the control block, which applies to the image
// that follows it, then the rectangle, then its rows.
bool put_image(GifFileType* gif, const GifImage& image) {
    GraphicsControlBlock control{};
    // The picture stays when its time is up, so the next image need cover only the rectangle that
    // changes.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = image.centiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) return false;
    // Not interlaced, so the rows go out from top to bottom; with no palette of its own the image
    // uses the file's.
    if (EGifPutImageDesc(gif, image.x, image.y, image.width, image.height, false, nullptr) != GIF_OK) return false;
    // giflib takes non-const rows but only reads them.
    auto* pixels = const_cast<GifPixelType*>(image.pixels.data());
    // Row r starts at pixel r * width: with a width of 10, row 3 starts at 30.
    for (int row = 0; row < image.height; ++row)
        if (EGifPutLine(gif, pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width), image.width) != GIF_OK)
            return false;
    return true;
}

} // namespace

std::optional<std::string> encode_gif(const GifMovie& movie) {
    if (movie.images.empty()) return std::nullopt;
    // Every image is checked before anything is written, so a bad last image costs no encoding.
    for (const GifImage& image : movie.images)
        if (!fits(movie, image)) return std::nullopt;
    std::array<GifColorType, vga_palette.size()> colours{};
    for (std::size_t i = 0; i < vga_palette.size(); ++i) colours[i] = {vga_palette[i].r, vga_palette[i].g, vga_palette[i].b};
    // giflib makes a palette only of a power of two colours, which 16 is; for another count it
    // returns null.
    const std::unique_ptr<ColorMapObject, FreeMap> map{GifMakeMapObject(static_cast<int>(colours.size()), colours.data())};
    if (!map) return std::nullopt;
    // Declared before the handle and so destroyed after it: closing on an early return can still
    // write to this string.
    std::string out;
    int error = 0;
    std::unique_ptr<GifFileType, CloseEncoder> gif{EGifOpen(&out, append_to_string, &error)};
    if (!gif) return std::nullopt;
    // The loop and the delays are extension blocks, which belong to GIF89a. The version must be
    // set before the screen descriptor, because the file's header is written along with that.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), movie.width, movie.height, 8, 0, map.get()) != GIF_OK || !put_loop(gif.get()))
        return std::nullopt;
    for (const GifImage& image : movie.images)
        if (!put_image(gif.get(), image)) return std::nullopt;
    // Closing writes the trailer: only a file closed without an error is whole.
    if (EGifCloseFile(gif.release(), &error) != GIF_OK) return std::nullopt;
    return out;
}

std::optional<GifRead> read_gif(const std::string& path) {
    int error = 0;
    std::unique_ptr<GifFileType, CloseDecoder> gif{DGifOpenFileName(path.c_str(), &error)};
    // DGifSlurp decodes the whole file into memory at once. A file without a global palette is
    // refused, as the palette returned is taken from there.
    if (!gif || DGifSlurp(gif.get()) != GIF_OK || !gif->SColorMap) return std::nullopt;
    GifRead read;
    read.movie.width = gif->SWidth;
    read.movie.height = gif->SHeight;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType c = gif->SColorMap->Colors[i];
        read.palette.push_back({c.Red, c.Green, c.Blue});
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        // Zeroed first: for an image without a control block the call below fails and leaves this
        // alone, so its time reads as 0.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        GifImage image;
        image.x = saved.ImageDesc.Left;
        image.y = saved.ImageDesc.Top;
        image.width = saved.ImageDesc.Width;
        image.height = saved.ImageDesc.Height;
        image.centiseconds = control.DelayTime;
        // A copy, because giflib frees its raster when the handle closes at the end of this
        // function.
        image.pixels.assign(saved.RasterBits, saved.RasterBits + static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
        read.movie.images.push_back(std::move(image));
    }
    return read;
}

// Copies the image's pixels over the screen's, cutting off what falls outside: with x = -2 the
// first two columns are skipped. On a screen 320 wide, the pixel at x 5, y 2 is index 2 * 320 + 5
// = 645.
void draw_gif_image(IndexedImage& screen, const GifImage& image) {
    for (int row = 0; row < image.height; ++row) {
        const int y = image.y + row;
        if (y < 0 || y >= screen.height) continue;
        for (int col = 0; col < image.width; ++col) {
            const int x = image.x + col;
            if (x >= 0 && x < screen.width)
                screen.index[static_cast<std::size_t>(y * screen.width + x)] = image.pixels[static_cast<std::size_t>(row * image.width + col)];
        }
    }
}

} // namespace screen
