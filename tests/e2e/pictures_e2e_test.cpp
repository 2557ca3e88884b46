// Pictures through the real command line: inline pictures and drawn objects
// of real documents become files beside the document or in --dir, referred
// to from HTML and LaTeX; what cannot be written gives placeholder markup.
// Each document is converted as a copy in a folder of its own, from inside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <Magick++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/bounded_run.h"
#include "graphics/picturefiles.h"
#include "support/run.h"
#include "support/count.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kHtml = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
const std::string kLaTeX = std::string(OZ_SOURCE_DIR) + "/config/ozLaTeX.xml";

using oztest::count;

uint32_t le32(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

// A fixture copied as `name` into a fresh folder and converted from there.
struct Converted {
    oztest::TempDir folder;
    std::string dir = folder.path();
    oztest::RunResult result;
    std::map<std::string, std::string> files;  // what the run wrote, by path relative to dir

    Converted(const std::string& fixture, const std::string& name, std::vector<std::string> args = {},
              const std::string& config = kHtml) {
        fs::copy_file(kFixtures + "/" + fixture, dir + "/" + name);
        for (const auto& a : args)
            if (a.rfind("out", 0) == 0) fs::create_directories(dir + "/" + a);
        args.insert(args.begin(), {"--config", config});
        args.push_back(name);
        result = oztest::runOzrune(args, dir);
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            std::string rel = fs::relative(e.path(), dir).string();
            if (e.is_regular_file() && rel != name) files[rel] = oztest::readFile(e.path().string());
        }
    }

    // Files whose names end with `ext`.
    std::vector<std::string> withExtension(const std::string& ext) const {
        std::vector<std::string> out;
        for (const auto& [path, bytes] : files)
            if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
                out.push_back(path);
        return out;
    }
};

TEST(PicturesEndToEnd, FeatureSampleWritesItsPicture) {
    Converted c("sample.doc", "features.doc");
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    EXPECT_EQ(count(c.result.out, "<img "), 1u);
    EXPECT_NE(c.result.out.find("<img width=\"50\" height=\"37\" alt=\"0x01 graphic\" src=\"features0.png\"><br>"),
              std::string::npos);
    ASSERT_EQ(c.files.size(), 1u);
    EXPECT_EQ(c.files["features0.png"], oztest::readFile(kFixtures + "/blue.png"));
}

TEST(PicturesEndToEnd, CorpusDocuments) {
    struct Case {
        const char* fixture;
        std::vector<std::string> args;
        size_t inlineRefs, drawnRefs, placeholders;
        std::map<std::string, size_t> files;  // by extension
    };
    const Case cases[] = {
        {"two_images.doc", {}, 2, 0, 0, {{".jpg", 1}, {".png", 1}}},
        {"PngPicture.doc", {"--dir", "out"}, 0, 1, 0, {{".png", 1}}},
        {"FloatingPictures.doc", {}, 16, 4, 0, {{".png", 19}, {".emf", 1}}},
        {"Bug50936_1.doc", {}, 27, 18, 0, {{".wmf", 45}}},
        {"picture.doc", {}, 1, 0, 0, {{".emf", 1}}},
        // Two DIBs as stored and a PNG; the rest are linked pictures.
        {"Bug51890.doc", {}, 3, 0, 11, {{".dib", 2}, {".png", 1}}},
        // A PNG, then a CMYK JPEG: a kind without a file.
        {"64132.doc", {}, 1, 0, 1, {{".png", 1}}},
        // A descriptor claiming 84 MB: its picture only is lost.
        {"Fuzzed.doc", {}, 15, 4, 1, {{".png", 18}, {".emf", 1}}},
        {"WithArtShapes.doc", {}, 0, 0, 2, {}},
        {"test-fields.doc", {}, 0, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Converted r(c.fixture, c.fixture, c.args);
        ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 2000);
        const std::string& html = r.result.out;
        EXPECT_EQ(count(html, "<img width="), c.inlineRefs + c.drawnRefs);
        EXPECT_EQ(count(html, "alt=\"0x01 graphic\" src=\"") - count(html, "alt=\"0x01 graphic\" src=\"Strange"),
                  c.inlineRefs);
        EXPECT_EQ(count(html, "alt=\"0x08 graphic\" src=\"") - count(html, "alt=\"0x08 graphic\" src=\"Strange"),
                  c.drawnRefs);
        EXPECT_EQ(count(html, "src=\"StrangeNoGraphicData\""), c.placeholders);
        size_t total = 0;
        for (const auto& [ext, n] : c.files) {
            EXPECT_EQ(r.withExtension(ext).size(), n) << ext;
            total += n;
        }
        EXPECT_EQ(r.files.size(), total);
        // Every reference names a file that was written.
        for (size_t at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1)) {
            std::string src = html.substr(at + 5, html.find('"', at + 5) - at - 5);
            if (src != "StrangeNoGraphicData") {
                EXPECT_TRUE(r.files.count(src)) << src;
            }
        }
    }
}

