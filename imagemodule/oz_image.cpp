// The image module: the image library behind the three functions of
// graphics/imagemodule.h. The program loads it on the first picture that
// needs converting, so a document without one never pays for loading it.
#include <Magick++.h>

#include <cstdlib>
#include <cstring>

#include "graphics/imagemodule.h"

namespace {

void putReason(char* why, size_t whySize, const char* text) {
    if (!why || whySize == 0) return;
    std::strncpy(why, text, whySize - 1);
    why[whySize - 1] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int oz_image_start(const OzImageModuleLimits* limits) {
    if (!limits) return 1;
    try {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::width(limits->width);
        Magick::ResourceLimits::height(limits->height);
        Magick::ResourceLimits::area(limits->area);
        Magick::ResourceLimits::memory(limits->memory);
        Magick::ResourceLimits::map(limits->map);
        // No pixel cache on disk: the library works in memory or not at all.
        Magick::ResourceLimits::disk(0);
        Magick::ResourceLimits::thread(1);
    } catch (...) {
        return 1;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int oz_image_bmp_to_png(const uint8_t* bmp, size_t bmpSize,
                                                                            uint8_t** png, size_t* pngSize, char* why,
                                                                            size_t whySize) {
    if (!png || !pngSize) return 1;
    *png = nullptr;
    *pngSize = 0;
    try {
        Magick::Blob in(bmp, bmpSize);
        Magick::Image image;
        image.quiet(true);
        image.read(in, Magick::Geometry(), "BMP");
        // No time stamps: the same picture gives the same file every time.
        image.defineValue("png", "exclude-chunks", "date,time");
        Magick::Blob out;
        image.write(&out, "PNG");
        if (!out.data() || out.length() == 0) {
            putReason(why, whySize, "the image library gave nothing");
            return 1;
        }
        auto* copy = static_cast<uint8_t*>(std::malloc(out.length()));
        if (!copy) {
            putReason(why, whySize, "out of memory");
            return 1;
        }
        std::memcpy(copy, out.data(), out.length());
        *png = copy;
        *pngSize = out.length();
    } catch (const std::exception& e) {
        putReason(why, whySize, e.what());
        return 1;
    } catch (...) {
        putReason(why, whySize, "unknown failure");
        return 1;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) void oz_image_free(uint8_t* bytes) { std::free(bytes); }
