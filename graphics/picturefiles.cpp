#include "graphics/picturefiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <Magick++.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "storage/error.h"
#include "storage/generic.h"

namespace oz {

PictureState::PictureState(PictureState&& other) noexcept { *this = std::move(other); }

PictureState& PictureState::operator=(PictureState&& other) noexcept {
    if (this == &other) return *this;
    if (directory_ >= 0) ::close(directory_);
    counter = other.counter;
    latexNames = other.latexNames;
    drawingRead_ = other.drawingRead_;
    drawing_ = std::move(other.drawing_);
    directoryTried_ = other.directoryTried_;
    directory_ = other.directory_;
    directoryError_ = other.directoryError_;
    other.counter = 0;
    other.latexNames = false;
    other.drawingRead_ = false;
    other.drawing_ = Escher{};
    other.directoryTried_ = false;
    other.directory_ = -1;
    other.directoryError_ = 0;
    return *this;
}

PictureState::~PictureState() {
    if (directory_ >= 0) ::close(directory_);
}

const Escher& PictureState::drawing(ozParseState* ps) {
    if (!drawingRead_) {
        drawingRead_ = true;
        ozGetEscher(&drawing_, ps->fib.fcDggInfo, ps->fib.lcbDggInfo, ps->tableStream, ps->mainStream);
    }
    return drawing_;
}

int PictureState::targetDirectory(const std::string& path, int* error) {
    if (!directoryTried_) {
        directoryTried_ = true;
        // A symbolic link the user names is followed: it is theirs.
        directory_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        directoryError_ = directory_ < 0 ? errno : 0;
    }
    if (error) *error = directoryError_;
    return directory_;
}

PicturePlace picturePlace(const char* fileName, const char* outputDir, bool latexNames) {
    std::string name = fileName ? fileName : "";
    remove_suffix(name, ".doc");
    size_t slash = name.rfind('/');
    std::string dirPart = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    PicturePlace place;
    place.stem = slash == std::string::npos ? name : name.substr(slash + 1);
    if (latexNames) {
        // graphicx reads a file name as TeX text: keep to characters it takes as they are.
        for (char& c : place.stem) {
            auto u = static_cast<unsigned char>(c);
            if (u < 0x80 && !std::isalnum(u) && c != '.' && c != '-' && c != '_') c = '_';
        }
    }
    if (outputDir) {
        place.directory = outputDir;
        place.prefix = std::string(outputDir) + "/";
    } else {
        place.directory = dirPart.empty() ? "." : dirPart;
        place.prefix = dirPart;
    }
    return place;
}

int writePictureFile(PictureState& state, const PicturePlace& place, const std::string& file,
                     std::span<const uint8_t> bytes) {
    std::string shown = place.prefix + file;
    int error = 0;
    int dir = state.targetDirectory(place.directory, &error);
    if (dir < 0) {
        ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(error)));
        return -1;
    }
    int fd = ::openat(dir, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(errno)));
        return -1;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ozError(("Cannot write %s:%s\n", shown.c_str(), std::strerror(n < 0 ? errno : EIO)));
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        ozError(("Cannot write %s:%s\n", shown.c_str(), std::strerror(errno)));
        return -1;
    }
    return 0;
}

void setImageLimits(const ImageLimits& limits) {
    Magick::InitializeMagick(nullptr);
    Magick::ResourceLimits::width(limits.width);
    Magick::ResourceLimits::height(limits.height);
    Magick::ResourceLimits::area(limits.area);
    Magick::ResourceLimits::memory(limits.memory);
    Magick::ResourceLimits::map(limits.map);
    // No pixel cache on disk: the library works in memory or not at all.
    Magick::ResourceLimits::disk(0);
    Magick::ResourceLimits::thread(1);
}

}  // namespace oz

int HandleBitmap(oz::PictureState& state, const oz::PicturePlace& place, const std::string& file,
                 const Bitmap& bitmap) {
    return oz::writePictureFile(state, place, file, bitmap.data);
}

int HandleMetafile(oz::PictureState& state, const oz::PicturePlace& place, const std::string& file,
                   const Metafile& metafile) {
    return oz::writePictureFile(state, place, file, metafile.data);
}

int bmptopng(std::span<const uint8_t> bmp, std::vector<uint8_t>& png) {
    png.clear();
    try {
        Magick::Blob in(bmp.data(), bmp.size());
        Magick::Image image;
        image.quiet(true);
        image.read(in, Magick::Geometry(), "BMP");
        // No time stamps: the same picture gives the same file every time.
        image.defineValue("png", "exclude-chunks", "date,time");
        Magick::Blob out;
        image.write(&out, "PNG");
        const auto* p = static_cast<const uint8_t*>(out.data());
        if (p) png.assign(p, p + out.length());
    } catch (const std::exception& e) {
        ozWarning("bitmap not converted to PNG: %s\n", e.what());
        png.clear();
        return 1;
    }
    if (png.empty()) {
        ozWarning("bitmap not converted to PNG: the image library gave nothing\n");
        return 1;
    }
    return 0;
}

namespace {

const char* extensionOf(uint16_t type) {
    switch (type) {
        case msoblipEMF: return ".emf";
        case msoblipWMF: return ".wmf";
        case msoblipPICT: return ".pict";
        case msoblipJPEG: return ".jpg";
        case msoblipPNG: return ".png";
        case msoblipDIB: return ".dib";
        default: return nullptr;
    }
}

bool isBmpFile(const std::vector<uint8_t>& data) { return data.size() >= 2 && data[0] == 'B' && data[1] == 'M'; }

}  // namespace

std::string ozHtmlGraphic(ozParseState* ps, const Blip& blip, oz::PictureState& state) {
    int number = state.counter++;
    if (!oz::blipHasData(blip)) return "";
    const char* ext = extensionOf(blip.type);
    if (!ext) return "";
    oz::PicturePlace place = oz::picturePlace(ps->fileName, ps->outputDir, state.latexNames);
    std::string base = place.stem + std::to_string(number);
    switch (blip.type) {
        case msoblipEMF:
        case msoblipWMF:
        case msoblipPICT:
            if (HandleMetafile(state, place, base + ext, blip.metafile) != 0) return "";
            return place.prefix + base + ext;
        default:
            break;
    }
    if (!isBmpFile(blip.bitmap.data)) {
        if (HandleBitmap(state, place, base + ext, blip.bitmap) != 0) return "";
        return place.prefix + base + ext;
    }
    // A Windows bitmap file: written as it is, and as PNG when the image
    // library converts it; the output refers to the PNG, else to the BMP.
    if (HandleBitmap(state, place, base + ".bmp", blip.bitmap) != 0) return "";
    std::vector<uint8_t> png;
    if (bmptopng(blip.bitmap.data, png) == 0 && oz::writePictureFile(state, place, base + ".png", png) == 0)
        return place.prefix + base + ".png";
    return place.prefix + base + ".bmp";
}
