// PNG files of the screens' pictures (libpng): written for snapshots, read
// back by tests. A picture is encoded in memory and written whole
// (whole_file.h): a failure of any kind (encode, create, write, close,
// rename) is false, and leaves no half-written file behind it.
#include "screen/scripted/png.h"

#include "screen/scripted/whole_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

namespace screen {
namespace {

// libpng's messages would land on the terminal: errors only jump back to
// the caller, which reports them as a value; warnings are dropped.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void flush_nothing(png_structp) {}

// libpng reports errors by a long jump: these functions keep every object
// with a destructor outside the part that can be jumped over.
bool encode(std::string& out, const Image& image, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_to_string, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Reads the header, sets the transforms to 8-bit RGB, then the rows.
// Returns false on any error; `image` is sized from the header.
bool decode(std::FILE* file, Image& image, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 3 || w > 1u << 15 || h > 1u << 15) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.rgb.data() + static_cast<std::size_t>(y) * w * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::optional<std::string> encode_png(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        return std::nullopt;
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // libpng takes non-const rows but only reads them when writing.
    auto* data = const_cast<std::uint8_t*>(image.rgb.data());
    for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3;
    std::string out;
    if (!encode(out, image, rows.data())) return std::nullopt;
    return out;
}

bool write_png(const std::string& path, const Image& image) {
    const std::optional<std::string> bytes = encode_png(image);
    if (!bytes) {
        errno = EINVAL;
        return false;
    }
    const int error = write_whole_file(path, *bytes);
    errno = error;
    return error == 0;
}

std::optional<Image> read_png(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    Image image;
    std::vector<png_bytep> rows;
    const bool ok = decode(file, image, rows);
    std::fclose(file);
    if (!ok) return std::nullopt;
    return image;
}

} // namespace screen
