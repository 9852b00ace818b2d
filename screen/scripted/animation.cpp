// A scripted run's animation: the frames as the presents showed them, and
// the GIF made of them at the end, when the size of its screen is known.
// A frame is kept as its model (a text screen is 6 KB), and drawn only
// when the movie is made.
#include "screen/scripted/animation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "screen/scripted/whole_file.h"

namespace screen {

namespace {

constexpr int screen_width = 640;
constexpr int text_height = TextScreen::rows * 16;
constexpr int graphics_height = Framebuffer::height;
constexpr int longest_image = 65535; // hundredths: a GIF's delay is 16 bits

// The picture on the GIF's screen: the framebuffer, or the text screen at
// the top of a screen that may be taller.
IndexedImage draw(const TextScreen* text, const Framebuffer* graphics, int height) {
    if (graphics) return index_framebuffer(*graphics);
    IndexedImage picture = index_text_screen(*text);
    picture.height = height;
    picture.index.resize(static_cast<std::size_t>(screen_width) * static_cast<std::size_t>(height), 0);
    return picture;
}

// The image that turns `screen` into `picture`: the rectangle around the
// pixels that differ; none when none differs.
std::optional<GifImage> change(const IndexedImage& screen, const IndexedImage& picture) {
    const int w = picture.width, h = picture.height;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (screen.index[i] == picture.index[i]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    GifImage image{left, top, right - left + 1, bottom - top + 1, {}, 0};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = top; y <= bottom; ++y) {
        const auto row = picture.index.begin() + y * w;
        image.pixels.insert(image.pixels.end(), row + left, row + right + 1);
    }
    return image;
}

// Gives the last image `centiseconds` more; past the 16 bits of one image,
// images of the screen's first pixel as it is carry the rest.
void stand(GifMovie& movie, const IndexedImage& screen, long long centiseconds) {
    for (;;) {
        GifImage& last = movie.images.back();
        const long long room = longest_image - last.centiseconds;
        if (centiseconds <= room) {
            last.centiseconds += static_cast<int>(centiseconds);
            return;
        }
        last.centiseconds = longest_image;
        centiseconds -= room;
        movie.images.push_back(GifImage{0, 0, 1, 1, {screen.index[0]}, 0});
    }
}

} // namespace

bool Animation::same_picture(const Shown& shown, const Frame& frame) {
    if (frame.graphics) return shown.graphics && shown.graphics->pixels() == frame.graphics->pixels();
    return shown.text && shown.text->cells() == frame.text.cells();
}

void Animation::show(const Frame& frame, long long now_ms) {
    const bool graphics = frame.graphics != nullptr;
    const std::uint64_t version = graphics ? frame.graphics->version() : frame.text.version();
    if (!shown_.empty() && graphics == last_graphics_ && version == last_version_) return;
    last_graphics_ = graphics;
    last_version_ = version;
    if (!shown_.empty() && same_picture(shown_.back(), frame)) return;
    // A picture replaced before the clock moved was never on show.
    if (!shown_.empty() && shown_.back().time_ms == now_ms) {
        shown_.pop_back();
        if (!shown_.empty() && same_picture(shown_.back(), frame)) return;
    }
    Shown next{now_ms, std::nullopt, nullptr};
    if (graphics) next.graphics = std::make_shared<const Framebuffer>(*frame.graphics);
    else next.text = frame.text;
    shown_.push_back(std::move(next));
}

GifMovie Animation::movie(long long end_ms) const {
    const bool any_graphics = std::any_of(shown_.begin(), shown_.end(), [](const Shown& s) { return s.graphics != nullptr; });
    GifMovie movie{screen_width, any_graphics ? graphics_height : text_height, {}};
    // Nothing drawn yet: a colour no picture has, so the first is drawn whole.
    constexpr std::uint8_t nothing = 16;
    IndexedImage screen{movie.width, movie.height,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(movie.width) * static_cast<std::size_t>(movie.height), nothing)};
    for (std::size_t k = 0; k < shown_.size(); ++k) {
        const long long start = shown_[k].time_ms / 10;
        const long long until = (k + 1 < shown_.size() ? shown_[k + 1].time_ms : std::max(end_ms, shown_[k].time_ms)) / 10;
        // Replaced within its hundredth (and never the last): not shown.
        if (until == start && k + 1 < shown_.size()) continue;
        const IndexedImage picture = draw(shown_[k].text ? &*shown_[k].text : nullptr, shown_[k].graphics.get(), movie.height);
        if (std::optional<GifImage> image = change(screen, picture)) {
            movie.images.push_back(std::move(*image));
            screen = picture;
        }
        stand(movie, screen, until - start);
    }
    return movie;
}

std::optional<OutputFailure> Animation::write(long long end_ms) const {
    const std::optional<std::string> gif = encode_gif(movie(end_ms));
    if (!gif) return OutputFailure{EINVAL, "animation " + path_ + " not written: the movie could not be encoded"};
    const int error = write_whole_file(path_, *gif);
    if (error != 0) return OutputFailure{error, "animation " + path_ + " not written: " + std::strerror(error)};
    return std::nullopt;
}

} // namespace screen
