#include "graphics/picturefiles.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "graphics/picture.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace oz {

PictureState::PictureState(PictureState&& other) noexcept { *this = std::move(other); }

PictureState& PictureState::operator=(PictureState&& other) noexcept {
    if (this == &other) return *this;
    if (directory_.fd >= 0) ::close(directory_.fd);
    counter = other.counter;
    latexNames = other.latexNames;
    images = other.images;
    unwritten = other.unwritten;
    texPathReported_ = other.texPathReported_;
    drawingRead_ = other.drawingRead_;
    drawing_ = std::move(other.drawing_);
    directoryTried_ = other.directoryTried_;
    directory_ = other.directory_;
    outcomes_ = std::move(other.outcomes_);
    other.counter = 0;
    other.latexNames = false;
    other.unwritten = 0;
    other.texPathReported_ = false;
    other.drawingRead_ = false;
    other.drawing_ = Escher{};
    other.directoryTried_ = false;
    other.directory_ = Directory{};
    other.outcomes_.clear();
    return *this;
}

PictureState::~PictureState() {
    if (directory_.fd >= 0) ::close(directory_.fd);
}

const Escher& PictureState::drawing(ozParseState* ps) {
    if (!drawingRead_) {
        drawingRead_ = true;
        ozGetEscher(&drawing_, ps->fib.fcDggInfo, ps->fib.lcbDggInfo, ps->tableStream, ps->mainStream);
    }
    return drawing_;
}

PictureState::Directory PictureState::targetDirectory(const std::string& path) {
    if (!directoryTried_) {
        directoryTried_ = true;
        // A symbolic link the user names is followed: it is theirs. Only a
        // place to create files in is needed, not the right to list it: a
        // folder one may write into but not read is a target too.
        directory_.fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        directory_.error = directory_.fd < 0 ? errno : 0;
        // Whether a name made there can be renamed over and removed again,
        // asked once. A file system that does not report these flags is
        // taken to allow both.
        struct statx flags {};
        if (directory_.fd >= 0 && ::statx(directory_.fd, "", AT_EMPTY_PATH, 0, &flags) == 0) {
            constexpr uint64_t kNamesStay = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
            directory_.namesStay = (flags.stx_attributes & flags.stx_attributes_mask & kNamesStay) != 0;
        }
    }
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

namespace {

// Writes all of `bytes` to `fd`; 0, or the errno of the failure.
int writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// A name for the new file in the target folder that nobody can guess
// beforehand, so nobody can stand in its way: ".Ozrune-" and 16 random
// letters and digits, short enough for any picture's folder.
std::string temporaryName() {
    uint8_t random[10] = {};
    size_t got = 0;
    while (got < sizeof random) {
        ssize_t n = ::getrandom(random + got, sizeof random - got, GRND_NONBLOCK);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof random) {
        // No random source (yet): a name that is at least new; the exclusive
        // creation keeps it safe all the same.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        uint64_t mix = static_cast<uint64_t>(now.tv_sec) * 1000000007u ^ static_cast<uint64_t>(now.tv_nsec) ^
                       static_cast<uint64_t>(::getpid()) << 40;
        for (size_t i = got; i < sizeof random; ++i) random[i] = static_cast<uint8_t>(mix >> (8 * (i % 8)));
    }
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string name = ".Ozrune-";
    // 80 bits, five at a time.
    for (size_t bit = 0; bit < 8 * sizeof random; bit += 5) {
        unsigned v = 0;
        for (size_t b = bit; b < bit + 5; ++b) v = v << 1 | ((random[b / 8] >> (7 - b % 8)) & 1u);
        name.push_back(kDigits[v]);
    }
    return name;
}

// Replaces the regular file at `file`: the picture is written whole to a
// new file beside the name and then renamed over it, so a file the name
// shares with other names (a hard link) keeps its contents, and a failed
// write leaves what stood at the name as it was. False after the failure
// has been reported.
bool replaceRegularFile(PictureState::Directory dir, const std::string& file, const std::string& shown,
                        std::span<const uint8_t> bytes) {
    if (dir.namesStay) {
        // The new file could neither take the name nor be removed again:
        // none is made.
        ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(EPERM)));
        return false;
    }
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName();
        fd = ::openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(errno)));
        return false;
    }
    int err = writeAll(fd, bytes);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::renameat(dir.fd, temporary.c_str(), dir.fd, file.c_str()) != 0) err = errno;
    if (err != 0) {
        ozError(("Cannot write %s:%s\n", shown.c_str(), std::strerror(err)));
        // A part of a picture is no picture; the name keeps what it had.
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        return false;
    }
    return true;
}

