// Picture files: their names and numbers, where they are created and how
// safely, the conversion of bitmaps to PNG, and the markup that refers to
// them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Magick++.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/charset_capture.h"
#include "graphics/picture.h"
#include "graphics/picturefiles.h"
#include "support/run.h"
#include "support/bytes.h"

namespace {

using oztest::Bytes;
using oztest::put16;
using oztest::put32;

// A 24-bit BMP file of w x h pixels; pixel (x, y) from the top is
// (r, g, b) = (x * 40, y * 60, 200).
Bytes bmpFile(int32_t w, int32_t h, size_t pixelBytes = SIZE_MAX) {
    // Each row is rounded up to 4 bytes: w = 5 gives 15 bytes, and (15 + 3) & ~3 = 16, so one
    // padding byte per row.
    uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    Bytes pixels;
    // SIZE_MAX builds the real gradient. Any other value fills that many bytes of 0x33 regardless
    // of w and h, so a file can claim more pixels than it carries.
    if (pixelBytes == SIZE_MAX) {
        // A positive height stores rows bottom-up, so the loop writes the last row (y = h - 1)
        // first and top row y = 0 last.
        for (int32_t y = h - 1; y >= 0; --y) {
            for (int32_t x = 0; x < w; ++x) {
                // Stored blue, green, red. y * 60 and x * 40 fit a byte for the sizes used here
                // (up to 5 x 3: 160 and 120).
                pixels.push_back(200);
                pixels.push_back(static_cast<uint8_t>(y * 60));
                pixels.push_back(static_cast<uint8_t>(x * 40));
            }
            pixels.resize(pixels.size() + row - static_cast<uint32_t>(w) * 3, 0);
        }
    } else {
        pixels.assign(pixelBytes, 0x33);
    }
    // 14-byte file header plus 40-byte info header, hence the pixel offset of 54 and the file size
    // 54 + pixel bytes.
    Bytes b = {'B', 'M'};
    put32(b, static_cast<uint32_t>(54 + pixels.size()));
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(w));
    put32(b, static_cast<uint32_t>(h));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, static_cast<uint32_t>(pixels.size()));
    put32(b, 2834);
    put32(b, 2834);
    put32(b, 0);
    put32(b, 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Blip bitmapBlip(uint16_t type, Bytes data) {
    Blip b;
    b.type = type;
    b.bitmap.data = std::move(data);
    return b;
}

Blip metafileBlip(uint16_t type, Bytes data, bool damaged = false) {
    Blip b;
    b.type = type;
    b.metafile.data = std::move(data);
    // The NamesFollow test below expects a damaged metafile to yield no file and an empty name,
    // yet still use up a number.
    b.metafile.damaged = damaged;
    return b;
}

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // ImageMagick must be initialised before tests read the written PNG back.
        Magick::InitializeMagick(nullptr);
        dir = folder.path();
        ASSERT_FALSE(dir.empty());
    }

    // Writes the pictures of a document named `file`; the names the output refers to.
    std::vector<std::string> write(const std::string& file, const char* outputDir, const std::vector<Blip>& blips,
                                   bool latex = false) {
        // Fresh parse and picture state for each call, so numbering starts at 0 again in every
        // call, as the expected names show.
        ozParseState ps;
        // Points into `file`, which outlives the calls below since it is this function's own
        // parameter.
        ps.fileName = file.c_str();
        ps.outputDir = outputDir;
        oz::PictureState state;
        state.latexNames = latex;
        // Every write shares the fixture's image library.
        state.images = &images;
        std::vector<std::string> names;
        // One returned name per blip, in order; an empty string where no file was written.
        for (const auto& b : blips) names.push_back(ozHtmlGraphic(&ps, b, state));
        return names;
    }
    // Default size limits; the image module is looked for at OZ_IMAGE_MODULE.
    oz::ImageLibrary images{oz::ImageLimits{}, {OZ_IMAGE_MODULE}};
    oztest::TempDir folder;
    std::string dir;
};