TEST(PicturesEndToEnd, PicturesAndTheirContents) {
    {
        Converted r("PngPicture.doc", "PngPicture.doc", {"--dir", "out"});
        EXPECT_NE(r.result.out.find("<img width=\"147\" height=\"42\" alt=\"0x08 graphic\" "
                                    "src=\"out/PngPicture0.png\"><br>"),
                  std::string::npos)
            << r.result.out;
        EXPECT_EQ(r.files["out/PngPicture0.png"].substr(1, 3), "PNG");
    }
    {
        Converted r("two_images.doc", "two_images.doc");
        auto jpg = r.withExtension(".jpg"), png = r.withExtension(".png");
        ASSERT_EQ(jpg.size(), 1u);
        ASSERT_EQ(png.size(), 1u);
        EXPECT_EQ(r.files[jpg[0]].substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(r.files[png[0]].substr(0, 4), "\x89PNG");
    }
    // Compressed metafiles are inflated to the size they declare (an EMF
    // states its size at byte 48).
    for (const char* doc : {"FloatingPictures.doc", "picture.doc"}) {
        SCOPED_TRACE(doc);
        Converted r(doc, doc);
        auto emf = r.withExtension(".emf");
        ASSERT_EQ(emf.size(), 1u);
        const std::string& bytes = r.files[emf[0]];
        ASSERT_GT(bytes.size(), 52u);
        EXPECT_EQ(bytes.substr(40, 4), " EMF");
        EXPECT_EQ(le32(bytes, 48), bytes.size());
    }
    {
        Converted r("Bug50936_1.doc", "Bug50936_1.doc");
        for (const auto& wmf : r.withExtension(".wmf")) {
            const std::string& bytes = r.files[wmf];
            ASSERT_GT(bytes.size(), 18u) << wmf;
            EXPECT_EQ(le32(bytes, 0), 0x00090001u) << wmf;  // the metafile header, inflated
        }
    }
}

// The old metafile of the feature sample: a BMP file and the same pixels as PNG.
TEST(PicturesEndToEnd, OldMetafileBecomesBmpAndPng) {
    Magick::InitializeMagick(nullptr);
    Converted r("features-oldmetafile.doc", "old.doc");
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_NE(r.result.out.find("<img width=\"50\" height=\"37\" alt=\"0x01 graphic\" src=\"old0.png\"><br>"),
              std::string::npos);
    ASSERT_TRUE(r.files.count("old0.bmp"));
    ASSERT_TRUE(r.files.count("old0.png"));
    EXPECT_EQ(r.files["old0.bmp"].substr(0, 2), "BM");
    Magick::Image bmp, png;
    bmp.read(r.dir + "/old0.bmp");
    png.read(r.dir + "/old0.png");
    EXPECT_EQ(png.magick(), "PNG");
    bmp.classType(Magick::DirectClass);
    png.classType(Magick::DirectClass);
    ASSERT_EQ(bmp.columns(), 64u);
    ASSERT_EQ(bmp.rows(), 48u);
    ASSERT_EQ(png.columns(), 64u);
    ASSERT_EQ(png.rows(), 48u);
    for (ssize_t y = 0; y < 48; ++y) {
        for (ssize_t x = 0; x < 64; ++x) {
            Magick::ColorRGB a = bmp.pixelColor(x, y), b = png.pixelColor(x, y);
            ASSERT_EQ(a.red(), b.red()) << x << "," << y;
            ASSERT_EQ(a.green(), b.green()) << x << "," << y;
            ASSERT_EQ(a.blue(), b.blue()) << x << "," << y;
            // The gradient the fixture was drawn with.
            ASSERT_NEAR(a.red() * 255, x * 4.0, 0.5);
            ASSERT_NEAR(a.green() * 255, y * 5.0, 0.5);
        }
    }
}

// The same document whose bitmap claims 100000 x 100000 pixels: the image
// library refuses it within its limits, and the BMP is what the output names.
TEST(PicturesEndToEnd, HugeBitmapIsRefusedByTheLimits) {
    std::string bytes = oztest::readFile(kFixtures + "/features-oldmetafile.doc");
    const std::string header("\x28\0\0\0\x40\0\0\0\x30\0\0\0\x01\0\x18\0", 16);
    size_t at = bytes.find(header);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(header, at + 1), std::string::npos);
    bytes.replace(at + 4, 8, std::string("\xA0\x86\x01\0\xA0\x86\x01\0", 8));
    oztest::TempDir folder;
    const std::string& dir = folder.path();
    {
        std::ofstream f(dir + "/huge.doc", std::ios::binary);
        f << bytes;
    }
    auto r = oztest::runOzruneBounded({"--config", kHtml, "huge.doc"}, dir);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.out.find("src=\"huge0.bmp\""), std::string::npos);
    EXPECT_TRUE(fs::exists(dir + "/huge0.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/huge0.png"));
    EXPECT_EQ(count(r.err, "bitmap not converted to PNG"), 1u) << r.err;
}

