// Picture files: each picture a conversion's document stores is written to
// a file of its own, once however often the text shows it, named after the
// document and numbered in the order the pictures first appear, in the
// document's directory or the one the user named. Windows bitmaps are
// converted to PNG as well.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "graphics/blip.h"
#include "graphics/escher.h"
#include "graphics/imagelibrary.h"
#include "model/oz.h"

namespace oz {

// What the output shows for a picture.
enum class PictureShown {
    Reference,   // the file named
    NoData,      // no data, or a kind without a file: the placeholder, reported as missing data
    NotWritten,  // the file could not be written (reported): the placeholder alone
    EmptyFrame,  // LaTeX: pdflatex could not read the file or open its path (reported)
};

// A picture as the document stores it, which any number of references in
// the text may show: an inline picture by its offset in the data stream
// (character 1), a drawn object by its entry in the BLIP store (character 8).
struct StoredPicture {
    enum Kind : uint8_t { DataStream, BlipStore };
    Kind kind = DataStream;
    uint32_t at = 0;  // the offset, or the 1-based store entry
    auto operator<=>(const StoredPicture&) const = default;
};

// What became of a stored picture at its first reference, for the later ones.
struct PictureOutcome {
    std::string name;  // the file the output refers to, "" when none
    PictureShown shown = PictureShown::NoData;
    // An inline picture's size from its PICF, which its offset decides.
    int16_t dxaGoal = 0;
    int16_t dyaGoal = 0;
};

// The picture state of one conversion: the file counter, the target
// directory (opened once, at the first file, and closed with the state),
// the document's drawing data (read once, at the first drawn object) and
// what became of each stored picture.
class PictureState {
public:
    PictureState() = default;
    PictureState(const PictureState&) = delete;
    PictureState& operator=(const PictureState&) = delete;
    // A moved state takes the directory along; the source is left fresh.
    PictureState(PictureState&& other) noexcept;
    PictureState& operator=(PictureState&& other) noexcept;
    ~PictureState();

    int counter = 0;          // the number of the next picture file
    bool latexNames = false;  // file names that LaTeX's graphicx can read
    ImageLibrary* images = nullptr;  // turns bitmaps into PNG; none: they stay BMP files
    // Picture files that could not be written (each reported): the run's
    // output is then incomplete, and the run fails.
    int unwritten = 0;
    // True the first time only: a path TeX cannot open is reported once a run.
    bool reportTeXPathOnce();

    // The drawing-group data of the document (Word 97), read on first use.
    const Escher& drawing(ozParseState* ps);
    // The target directory: its descriptor, or -1 and the errno of the
    // failure. The first call opens `path`; later calls give the same answer.
    struct Directory {
        int fd = -1;
        int error = 0;
        // Append-only or immutable: a name made there can be neither
        // renamed over nor removed again.
        bool namesStay = false;
    };
    Directory targetDirectory(const std::string& path);

    // A stored picture is written once however often the text shows it: a
    // document of a few megabytes could otherwise fill a disk with copies.
    // Its first reference's outcome, or nullptr before it.
    const PictureOutcome* outcomeOf(const StoredPicture& picture) const;
    const PictureOutcome& remember(const StoredPicture& picture, PictureOutcome outcome);

private:
    bool drawingRead_ = false;
    Escher drawing_;
    bool directoryTried_ = false;
    Directory directory_;
    bool texPathReported_ = false;
    std::map<StoredPicture, PictureOutcome> outcomes_;
};

// Where the pictures of a document go and how the output names them.
struct PicturePlace {
    std::string directory;  // where the files are created
    std::string prefix;     // what the output puts before a file's name: "", "dir/" or the --dir and "/"
    std::string stem;       // a file's name before its number: the document's base name without ".doc"
};
PicturePlace picturePlace(const char* fileName, const char* outputDir, bool latexNames);

// Writes bytes to the file `file` of the target directory: a free name is
// created; a regular file of that name is replaced through a new file that
// takes the name (the name only: other names of that file keep its
// contents), except in a folder whose names stay (append-only); a symbolic
// link, a folder or anything else is never replaced. False after the
// failure is reported ("Cannot open %s for writing:%s", "Cannot write
// %s:%s", or a warning that the name is not a regular file) and counted in
// the state; the file made is then removed and the name keeps what it had.
bool writePictureFile(PictureState& state, const PicturePlace& place, const std::string& file,
                     std::span<const uint8_t> bytes);

// False when pdflatex could not read a picture of this kind: a PNG whose
// structure, checksums or compressed image data are damaged, a JPEG without
// a frame header. Other kinds are not looked at (true).
bool pdflatexReadable(uint16_t type, std::span<const uint8_t> data);

}  // namespace oz

int HandleBitmap(oz::PictureState& state, const oz::PicturePlace& place, const std::string& file, const Bitmap& bitmap);
int HandleMetafile(oz::PictureState& state, const oz::PicturePlace& place, const std::string& file,
                   const Metafile& metafile);
// A BMP file converted to PNG in memory by the image library (loaded on
// first use). 0, or 1 (reported) when there is no image library or it
// cannot read or convert the file.
int bmptopng(std::span<const uint8_t> bmp, std::vector<uint8_t>& png, oz::ImageLibrary* images);

// Writes the picture's file(s) and returns the name the output refers to
// (directory part included), or "" when no file was written. Every call
// takes a number. *shown (when given) tells how the output shows it.
std::string ozHtmlGraphic(ozParseState* ps, const Blip& blip, oz::PictureState& state,
                          oz::PictureShown* shown = nullptr);