// Writes the file; false after the failure has been reported. A free name
// is created as the picture's file, exclusively: nothing stood there to be
// written through, and no other file is made, so a folder that lets names
// be added but never renamed or removed (append-only) takes it too. Only a
// regular file at the name is replaced; whatever else stands there (a named
// pipe, which would wait for a reader for ever, a device, a folder, a
// symbolic link) is left alone, and is looked at without being opened.
bool writeInto(PictureState::Directory dir, const std::string& file, const std::string& shown,
               std::span<const uint8_t> bytes) {
    if (dir.fd < 0) {
        ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(dir.error)));
        return false;
    }
    // Each turn finds the name free or taken; one that is taken and freed
    // again between the two looks is tried anew, a few times.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = ::openat(dir.fd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            int err = writeAll(fd, bytes);
            if (err != 0) {
                ozError(("Cannot write %s:%s\n", shown.c_str(), std::strerror(err)));
                // A part of a picture is no picture. Where the folder keeps
                // the name, the file is at least emptied.
                if (::unlinkat(dir.fd, file.c_str(), 0) != 0) {
                    int why = errno;
                    bool emptied = ::ftruncate(fd, 0) == 0;
                    ozWarning("%s cannot be removed (%s): it is left %s\n", shown.c_str(), std::strerror(why),
                              emptied ? "empty" : "partly written");
                }
                ::close(fd);
                return false;
            }
            if (::close(fd) != 0) {
                ozError(("Cannot write %s:%s\n", shown.c_str(), std::strerror(errno)));
                ::unlinkat(dir.fd, file.c_str(), 0);
                return false;
            }
            return true;
        }
        if (errno != EEXIST) {
            ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(errno)));
            return false;
        }
        struct stat st {};
        if (::fstatat(dir.fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(errno)));
            return false;
        }
        if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) {
            ozError(("Cannot open %s for writing:%s\n", shown.c_str(),
                     std::strerror(S_ISLNK(st.st_mode) ? ELOOP : EISDIR)));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            ozWarning("%s is not a regular file: the picture is not written\n", shown.c_str());
            return false;
        }
        return replaceRegularFile(dir, file, shown, bytes);
    }
    ozError(("Cannot open %s for writing:%s\n", shown.c_str(), std::strerror(EEXIST)));
    return false;
}

}  // namespace

bool writePictureFile(PictureState& state, const PicturePlace& place, const std::string& file,
                     std::span<const uint8_t> bytes) {
    if (writeInto(state.targetDirectory(place.directory), file, place.prefix + file, bytes)) return true;
    ++state.unwritten;
    return false;
}

const PictureOutcome* PictureState::outcomeOf(const StoredPicture& picture) const {
    auto found = outcomes_.find(picture);
    return found == outcomes_.end() ? nullptr : &found->second;
}

const PictureOutcome& PictureState::remember(const StoredPicture& picture, PictureOutcome outcome) {
    return outcomes_.insert_or_assign(picture, std::move(outcome)).first->second;
}

bool PictureState::reportTeXPathOnce() {
    bool first = !texPathReported_;
    texPathReported_ = true;
    return first;
}

}  // namespace oz

int HandleBitmap(oz::PictureState& state, const oz::PicturePlace& place, const std::string& file,
                 const Bitmap& bitmap) {
    return oz::writePictureFile(state, place, file, bitmap.data) ? 0 : -1;
}

int HandleMetafile(oz::PictureState& state, const oz::PicturePlace& place, const std::string& file,
                   const Metafile& metafile) {
    return oz::writePictureFile(state, place, file, metafile.data) ? 0 : -1;
}

int bmptopng(std::span<const uint8_t> bmp, std::vector<uint8_t>& png, oz::ImageLibrary* images) {
    png.clear();
    if (!images) {
        ozWarning("bitmap not converted to PNG: no image library\n");
        return 1;
    }
    return images->bmpToPng(bmp, png);
}

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The chunks of a PNG file in order, each within the file and, when
// critical, with its checksum right; IHDR first, IEND last; the image data
// inflate to their end. The inflated bytes are looked at and dropped.
bool pngSound(std::span<const uint8_t> d) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (d.size() < 8 || !std::equal(kSignature, kSignature + 8, d.begin())) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    std::vector<uint8_t> scratch(1 << 16);
    bool first = true, ended = false, inflated = false, ok = true;
    size_t pos = 8;
    while (ok && !ended) {
        if (d.size() - pos < 12) { ok = false; break; }
        uint32_t length = be32(&d[pos]);
        if (length > d.size() - pos - 12) { ok = false; break; }
        const uint8_t* type = &d[pos + 4];
        const uint8_t* body = &d[pos + 8];
        bool critical = (type[0] & 0x20) == 0;
        uint32_t crc = static_cast<uint32_t>(crc32(0, type, 4 + length));
        if (critical && crc != be32(body + length)) { ok = false; break; }
        std::string name(reinterpret_cast<const char*>(type), 4);
        if (first && name != "IHDR") { ok = false; break; }
        first = false;
        if (name == "IDAT" && !inflated) {
            z.next_in = const_cast<Bytef*>(body);
            z.avail_in = length;
            while (z.avail_in > 0 && !inflated) {
                z.next_out = scratch.data();
                z.avail_out = static_cast<uInt>(scratch.size());
                int r = inflate(&z, Z_NO_FLUSH);
                if (r == Z_STREAM_END) inflated = true;
                else if (r != Z_OK) { ok = false; break; }
            }
        }
        if (name == "IEND") ended = true;
        pos += 12 + size_t{length};
    }
    inflateEnd(&z);
    return ok && ended && inflated;
}