TEST(PicturesEndToEnd, MissingTargetDirectory) {
    oztest::TempDir folder;
    const std::string& dir = folder.path();
    auto r = oztest::runOzrune({"--config", kHtml, "--dir", dir + "/missing", kFixtures + "/two_images.doc"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, "src=\"StrangeNoGraphicData\""), 2u);
    EXPECT_EQ(count(r.err, "Cannot open " + dir + "/missing/two_images"), 2u) << r.err;
    EXPECT_TRUE(fs::is_empty(dir));
}

// A target directory the user names through a symbolic link is theirs: the
// link is followed and the files land in the folder it points to.
TEST(PicturesEndToEnd, TargetDirectoryNamedThroughALink) {
    oztest::TempDir folder;
    const std::string& dir = folder.path();
    fs::create_directory(dir + "/real");
    fs::create_directory_symlink("real", dir + "/link");
    auto r = oztest::runOzrune({"--config", kHtml, "--dir", "link", kFixtures + "/two_images.doc"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("src=\"link/two_images0.jpg\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("src=\"link/two_images1.png\""), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir + "/real/two_images0.jpg"));
    EXPECT_TRUE(fs::is_regular_file(dir + "/real/two_images1.png"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
}

TEST(PicturesEndToEnd, NothingIsWrittenOutsideTheTargetDirectory) {
    oztest::TempDir tmpFolder, cwdFolder, outFolder;
    const std::string &tmp = tmpFolder.path(), &cwd = cwdFolder.path(), &out = outFolder.path();
    for (const char* doc : {"features-oldmetafile.doc", "FloatingPictures.doc"}) {
        SCOPED_TRACE(doc);
        auto r = oztest::run({"/usr/bin/env", "TMPDIR=" + tmp, OZ_BINARY, "--config", kHtml, "--dir", out,
                              kFixtures + "/" + doc},
                             cwd);
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    }
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2 + 20);
}

TEST(PicturesEndToEnd, EveryPictureWithFewFileDescriptors) {
    oztest::TempDir folder;
    const std::string& dir = folder.path();
    auto r = oztest::run({"/bin/sh", "-c", "ulimit -n 32 && exec \"$0\" \"$@\"", OZ_BINARY, "--config", kHtml,
                          "--dir", dir, kFixtures + "/Bug50936_1.doc"},
                         dir);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 45);
    EXPECT_EQ(count(r.out, "src=\"StrangeNoGraphicData\""), 0u);
}

// A document whose name holds characters that markup reserves.
TEST(PicturesEndToEnd, NamesThatNeedEscaping) {
    const std::string name = "a&b \"c\"<#%d e.doc";
    {
        Converted r("sample.doc", name);
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        const std::string file = "a&b \"c\"<#%d e0.png";
        ASSERT_TRUE(r.files.count(file));
        const std::string src = "a%26b%20%22c%22%3C%23%25d%20e0.png";
        EXPECT_NE(r.result.out.find("src=\"" + src + "\""), std::string::npos);
        // The reference decodes to the file.
        std::string decoded;
        for (size_t i = 0; i < src.size(); ++i) {
            if (src[i] == '%') {
                decoded.push_back(static_cast<char>(std::stoi(src.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                decoded.push_back(src[i]);
            }
        }
        EXPECT_EQ(decoded, file);
        if (oztest::exists("/usr/bin/tidy")) {
            std::ofstream(r.dir + "/out.html", std::ios::binary) << r.result.out;
            auto t = oztest::run({"/usr/bin/tidy", "-q", "-e", r.dir + "/out.html"}, r.dir);
            EXPECT_LT(t.status, 2) << t.err.substr(0, 2000);
        }
    }
    {
        Converted r("sample.doc", name, {}, kLaTeX);
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        const std::string file = "a_b__c____d_e0.png";
        ASSERT_TRUE(r.files.count(file)) << r.result.err;
        if (!oztest::exists("/usr/bin/pdflatex")) GTEST_SKIP() << "pdflatex is not installed";
        std::ofstream(r.dir + "/doc.tex", std::ios::binary) << r.result.out;
        auto t = oztest::run({"/usr/bin/pdflatex", "-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, r.dir,
                             300);
        EXPECT_EQ(t.status, 0) << t.out.substr(0, 3000);
        EXPECT_NE(oztest::readFile(r.dir + "/doc.log").find("<use " + file + ">"), std::string::npos);
    }
}

}  // namespace
