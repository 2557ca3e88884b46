// The image library as the program sees it: the image module, loaded on the
// first picture that needs it (a BMP to turn into PNG), from beside the
// executable or from the installed library directory. A program (or a test)
// owns one and hands it to its conversions; a conversion without one makes
// its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/imagemodule.h"

namespace oz {

// Limits the image library works under. Beyond them an image is refused,
// not converted.
struct ImageLimits {
    uint64_t width = 16384;          // pixels
    uint64_t height = 16384;         // pixels
    uint64_t area = 128ull << 20;    // pixel cache
    uint64_t memory = 256ull << 20;  // bytes
    uint64_t map = 256ull << 20;     // bytes
};

// Where the module is looked for, in order: the executable's directory,
// then the installed library directory.
std::vector<std::string> imageModulePlaces();

class ImageLibrary {
public:
    explicit ImageLibrary(ImageLimits limits = {}, std::vector<std::string> places = imageModulePlaces());
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;
    ~ImageLibrary();

    // Loads the module and starts the image library under the limits, once;
    // later calls give the same answer. False (reported once) when no
    // module could be loaded.
    bool load();
    bool loaded() const { return start_ != nullptr; }
    // A BMP file converted to PNG. 0, or 1 (reported) when the module is
    // missing or cannot read or convert it.
    int bmpToPng(std::span<const uint8_t> bmp, std::vector<uint8_t>& png);

private:
    ImageLimits limits_;
    std::vector<std::string> places_;
    bool tried_ = false;
    void* handle_ = nullptr;
    OzImageModuleStart start_ = nullptr;
    OzImageModuleBmpToPng convert_ = nullptr;
    OzImageModuleFree free_ = nullptr;
};

}  // namespace oz
