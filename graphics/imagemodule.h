// The interface of the image module: a small shared object of our own that
// holds the image library (and the dozens of shared libraries it pulls in),
// loaded only when a picture needs converting. Plain C types only, so that
// the program and the module agree on it whatever each is built with.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The limits the image library works under; beyond them an image is
// refused, not converted.
struct OzImageModuleLimits {
    uint64_t width;
    uint64_t height;
    uint64_t area;
    uint64_t memory;
    uint64_t map;
};

// Starts the image library under the limits. 0, or non-zero when it cannot.
typedef int (*OzImageModuleStart)(const OzImageModuleLimits* limits);
// Converts a BMP file to PNG. 0 with *png (released with the module's free
// function) and *pngSize set; non-zero with a reason in `why` (`whySize`
// bytes, always terminated) when it cannot.
typedef int (*OzImageModuleBmpToPng)(const uint8_t* bmp, size_t bmpSize, uint8_t** png, size_t* pngSize, char* why,
                                     size_t whySize);
typedef void (*OzImageModuleFree)(uint8_t* bytes);
}

// The module's file name and the names of its three functions.
inline constexpr const char* kImageModuleFile = "liboz_image.so";
inline constexpr const char* kImageModuleStart = "oz_image_start";
inline constexpr const char* kImageModuleBmpToPng = "oz_image_bmp_to_png";
inline constexpr const char* kImageModuleFree = "oz_image_free";
