// Pictures through the real command line: inline pictures and drawn objects
// of real documents become files beside the document or in --dir, referred
// to from HTML and LaTeX; what cannot be written gives placeholder markup.
// Each document is converted as a copy in a folder of its own, from inside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Magick++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/bounded_run.h"
#include "graphics/picturefiles.h"
#include "support/count.h"
#include "support/probes.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kHtml = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
const std::string kLaTeX = std::string(OZ_SOURCE_DIR) + "/config/ozLaTeX.xml";
const std::string kClean = std::string(OZ_SOURCE_DIR) + "/config/ozCleanLaTeX.xml";

using oztest::count;

uint32_t le32(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

// Regular files in `dir` (none when it is not a folder), by name.
std::map<std::string, std::string> regularFiles(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = oztest::readFile(e.path().string());
    return out;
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
        // The four drawn objects show one store entry: one file.
        {"FloatingPictures.doc", {}, 16, 4, 0, {{".png", 16}, {".emf", 1}}},
        // 18 drawn objects show 16 store entries.
        {"Bug50936_1.doc", {}, 27, 18, 0, {{".wmf", 43}}},
        {"picture.doc", {}, 1, 0, 0, {{".emf", 1}}},
        // Two DIBs as stored and a PNG; the rest are linked pictures.
        {"Bug51890.doc", {}, 3, 0, 11, {{".dib", 2}, {".png", 1}}},
        // A PNG, then a CMYK JPEG: a kind without a file.
        {"64132.doc", {}, 1, 0, 1, {{".png", 1}}},
        // A descriptor claiming 84 MB: its picture only is lost.
        {"Fuzzed.doc", {}, 15, 4, 1, {{".png", 15}, {".emf", 1}}},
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

// A stored picture is written once however often the text shows it. The
// damaged document has 1,358 picture characters naming one picture at one
// data-stream offset: one file, which every reference names at the
// picture's size, in every shipped configuration.
TEST(PicturesEndToEnd, ManyReferencesToOneStoredPictureWriteOneFile) {
    struct Case {
        const std::string& config;
        std::string reference;  // the markup of each reference
    };
    const Case cases[] = {
        {kHtml, "<img width=\"535\" height=\"458\" alt=\"0x01 graphic\" src=\"many0.png\"><br>"},
        {kLaTeX, "\\resizebox{535pt}{458pt}\t\t  {\\includegraphics{many0.png}}"},
        {kClean, "\\resizebox{535pt}{458pt}\t\t  {\\includegraphics{many0.png}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        Converted r("parentinvguid-noclx.doc", "many.doc", {}, c.config);
        ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 2000);
        ASSERT_EQ(r.files.size(), 1u);
        ASSERT_TRUE(r.files.count("many0.png"));
        EXPECT_EQ(r.files["many0.png"].size(), 34600u);
        EXPECT_EQ(r.files["many0.png"].substr(1, 3), "PNG");
        EXPECT_EQ(count(r.result.out, c.reference), 1358u);
        EXPECT_EQ(count(r.result.out, "0x01 graphic"), 1358u);
        EXPECT_EQ(count(r.result.out, "StrangeNoGraphicData"), 0u);
    }
}

// A stored picture whose file cannot be written is reported once; every
// reference to it gets the placeholder, and the run fails.
TEST(PicturesEndToEnd, AStoredPictureNotWrittenIsReportedOnce) {
    for (const std::string& config : {kHtml, kLaTeX, kClean}) {
        SCOPED_TRACE(config);
        Converted r("parentinvguid-noclx.doc", "many.doc", {"--dir", "missing"}, config);
        EXPECT_EQ(r.result.status, 255);
        EXPECT_TRUE(r.files.empty());
        EXPECT_EQ(count(r.result.err, "Cannot open missing/many0.png for writing:No such file or directory\n"), 1u);
        EXPECT_EQ(count(r.result.err, "Cannot open"), 1u);
        EXPECT_EQ(count(r.result.err, "Strange No Graphic Data"), 0u);
        EXPECT_EQ(count(r.result.out, "StrangeNoGraphicData"), 1358u);
        EXPECT_EQ(count(r.result.out, "many0"), 0u);
    }
}

// Drawn objects whose shapes name one BLIP store entry show one file, each
// at the size of its own anchor. The four drawn objects of the document
// share an entry; three anchors are given other sizes here.
TEST(PicturesEndToEnd, DrawnObjectsSharingAStoreEntry) {
    std::string bytes = oztest::readFile(kFixtures + "/FloatingPictures.doc");
    auto anchor = [](uint32_t spid, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        std::string b;
        for (uint32_t v : {spid, static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
                           static_cast<uint32_t>(bottom)})
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
        return b;
    };
    struct Resize {
        std::string from, to;
    };
    const Resize resized[] = {
        {anchor(1028, 3420, 624, 4920, 1749), anchor(1028, 3420, 624, 6420, 1749)},  // twice as wide
        {anchor(1030, 0, 0, 1500, 1125), anchor(1030, 0, 0, 1500, 2250)},            // twice as high
        {anchor(1031, 0, 0, 1500, 1125), anchor(1031, 0, 0, 750, 750)},
    };
    for (const auto& a : resized) {
        size_t at = bytes.find(a.from);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(bytes.find(a.from, at + 1), std::string::npos);
        bytes.replace(at, a.to.size(), a.to);
    }
    oztest::TempDir folder;
    const std::string& dir = folder.path();
    std::ofstream(dir + "/float.doc", std::ios::binary) << bytes;
    fs::create_directory(dir + "/out");
    auto r = oztest::runOzrune({"--config", kHtml, "--dir", "out", "float.doc"}, dir);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    // 15 inline PNG pictures and the EMF keep a file each; the drawn objects share the next one.
    std::vector<std::string> drawn;
    for (size_t at = r.out.find("<img "); at != std::string::npos; at = r.out.find("<img ", at + 1)) {
        std::string img = r.out.substr(at, r.out.find('>', at) + 1 - at);
        if (img.find("0x08 graphic") != std::string::npos) drawn.push_back(img);
    }
    const std::string file = "src=\"out/float15.png\">";
    EXPECT_EQ(drawn, (std::vector<std::string>{
                         "<img width=\"78\" height=\"58\" alt=\"0x08 graphic\" " + file,
                         "<img width=\"156\" height=\"58\" alt=\"0x08 graphic\" " + file,
                         "<img width=\"78\" height=\"117\" alt=\"0x08 graphic\" " + file,
                         "<img width=\"39\" height=\"39\" alt=\"0x08 graphic\" " + file,
                     }));
    std::map<std::string, std::string> written = regularFiles(dir + "/out");
    EXPECT_EQ(written.size(), 17u);
    EXPECT_TRUE(written.count("float15.png"));
    EXPECT_TRUE(written.count("float16.emf"));
    EXPECT_FALSE(written.count("float17.png"));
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

// What a set-up asks of the machine beyond running the program. A row
// declares its needs; each is probed through the row's own command, in the
// row's prepared folder, with a probe script in the program's place; then
// the command must start the program itself. A row whose needs this machine
// cannot grant is skipped, naming why.
enum class Need {
    boundUser,         // the conversion runs as a user the folder's permission bits bind
    fileSizeLimit,     // the command puts a limit on the size of the files it writes
    ownFileSystem,     // the command mounts a small tmpfs of its own at "out"
    appendOnlyFolder,  // the command makes "out" append-only: names are added, never renamed or removed
};

struct NeedProbe {
    Need need;
    const char* what;   // for the skip line: "no <what> here"
    const char* check;  // shell commands in the folder; on failure they say why on stderr and exit
};

// The probes find a scratch folder "probe" that anyone may write into,
// holding "probe/ro" that no one may.
const NeedProbe kNeedProbes[] = {
    {Need::boundUser, "user whom the folder's permission bits bind",
     "u=$(id -un); "
     "[ -r doc.doc ] && [ -r ozHtml.xml ] || { echo \"$u cannot read the document in $PWD\" >&2; exit 1; }; "
     "if (: > probe/ro/f) 2>/dev/null; then echo \"the permission bits do not bind $u\" >&2; exit 1; fi"},
    {Need::fileSizeLimit, "file size limit",
     "head -c 4096 /dev/zero > probe/big 2>/dev/null; "
     "[ \"$(wc -c < probe/big)\" -lt 4096 ] || { echo 'a file grew past the limit' >&2; exit 1; }"},
    {Need::ownFileSystem, "tmpfs of its own in a mount namespace",
     "[ \"$(stat -f -c %T out)\" = tmpfs ] || { echo 'out is not a tmpfs' >&2; exit 1; }"},
    {Need::appendOnlyFolder, "append-only folder",
     "lsattr -d out | grep -q '^[^ ]*a' || { echo 'out is not append-only' >&2; exit 1; }"},
};

// "" when the set-up `shell` grants `needs` in `top` and starts the program
// there, else one line naming what is missing: the command's or the probe's
// own message. The probe script's marker shows that it ran and all it
// checks held, and the program's usage text that the program ran, whatever
// status the command ends with.
std::string unmet(const std::string& shell, const std::vector<Need>& needs, const std::string& top) {
    if (needs.empty()) return "";
    fs::create_directories(top + "/probe/ro");
    chmod((top + "/probe").c_str(), 0777);
    chmod((top + "/probe/ro").c_str(), 0555);
    std::string why;
    for (Need need : needs) {
        const NeedProbe& probe = *std::find_if(std::begin(kNeedProbes), std::end(kNeedProbes),
                                               [&](const NeedProbe& p) { return p.need == need; });
        auto r = oztest::run({"/bin/sh", "-c", shell, "sh", "/bin/sh", "-c",
                              "{ " + std::string(probe.check) + "; } && echo oz-probe-granted"},
                             top, 120);
        if (r.out.find("oz-probe-granted") == std::string::npos) {
            why = std::string("no ") + probe.what + " here: " +
                  oztest::firstLine(r.err, "status " + std::to_string(r.status));
            break;
        }
    }
    if (why.empty()) {
        auto r = oztest::run({"/bin/sh", "-c", shell, "sh", OZ_BINARY}, top, 120);
        if (r.out.rfind("Usage: Ozrune", 0) != 0)
            why = "the set-up cannot start the program here: " +
                  oztest::firstLine(r.err, "status " + std::to_string(r.status));
    }
    chmod((top + "/probe/ro").c_str(), 0755);
    fs::remove_all(top + "/probe");
    return why;
}

// Picture files that cannot be written: whatever stands in the way, the
// whole document is converted, each picture not written is reported (and
// not as missing data) and keeps the placeholder, no part of a file stays
// behind, and the run fails. A folder one may write into but not read is a
// place to write.
TEST(PicturesEndToEnd, PictureFilesThatCannotBeWritten) {
    // Each set-up runs the conversion through a shell command that ends in
    // "$@"; `left` is where the files it left can be seen afterwards.
    // Root passes permission bits by, so as root the conversion runs as nobody.
    const std::string asBoundUser = geteuid() == 0 ? "exec setpriv --reuid=nobody --regid=nogroup --clear-groups \"$@\""
                                                   : "exec \"$@\"";
    // What each document gives where nothing stands in the way.
    std::map<std::string, std::map<std::string, std::string>> complete;
    std::map<std::string, size_t> pictures;
    for (const char* doc : {"two_images.doc", "FloatingPictures.doc", "PngPicture.doc"}) {
        oztest::TempDir top;
        fs::copy_file(kFixtures + "/" + doc, top.path() + "/doc.doc");
        fs::create_directory(top.path() + "/out");
        auto r = oztest::runOzrune({"--config", kHtml, "--dir", "out", "doc.doc"}, top.path());
        ASSERT_EQ(r.status, 0) << r.err;
        complete[doc] = regularFiles(top.path() + "/out");
        pictures[doc] = count(r.out, "<img ");
    }

    struct Case {
        const char* name;
        const char* doc;
        std::function<void(const std::string& top)> prepare;
        std::string shell;
        std::vector<Need> needs;
        int status;
        std::vector<std::string> messages;
        std::optional<std::set<std::string>> files;  // none: whichever complete files fitted
        std::string left = "out";
        const char* pipe = nullptr;  // a named pipe that must be left as it was
        // Files (by path from the top folder) that must hold these bytes
        // after the run and are not pictures written: what stood before it,
        // or what a folder would not let go.
        std::map<std::string, std::string> kept = {};
    };
    auto folder = [](mode_t mode) {
        return [mode](const std::string& top) {
            fs::create_directory(top + "/out");
            chmod((top + "/out").c_str(), mode);
        };
    };
    // A file of its own whose second name is `name` in the target folder.
    auto linkedAs = [](const std::string& name) {
        return [name](const std::string& top) {
            fs::create_directory(top + "/out");
            std::ofstream(top + "/keep") << "kept bytes";
            fs::create_hard_link(top + "/keep", top + "/out/" + name);
        };
    };
    // FloatingPictures.doc's 20 pictures: their names, the same files standing
    // in the target folder, and what a run says of each it cannot replace.
    const auto& floating = complete["FloatingPictures.doc"];
    std::set<std::string> floatingNames;
    std::map<std::string, std::string> floatingKept;
    std::vector<std::string> floatingRefused;
    for (const auto& [name, bytes] : floating) {
        floatingNames.insert(name);
        floatingKept["out/" + name] = bytes;
        floatingRefused.push_back("Cannot open out/" + name + " for writing:Operation not permitted\n");
    }
    const Case cases[] = {
        {"a named pipe at a picture's name", "two_images.doc",
         [](const std::string& top) {
             fs::create_directory(top + "/out");
             ASSERT_EQ(mkfifo((top + "/out/doc0.jpg").c_str(), 0644), 0);
         },
         "exec \"$@\"", {}, 255, {"ozWarning: out/doc0.jpg is not a regular file: the picture is not written\n"},
         std::set<std::string>{"doc1.png"}, "out", "out/doc0.jpg"},
        {"a missing folder", "two_images.doc", [](const std::string&) {}, "exec \"$@\"", {}, 255,
         {"Cannot open out/doc0.jpg for writing:No such file or directory\n",
          "Cannot open out/doc1.png for writing:No such file or directory\n"},
         std::set<std::string>{}},
        {"a file as the folder", "two_images.doc",
         [](const std::string& top) { std::ofstream(top + "/out") << "a file"; }, "exec \"$@\"", {}, 255,
         {"Cannot open out/doc0.jpg for writing:Not a directory\n",
          "Cannot open out/doc1.png for writing:Not a directory\n"},
         std::set<std::string>{}},
        {"a read-only folder", "two_images.doc", folder(0555), asBoundUser, {Need::boundUser}, 255,
         {"Cannot open out/doc0.jpg for writing:Permission denied\n",
          "Cannot open out/doc1.png for writing:Permission denied\n"},
         std::set<std::string>{}},
        {"a write-only folder", "two_images.doc", folder(0333), asBoundUser, {Need::boundUser}, 0, {},
         std::set<std::string>{"doc0.jpg", "doc1.png"}},
        // 1024 bytes at most: the JPEG fits, the PNG (1047 bytes) fails midway.
        {"a file size limit", "two_images.doc", folder(0755), "trap '' XFSZ; exec prlimit --fsize=1024 \"$@\"",
         {Need::fileSizeLimit}, 255, {"Cannot write out/doc1.png:File too large\n"}, std::set<std::string>{"doc0.jpg"}},
        // A 64 KB file system fills up within the fourth of 19 PNG files of 16 KB.
        {"a file system that fills up", "FloatingPictures.doc",
         [](const std::string& top) {
             fs::create_directory(top + "/out");
             fs::create_directory(top + "/left");
         },
         "exec unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs out || exit; "
         "\"$@\"; s=$?; cp -a out/. left/; exit $s' sh \"$@\"",
         {Need::ownFileSystem}, 255, {"Cannot write out/doc3.png:No space left on device\n"}, std::nullopt, "left"},
        // A picture replaces its name, never the file behind it.
        {"a regular file at a picture's name", "two_images.doc",
         [](const std::string& top) {
             fs::create_directory(top + "/out");
             std::ofstream(top + "/out/doc0.jpg") << std::string(5000, 'x');
         },
         "exec \"$@\"", {}, 0, {}, std::set<std::string>{"doc0.jpg", "doc1.png"}},
        {"a hard link at a picture's name", "two_images.doc", linkedAs("doc1.png"), "exec \"$@\"", {}, 0, {},
         std::set<std::string>{"doc0.jpg", "doc1.png"}, "out", nullptr, {{"keep", "kept bytes"}}},
        {"a hard link where the file size limit strikes", "two_images.doc", linkedAs("doc1.png"),
         "exec prlimit --fsize=1024 \"$@\"", {Need::fileSizeLimit}, 255, {"Cannot write out/doc1.png:File too large\n"},
         std::set<std::string>{"doc0.jpg"}, "out", nullptr, {{"keep", "kept bytes"}, {"out/doc1.png", "kept bytes"}}},
        {"a hard link on a file system that fills up", "FloatingPictures.doc",
         [](const std::string& top) {
             fs::create_directory(top + "/out");
             fs::create_directory(top + "/left");
         },
         "exec unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs out || exit; "
         "printf \"kept bytes\" > out/keep; ln out/keep out/doc5.png; "
         "\"$@\"; s=$?; cp -a out/. left/; exit $s' sh \"$@\"",
         {Need::ownFileSystem}, 255,
         {"Cannot write out/doc3.png:No space left on device\n", "Cannot write out/doc5.png:No space left on device\n"},
         std::nullopt, "left", nullptr, {{"left/keep", "kept bytes"}, {"left/doc5.png", "kept bytes"}}},
        // The limit alone, as a user sets it: no signal ends the run.
        {"a file size limit without the trap", "PngPicture.doc", folder(0755), "exec prlimit --fsize=2000 \"$@\"",
         {Need::fileSizeLimit}, 255, {"Cannot write out/doc0.png:File too large\n"}, std::set<std::string>{}},
        // A folder that takes new names but lets none be renamed over or
        // removed: a free name is created as it is, and a name taken is
        // refused before anything is made.
        {"an append-only folder", "FloatingPictures.doc", folder(0755), "chattr +a out && exec \"$@\"",
         {Need::appendOnlyFolder}, 0, {}, floatingNames},
        {"an append-only folder holding the pictures already", "FloatingPictures.doc",
         [&floating](const std::string& top) {
             fs::create_directory(top + "/out");
             for (const auto& [name, bytes] : floating) std::ofstream(top + "/out/" + name, std::ios::binary) << bytes;
         },
         "chattr +a out && exec \"$@\"", {Need::appendOnlyFolder}, 255, floatingRefused, std::set<std::string>{},
         "out", nullptr, floatingKept},
        // A picture that does not fit cannot be taken back there: it is emptied.
        {"a file size limit in an append-only folder", "two_images.doc", folder(0755),
         "chattr +a out && exec prlimit --fsize=1024 \"$@\"", {Need::appendOnlyFolder, Need::fileSizeLimit}, 255,
         {"Cannot write out/doc1.png:File too large\n",
          "ozWarning: out/doc1.png cannot be removed (Operation not permitted): it is left empty\n"},
         std::set<std::string>{"doc0.jpg"}, "out", nullptr, {{"out/doc1.png", ""}}},
    };

    std::string skipped;  // a line for each row this machine cannot run
    // One row in its own folder. An ASSERT ends this row alone: every row
    // runs and reports.
    auto runRow = [&](const Case& c, const std::string& top) {
        // The document, the configuration and the folder are open to the
        // user the conversion may run as.
        chmod(top.c_str(), 0755);
        fs::copy_file(kFixtures + "/" + c.doc, top + "/doc.doc");
        fs::copy_file(kHtml, top + "/ozHtml.xml");
        for (const char* file : {"/doc.doc", "/ozHtml.xml"}) chmod((top + file).c_str(), 0644);
        c.prepare(top);
        if (std::string why = unmet(c.shell, c.needs, top); !why.empty()) {
            skipped += std::string(skipped.empty() ? "" : "\n") + c.name + ": " + why;
            return;
        }
        // The probes ran the set-up too: what they copied out is not this run's.
        if (c.left != "out") {
            fs::remove_all(top + "/" + c.left);
            fs::create_directory(top + "/" + c.left);
        }
        auto r = oztest::run({"/bin/sh", "-c", c.shell, "sh", OZ_BINARY, "--config", "ozHtml.xml", "--dir", "out",
                              "doc.doc"},
                             top, 120);
        // The folder open again, to be read and removed.
        if (fs::is_directory(top + "/out")) chmod((top + "/out").c_str(), 0755);
        EXPECT_EQ(r.status, c.status) << r.err.substr(0, 3000);
        for (const auto& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
        EXPECT_EQ(r.err.find("Strange No Graphic Data"), std::string::npos) << r.err;

        // What is left is whole: every file as a run without hindrance writes it.
        std::map<std::string, std::string> left = regularFiles(top + "/" + c.left);
        for (const auto& [path, bytes] : c.kept) {
            EXPECT_TRUE(oztest::readFile(top + "/" + path) == bytes) << path;
            if (path.rfind(c.left + "/", 0) == 0) left.erase(path.substr(c.left.size() + 1));
        }
        const auto& want = complete[c.doc];
        std::set<std::string> names;
        for (const auto& [name, bytes] : left) {
            names.insert(name);
            auto same = want.find(name);
            ASSERT_NE(same, want.end()) << name;
            EXPECT_EQ(bytes.size(), same->second.size()) << name;
            EXPECT_TRUE(bytes == same->second) << name;
        }
        if (c.files) {
            EXPECT_EQ(names, *c.files);
        } else {
            EXPECT_GT(names.size(), 0u);
            EXPECT_LT(names.size(), want.size());
        }
        // Every picture is in the output: a reference to a file left, or the placeholder.
        const std::string& html = r.out;
        // A picture the document shows in several places is one file.
        size_t references = 0;
        std::set<std::string> referenced;
        for (size_t at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1)) {
            std::string src = html.substr(at + 5, html.find('"', at + 5) - at - 5);
            if (src == "StrangeNoGraphicData") continue;
            ++references;
            EXPECT_EQ(src.rfind("out/", 0), 0u) << src;
            EXPECT_TRUE(names.count(src.substr(4))) << src;
            referenced.insert(src.substr(4));
        }
        EXPECT_EQ(references + count(html, "src=\"StrangeNoGraphicData\""), pictures[c.doc]);
        EXPECT_EQ(referenced, names);
        if (c.pipe) {
            EXPECT_TRUE(fs::is_fifo(top + "/" + c.pipe));
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oztest::TempDir folder;
        runRow(c, folder.path());
        // Plain again, so that it can be removed.
        if (std::find(c.needs.begin(), c.needs.end(), Need::appendOnlyFolder) != c.needs.end())
            oztest::run({"/bin/sh", "-c", "chattr -a out"}, folder.path());
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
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
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2 + 17);
}

TEST(PicturesEndToEnd, EveryPictureWithFewFileDescriptors) {
    oztest::TempDir folder;
    const std::string& dir = folder.path();
    auto r = oztest::run({"/bin/sh", "-c", "ulimit -n 32 && exec \"$0\" \"$@\"", OZ_BINARY, "--config", kHtml,
                          "--dir", dir, kFixtures + "/Bug50936_1.doc"},
                         dir);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 43);
    EXPECT_EQ(count(r.out, "src=\"StrangeNoGraphicData\""), 0u);
}

// A document whose name holds characters that markup reserves.
TEST(PicturesEndToEnd, NamesThatNeedEscaping) {
    const std::string name = "a&b \"c\"<#%d e.doc";
    // The HTML goes through Tidy and the LaTeX through pdflatex where the machine has them.
    const std::string noTidy = oztest::missingTidy(), noPdflatex = oztest::missingPdflatex();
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
        if (noTidy.empty()) {
            std::ofstream(r.dir + "/out.html", std::ios::binary) << r.result.out;
            auto t = oztest::run({oztest::findProgram("tidy"), "-q", "-e", r.dir + "/out.html"}, r.dir);
            EXPECT_LT(t.status, 2) << t.err.substr(0, 2000);
        }
    }
    {
        Converted r("sample.doc", name, {}, kLaTeX);
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        const std::string file = "a_b__c____d_e0.png";
        ASSERT_TRUE(r.files.count(file)) << r.result.err;
        if (noPdflatex.empty()) {
            std::ofstream(r.dir + "/doc.tex", std::ios::binary) << r.result.out;
            auto t = oztest::run({oztest::findProgram("pdflatex"), "-interaction=nonstopmode", "-halt-on-error",
                                  "doc.tex"},
                                 r.dir, 300);
            EXPECT_EQ(t.status, 0) << t.out.substr(0, 3000);
            EXPECT_NE(oztest::readFile(r.dir + "/doc.log").find("<use " + file + ">"), std::string::npos);
        }
    }
    if (auto missing = oztest::joinMissing({noTidy, noPdflatex}); !missing.empty()) GTEST_SKIP() << missing;
}

}  // namespace