// A JPEG file whose markers lead to a frame header (SOFn), as pdflatex
// reads them to size the picture.
bool jpegSound(std::span<const uint8_t> d) {
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t pos = 2;
    while (pos + 4 <= d.size()) {
        if (d[pos] != 0xFF) return false;
        uint8_t marker = d[pos + 1];
        if (marker == 0xFF) { ++pos; continue; }  // fill byte
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) return pos + 10 <= d.size();
        if (marker == 0xD9 || marker == 0xDA) return false;  // image end or data before any frame header
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { pos += 2; continue; }
        size_t length = size_t{d[pos + 2]} << 8 | d[pos + 3];
        if (length < 2) return false;
        pos += 2 + length;
    }
    return false;
}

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

namespace oz {

bool pdflatexReadable(uint16_t type, std::span<const uint8_t> data) {
    switch (type) {
        case msoblipPNG: return pngSound(data);
        case msoblipJPEG: return jpegSound(data);
        default: return true;
    }
}

}  // namespace oz

namespace {

// How the output shows a file written. With LaTeX names, a file pdflatex
// would fail on, or a path TeX cannot open, becomes an empty frame (reported).
oz::PictureShown shownAs(oz::PictureState& state, const oz::PicturePlace& place, const std::string& name,
                         uint16_t type, std::span<const uint8_t> data) {
    if (!state.latexNames) return oz::PictureShown::Reference;
    if (!oz::texCanOpen(name)) {
        if (state.reportTeXPathOnce())
            ozWarning("TeX cannot open a path with a double quote or a \"$\" before a name (%s): LaTeX shows "
                      "its pictures as empty frames\n",
                      place.prefix.c_str());
        return oz::PictureShown::EmptyFrame;
    }
    if (oz::pdflatexReadable(type, data)) return oz::PictureShown::Reference;
    ozWarning("picture %s: its image data are damaged; LaTeX shows an empty frame\n", name.c_str());
    return oz::PictureShown::EmptyFrame;
}

// Writes one picture's file(s); the name the output refers to, or "".
std::string writePicture(const oz::PicturePlace& place, int number, const Blip& blip, oz::PictureState& state,
                         oz::PictureShown& shown) {
    shown = oz::PictureShown::NoData;
    if (!oz::blipHasData(blip)) return "";
    const char* ext = extensionOf(blip.type);
    if (!ext) return "";
    shown = oz::PictureShown::NotWritten;
    std::string base = place.stem + std::to_string(number);
    std::string name = place.prefix + base;
    switch (blip.type) {
        case msoblipEMF:
        case msoblipWMF:
        case msoblipPICT:
            if (HandleMetafile(state, place, base + ext, blip.metafile) != 0) return "";
            shown = shownAs(state, place, name + ext, blip.type, blip.metafile.data);
            return name + ext;
        default:
            break;
    }
    if (!isBmpFile(blip.bitmap.data)) {
        if (HandleBitmap(state, place, base + ext, blip.bitmap) != 0) return "";
        shown = shownAs(state, place, name + ext, blip.type, blip.bitmap.data);
        return name + ext;
    }
    // A Windows bitmap file: written as it is, and as PNG when the image
    // library converts it; the output refers to the PNG, else to the BMP.
    if (HandleBitmap(state, place, base + ".bmp", blip.bitmap) != 0) return "";
    std::vector<uint8_t> png;
    if (bmptopng(blip.bitmap.data, png, state.images) == 0 && oz::writePictureFile(state, place, base + ".png", png)) {
        shown = shownAs(state, place, name + ".png", msoblipPNG, png);
        return name + ".png";
    }
    shown = shownAs(state, place, name + ".bmp", msoblipDIB, blip.bitmap.data);
    return name + ".bmp";
}

}  // namespace

std::string ozHtmlGraphic(ozParseState* ps, const Blip& blip, oz::PictureState& state, oz::PictureShown* shown) {
    int number = state.counter++;
    oz::PictureShown how;
    std::string name = writePicture(oz::picturePlace(ps->fileName, ps->outputDir, state.latexNames), number, blip,
                                    state, how);
    if (shown) *shown = how;
    return name;
}
