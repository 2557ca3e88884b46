/*
 * Finds and opens the image module at run time and drives its BMP-to-PNG conversion.
 * imageModulePlaces builds the list of candidate paths, which the constructor stores. The first
 * bmpToPng call triggers load, which tries each path in turn and keeps the first module that
 * exports all three functions and whose start function accepts the limits. The resolved function
 * pointers are the shared state: start_ being set means loading succeeded, and tried_ makes a
 * failed attempt final, so later calls warn without retrying.
 */
#include "graphics/imagelibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

#include "storage/error.h"

namespace oz {

std::vector<std::string> imageModulePlaces() {
    std::vector<std::string> places;
    std::string self(4096, '\0');
    // readlink does not add a terminator, so one byte is held back and the string is cut to the n
    // bytes it wrote; on failure only the library directory remains.
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n > 0) {
        self.resize(static_cast<size_t>(n));
        size_t slash = self.rfind('/');
        if (slash != std::string::npos) places.push_back(self.substr(0, slash + 1) + kImageModuleFile);
    }
#ifdef OZ_LIB_DIR
    places.push_back(std::string(OZ_LIB_DIR) + "/" + kImageModuleFile);
#endif
    return places;
}

ImageLibrary::ImageLibrary(ImageLimits limits, std::vector<std::string> places)
    : limits_(limits), places_(std::move(places)) {}

ImageLibrary::~ImageLibrary() {
    // The image library keeps threads and handlers of its own: it stays
    // mapped until the process ends, as it would linked in.
    handle_ = nullptr;
}

bool ImageLibrary::load() {
    if (tried_) return loaded();
    tried_ = true;
    std::string why = "no place to look";
    for (const std::string& place : places_) {
        // RTLD_NOW resolves every symbol at open, so a module with missing dependencies fails here
        // rather than mid-conversion; RTLD_LOCAL keeps its symbols from resolving anyone else's.
        void* h = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = ::dlerror();
            // Only the last place's reason survives to the single warning below.
            why = e ? e : place;
            continue;
        }
        auto start = reinterpret_cast<OzImageModuleStart>(::dlsym(h, kImageModuleStart));
        auto convert = reinterpret_cast<OzImageModuleBmpToPng>(::dlsym(h, kImageModuleBmpToPng));
        auto release = reinterpret_cast<OzImageModuleFree>(::dlsym(h, kImageModuleFree));
        if (!start || !convert || !release) {
            why = place + " lacks the image functions";
            ::dlclose(h);
            continue;
        }
        OzImageModuleLimits l{limits_.width, limits_.height, limits_.area, limits_.memory, limits_.map};
        if (start(&l) != 0) {
            why = place + " could not start the image library";
            continue;
        }
        handle_ = h;
        start_ = start;
        convert_ = convert;
        free_ = release;
        return true;
    }
    ozWarning("the image module cannot be loaded (%s); bitmaps stay BMP files\n", why.c_str());
    return false;
}

int ImageLibrary::bmpToPng(std::span<const uint8_t> bmp, std::vector<uint8_t>& png) {
    // Cleared first so a caller sees an empty PNG on every failure path.
    png.clear();
    if (!load()) {
        ozWarning("bitmap not converted to PNG: the image library is not there\n");
        return 1;
    }
    uint8_t* out = nullptr;
    size_t size = 0;
    char why[256] = "";
    // The output buffer belongs to the module, so it is released through the module's own free
    // function, both here on failure and after copying below.
    if (convert_(bmp.data(), bmp.size(), &out, &size, why, sizeof why) != 0 || !out) {
        if (out) free_(out);
        ozWarning("bitmap not converted to PNG: %s\n", why[0] ? why : "the image library gave nothing");
        return 1;
    }
    png.assign(out, out + size);
    free_(out);
    return 0;
}

}  // namespace oz