TEST_F(PictureFiles, NamesFollowTheDocumentAndTheCounter) {
    const Blip png = bitmapBlip(msoblipPNG, {0x89, 'P', 'N', 'G'});
    const Blip wmf = metafileBlip(msoblipWMF, {1, 0, 9, 0});
    const Blip jpg = bitmapBlip(msoblipJPEG, {0xFF, 0xD8});
    const Blip dib = bitmapBlip(msoblipDIB, {40, 0, 0, 0});
    const Blip emf = metafileBlip(msoblipEMF, {1, 0, 0, 0});
    const Blip pict = metafileBlip(msoblipPICT, {0, 0});
    // Type 0x12 is none of the known blip types, so it gets no file.
    Blip unknown = bitmapBlip(0x12, {0xFF, 0xD8});
    const Blip damaged = metafileBlip(msoblipWMF, {}, true);
    // The subfolders exist before writing: the tests below show that a missing output directory is
    // not created.
    std::filesystem::create_directory(dir + "/sub");
    std::filesystem::create_directory(dir + "/out");
    struct Case {
        const char* name;
        std::string file;
        std::string outputDir;  // empty: none
        std::vector<Blip> blips;
        std::vector<std::string> want;
        bool latex;
    };
    const std::string d = dir;
    // The name is the document's path with one trailing lower-case ".doc" removed, then the
    // counter, then a suffix by blip type. Under LaTeX, characters that are special there become
    // '_'. In "no file, yet a number", the unknown and damaged blips take 0 and 1, so the PNG is
    // k2.png.
    const Case cases[] = {
        {"beside the document, numbered in order", d + "/report.doc", "", {png, wmf, jpg, dib, emf, pict},
         {d + "/report0.png", d + "/report1.wmf", d + "/report2.jpg", d + "/report3.dib", d + "/report4.emf",
          d + "/report5.pict"},
         false},
        {"its directory part kept", d + "/sub/report.doc", "", {jpg}, {d + "/sub/report0.jpg"}, false},
        {"into --dir", d + "/sub/report.doc", d + "/out", {jpg}, {d + "/out/report0.jpg"}, false},
        {"an upper-case suffix stays", d + "/report.DOC", "", {jpg}, {d + "/report.DOC0.jpg"}, false},
        {"one .doc removed", d + "/a.doc.doc", "", {png}, {d + "/a.doc0.png"}, false},
        {"no file, yet a number", d + "/k.doc", "", {unknown, damaged, png}, {"", "", d + "/k2.png"}, false},
        {"LaTeX: the base name made plain", d + "/a&b \"c\"#d%e.doc", "", {png}, {d + "/a_b__c__d_e0.png"}, true},
        {"LaTeX: letters beyond ASCII kept", d + "/r\xC3\xA9sum\xC3\xA9-1.doc", "", {png},
         {d + "/r\xC3\xA9sum\xC3\xA9-10.png"}, true},
        {"HTML: the base name as it is", d + "/a&b #1.doc", "", {png}, {d + "/a&b #10.png"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chartest::Capture cap;
        auto names = write(c.file, c.outputDir.empty() ? nullptr : c.outputDir.c_str(), c.blips, c.latex);
        EXPECT_EQ(names, c.want);
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty()) continue;
            // Picks the field the blip was built with; the test relies on the bitmap types
            // comparing at or above msoblipJPEG.
            const Bytes& want = c.blips[i].type >= msoblipJPEG ? c.blips[i].bitmap.data : c.blips[i].metafile.data;
            EXPECT_EQ(oztest::readBytes(names[i]), want) << names[i];
        }
    }
    // The numbers that produced no picture leave nothing behind under any name.
    EXPECT_FALSE(std::filesystem::exists(dir + "/k0"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/k1.wmf"));
}

TEST_F(PictureFiles, APlantedLinkIsNotFollowed) {
    chartest::Capture cap;
    std::string target = dir + "/precious";
    FILE* f = fopen(target.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("keep me", f);
    fclose(f);
    // A symbolic link is planted where the first picture will go, pointing at a file that must
    // survive.
    ASSERT_EQ(symlink(target.c_str(), (dir + "/report0.png").c_str()), 0);
    auto names = write(dir + "/report.doc", nullptr, {bitmapBlip(msoblipPNG, {1, 2, 3}), bitmapBlip(msoblipPNG, {4})});
    // The first picture is refused, giving an empty name, and the second still gets its own
    // number, 1.
    EXPECT_EQ(names, (std::vector<std::string>{"", dir + "/report1.png"}));
    EXPECT_EQ(oztest::readFile(target), "keep me");
    EXPECT_NE(cap.err().find("Cannot open " + dir + "/report0.png for writing:"), std::string::npos) << cap.err();
}

// A picture takes its name: a regular file there is replaced as a name
// (another name of that file keeps the old contents); anything else there is
// left as it was, and nothing is left beside it.
TEST_F(PictureFiles, WhatStandsAtAPicturesName) {
    namespace fs = std::filesystem;
    const Bytes picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    struct Case {
        const char* name;
        std::function<void(const std::string& at)> prepare;
        bool written;
        std::string message;  // a part of what is reported when it is not
    };
    // The regular-file cases must be written over. For a folder or a named pipe, nothing is
    // written and the entry's type stays as it was.
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, true, ""},
        {"a file of one name", [](const std::string& at) { std::ofstream(at) << std::string(5000, 'x'); }, true, ""},
        {"a file of two names",
         [&](const std::string& at) {
             std::ofstream(dir + "/other") << "other name";
             fs::create_hard_link(dir + "/other", at);
         },
         true, ""},
        {"a folder", [](const std::string& at) { fs::create_directory(at); }, false, " for writing:Is a directory\n"},
        {"a named pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, false,
         " is not a regular file: the picture is not written\n"},
    };
    // umask has no read-only form, so the mask is set and put straight back to learn it.
    const mode_t mask = umask(022);
    umask(mask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case, so the entry count below sees only this case's files.
        fs::remove_all(dir);
        fs::create_directory(dir);
        const std::string at = dir + "/r0.png";
        c.prepare(at);
        // symlink_status, so what is checked is the entry itself and not something it might point
        // to.
        fs::file_status before = fs::symlink_status(at);
        chartest::Capture cap;
        auto names = write(dir + "/r.doc", nullptr, {bitmapBlip(msoblipPNG, picture)});
        if (c.written) {
            EXPECT_EQ(names, (std::vector<std::string>{at}));
            EXPECT_EQ(oztest::readBytes(at), picture);
            struct stat st {};
            ASSERT_EQ(stat(at.c_str(), &st), 0);
            // The mode is that of a new file under the umask, not whatever the replaced file had.
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
            // A link count of 1 even after the hard-link case: the name got a new file instead of
            // the shared one being written through, which is why "other" keeps its text below.
            EXPECT_EQ(st.st_nlink, 1u);
        } else {
            EXPECT_EQ(names, (std::vector<std::string>{""}));
            EXPECT_NE(cap.err().find(at + c.message), std::string::npos) << cap.err();
            EXPECT_EQ(fs::symlink_status(at).type(), before.type());
        }
        if (fs::exists(dir + "/other")) {
            EXPECT_EQ(oztest::readFile(dir + "/other"), "other name");
        }
        // The picture's name, and what the case put beside it.
        size_t entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
        EXPECT_EQ(entries, fs::exists(dir + "/other") ? 2u : 1u);
    }
}

TEST_F(PictureFiles, AMissingDirectoryGivesNoFiles) {
    chartest::Capture cap;
    std::string missing = dir + "/missing";
    // Each of the three pictures fails on its own, and each still uses up its number.
    auto names = write(dir + "/report.doc", missing.c_str(),
                       {bitmapBlip(msoblipPNG, {1}), metafileBlip(msoblipWMF, {2}), bitmapBlip(msoblipPNG, {3})});
    EXPECT_EQ(names, (std::vector<std::string>{"", "", ""}));
    std::string err = cap.err();
    for (const char* file : {"/report0.png", "/report1.wmf", "/report2.png"})
        EXPECT_NE(err.find("Cannot open " + missing + file + " for writing:No such file or directory\n"),
                  std::string::npos)
            << err;
    // The missing directory is not created along the way.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(PictureFiles, BitmapFilesAreAlsoWrittenAsPng) {
    chartest::Capture cap;
    Bytes bmp = bmpFile(5, 3);
    auto names = write(dir + "/b.doc", nullptr, {bitmapBlip(msoblipDIB, bmp)});
    // A DIB is kept as b0.bmp, with its bytes unchanged, while the name returned is the PNG made
    // from it.
    ASSERT_EQ(names, (std::vector<std::string>{dir + "/b0.png"}));
    EXPECT_EQ(oztest::readBytes(dir + "/b0.bmp"), bmp);
    Magick::Image png;
    png.read(dir + "/b0.png");
    EXPECT_EQ(png.magick(), "PNG");
    // Forced to direct class so pixelColor yields colour values, not palette indexes.
    png.classType(Magick::DirectClass);  // colours by value, not by palette index
    ASSERT_EQ(png.columns(), 5u);
    ASSERT_EQ(png.rows(), 3u);
    for (size_t y = 0; y < 3; ++y) {
        for (size_t x = 0; x < 5; ++x) {
            Magick::ColorRGB c = png.pixelColor(static_cast<ssize_t>(x), static_cast<ssize_t>(y));
            // Channels come back from 0 to 1 and are scaled to 0 to 255 to compare with the
            // gradient bmpFile wrote, within 0.5.
            EXPECT_NEAR(c.red() * 255, x * 40.0, 0.5);
            EXPECT_NEAR(c.green() * 255, y * 60.0, 0.5);
            EXPECT_NEAR(c.blue() * 255, 200.0, 0.5);
        }
    }
}

TEST_F(PictureFiles, BitmapsBeyondTheLimitsStayBmp) {
    chartest::Capture cap;
    struct Case {
        const char* name;
        Bytes bmp;
    };
    const Case cases[] = {
        {"100000 x 100000 pixels claimed", bmpFile(100000, 100000, 64)},
        {"not an image", Bytes{'B', 'M', 0, 0, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes png;
        // A refused bitmap gives a return of 1 and no PNG bytes.
        EXPECT_EQ(bmptopng(c.bmp, png, &images), 1);
        EXPECT_TRUE(png.empty());
        // The same bytes through ozHtmlGraphic: the BMP is kept and its name returned, with no PNG
        // beside it.
        auto names = write(dir + "/big" + std::to_string(n) + ".doc", nullptr, {bitmapBlip(msoblipJPEG, c.bmp)});
        std::string want = dir + "/big" + std::to_string(n) + "0.bmp";
        EXPECT_EQ(names, (std::vector<std::string>{want}));
        EXPECT_EQ(oztest::readBytes(want), c.bmp);
        EXPECT_FALSE(std::filesystem::exists(dir + "/big" + std::to_string(n) + "0.png"));
        ++n;
    }
    // One warning per refused bitmap (each is converted twice above).
    std::string err = cap.err();
    size_t count = 0;
    for (size_t at = err.find("ozWarning"); at != std::string::npos; at = err.find("ozWarning", at + 1)) ++count;
    // Two cases, each converted twice, give four warnings.
    EXPECT_EQ(count, 4u) << err;
}

// ---- Markup ------------------------------------------------------------------

TEST(PictureMarkup, ReferencesAndPlaceholders) {
    chartest::Capture cap;
    struct Case {
        const char* name;
        std::string config;
        int kind, width, height;
        std::string file;
        std::string want;
    };
    // The base name of the config path decides the markup: ozLaTeX.xml and ozCleanLaTeX.xml give
    // LaTeX wherever they lie, while myLaTeX.xml gives HTML. HTML percent-encodes &, space, quote,
    // <, #, % and non-ASCII bytes but keeps '/'. A zero height becomes {!}; a non-positive width
    // and height both become \baselineskip.
    const Case cases[] = {
        {"HTML", "ozHtml.xml", 1, 75, 37, "report0.png",
         "<img width=\"75\" height=\"37\" alt=\"0x01 graphic\" src=\"report0.png\"><br>"},
        {"HTML, a drawn object in a directory", "/etc/oz/my.xml", 8, 147, 42, "out/PngPicture0.png",
         "<img width=\"147\" height=\"42\" alt=\"0x08 graphic\" src=\"out/PngPicture0.png\"><br>"},
        {"HTML, a name that needs escaping", "ozHtml.xml", 1, 1, 2, "d/a&b \"c\"<#%\xC3\xA9.png",
         "<img width=\"1\" height=\"2\" alt=\"0x01 graphic\" src=\"d/a%26b%20%22c%22%3C%23%25%C3%A9.png\"><br>"},
        {"LaTeX", "/usr/local/lib/oz/ozLaTeX.xml", 1, 50, 37, "features0.png",
         "\n\\resizebox{50pt}{37pt}\t\t  {\\includegraphics{features0.png}}\t\t  \n-- 0x01 graphic -- \n"},
        {"clean LaTeX, TeX's specials made when the name is read", "ozCleanLaTeX.xml", 8, 10, 0, " a_b/c%d #.emf",
         "\n\\resizebox{10pt}{!}\t\t  {\\includegraphics{./\\space a_b/c\\csname char_generate:nn\\endcsname{37}{12}d"
         "\\space \\csname char_generate:nn\\endcsname{35}{12}.emf}}\t\t  \n-- 0x08 graphic -- \n"},
        {"LaTeX without a size", "ozLaTeX.xml", 1, 0, -3, "x0.png",
         "\n\\resizebox{\\baselineskip}{\\baselineskip}\t\t  {\\includegraphics{x0.png}}\t\t  \n-- 0x01 graphic -- \n"},
        {"a name merely like LaTeX's", "myLaTeX.xml", 1, 5, 5, "x0.png",
         "<img width=\"5\" height=\"5\" alt=\"0x01 graphic\" src=\"x0.png\"><br>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ozPrintGraphics(c.config.c_str(), c.kind, c.width, c.height, c.file), c.want);
    }
    EXPECT_EQ(ozStrangeNoGraphicData("ozHtml.xml", 8), "<img alt=\"0x08 graphic\" src=\"StrangeNoGraphicData\"><br>");
    EXPECT_EQ(ozStrangeNoGraphicData("x/ozLaTeX.xml", 1),
              "\n\\resizebox*{\\baselineskip}{!}{\\includegraphics{placeholder.eps}} \t\t  \n-- 0x01 graphic: "
              "StrangeNoGraphicData --");
    // Producing either placeholder also reports it to the diagnostics.
    EXPECT_NE(cap.err().find("Strange No Graphic Data in the 0x01/0x08 graphic\n"), std::string::npos);
}

}  // namespace

namespace {

// What pdflatex could not read is found before LaTeX is given it.
TEST(PictureChecks, DamagedImagesForLaTeX) {
    // Taken from a fixture file; over 60 bytes guarantees the offsets poked below fall inside.
    const Bytes png = oztest::readBytes(std::string(OZ_FIXTURES_DIR) + "/blue.png");
    ASSERT_GT(png.size(), 60u);
    Bytes badCrc = png;
    // Byte 20 lies in IHDR's data (8-byte signature + 4 length + 4 type = 16), so its stored
    // checksum no longer matches.
    badCrc[20] ^= 0x01;  // inside IHDR
    // Compressed image data that do not inflate, under a right checksum.
    Bytes badData = png;
    size_t idat = std::string(png.begin(), png.end()).find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The chunk length is the 4 big-endian bytes just before the type "IDAT".
    uint32_t idatLength = uint32_t{png[idat - 4]} << 24 | png[idat - 3] << 16 | png[idat - 2] << 8 | png[idat - 1];
    // Every seventh data byte is flipped so the compressed stream no longer inflates.
    for (size_t i = 0; i < idatLength; i += 7) badData[idat + 4 + i] ^= 0x5A;
    // A PNG chunk's CRC covers its type and data, so the sum starts at the type and runs 4 +
    // length bytes.
    uint32_t crc = static_cast<uint32_t>(crc32(0, &badData[idat], 4 + idatLength));
    // The checksum is stored big-endian right after the data, so only the inflation can fail.
    for (int i = 0; i < 4; ++i) badData[idat + 4 + idatLength + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    // IEND is the last 12 bytes (length, type, CRC, no data); dropping them leaves no end chunk.
    Bytes cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 12));  // no IEND
    Bytes ancillary = png;
    // A chunk pdflatex passes over: a text chunk with a wrong checksum, before IEND.
    Bytes text = {0, 0, 0, 1, 't', 'E', 'X', 't', 'x', 1, 2, 3, 4};
    ancillary.insert(ancillary.end() - 12, text.begin(), text.end());
    // SOI, an APP0 segment of length 4, then a baseline frame header with its 11-byte length.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xC0, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0};
    // A start-of-scan marker comes before any frame header.
    Bytes jpegNoFrame = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xDA, 0, 2, 0xFF, 0xD9};
    // The APP0 length 0x7FFF reaches far past the 7 bytes present.
    Bytes jpegLengthPastEnd = {0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0};
    struct Case {
        const char* name;
        uint16_t type;
        Bytes data;
        bool readable;
    };
    const Case cases[] = {
        {"a sound PNG", msoblipPNG, png, true},
        {"a critical checksum wrong", msoblipPNG, badCrc, false},
        {"image data that do not inflate", msoblipPNG, badData, false},
        {"no end chunk", msoblipPNG, cut, false},
        {"an ancillary checksum wrong", msoblipPNG, ancillary, true},
        {"not a PNG", msoblipPNG, Bytes{'G', 'I', 'F'}, false},
        {"a JPEG frame header", msoblipJPEG, jpeg, true},
        {"a JPEG scan before any frame", msoblipJPEG, jpegNoFrame, false},
        {"a JPEG segment past the end", msoblipJPEG, jpegLengthPastEnd, false},
        {"metafiles are not looked at", msoblipWMF, Bytes{1, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oz::pdflatexReadable(c.type, c.data), c.readable);
    }
    // The empty frame has the same \resizebox wrapper and caption line as a picture, with an \fbox
    // of \phantom{?} in place of \includegraphics.
    EXPECT_EQ(oz::latexEmptyFrame(1, 50, 37),
              "\n\\resizebox{50pt}{37pt}\t\t  {\\fbox{\\phantom{?}}}\t\t  \n-- 0x01 graphic -- \n");
}

}  // namespace

// Without the image module a bitmap stays a BMP file, as when the image
// library refuses it; the missing module is reported once, not per picture.
TEST_F(PictureFiles, WithoutTheImageModuleBitmapsStayBmp) {
    // 24 bytes of 0x33 instead of the generated pixel rows.
    const Bytes bmp = bmpFile(2, 2, 24);
    struct Case {
        const char* name;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"no such file", {dir + "/missing/liboz_image.so"}},
        {"not a shared object", {dir + "/fake.so"}},
        {"nowhere to look", {}},
    };
    // A file that exists but is not a shared object, for the second case.
    FILE* f = fopen((dir + "/fake.so").c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("not a shared object", f);
    fclose(f);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This library can only look in `places`, so the module never loads.
        oz::ImageLibrary none{oz::ImageLimits{}, c.places};
        chartest::Capture cap;
        ozParseState ps;
        std::string file = dir + "/nomod" + std::to_string(n) + ".doc";
        ps.fileName = file.c_str();
        oz::PictureState state;
        state.images = &none;
        // Two bitmaps converted under one library, so the test can check that the missing module
        // is reported only once.
        std::string first = ozHtmlGraphic(&ps, bitmapBlip(msoblipDIB, bmp), state);
        std::string second = ozHtmlGraphic(&ps, bitmapBlip(msoblipDIB, bmp), state);
        std::string stem = dir + "/nomod" + std::to_string(n);
        EXPECT_EQ(first, stem + "0.bmp");
        EXPECT_EQ(second, stem + "1.bmp");
        EXPECT_FALSE(std::filesystem::exists(stem + "0.png"));
        // After failed loads, the library still reports the module as not loaded.
        EXPECT_FALSE(none.loaded());
        std::string text = cap.err();
        size_t at = text.find("the image module cannot be loaded");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("the image module cannot be loaded", at + 1), std::string::npos) << text;
        ++n;
    }
}
