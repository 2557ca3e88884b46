// The picture characters: an inline picture and a drawn object become a
// picture file and its reference, or placeholder markup, in the order of the
// text. Word 6 pictures stand in the main stream the walk reads from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "charset_capture.h"
#include "engine/expand.h"
#include "engine/pictures.h"
#include "support/run.h"
#include "support/bytes.h"

namespace {

using oztest::Bytes;
using oztest::put16;
using oztest::put32;

// A Word 6 picture: a 58-byte descriptor (1440 x 720 twips) and an old
// metafile whose StretchDIBits record holds a 2 x 2 24-bit bitmap.
Bytes word6Picture() {
    Bytes dib;
    put32(dib, 40);
    put32(dib, 2);
    put32(dib, 2);
    put16(dib, 1);
    put16(dib, 24);
    for (int i = 0; i < 6; ++i) put32(dib, 0);
    for (uint8_t v : {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0}) dib.push_back(v);
    Bytes mf;
    put32(mf, 0x00090001);
    put16(mf, 0x0300);
    put32(mf, 0);
    put16(mf, 0);
    put32(mf, 0);
    put16(mf, 0);
    Bytes params;
    put32(params, 0x00CC0020);
    put16(params, 0);
    for (uint16_t v : {2, 2, 0, 0, 2, 2, 0, 0}) put16(params, v);
    params.insert(params.end(), dib.begin(), dib.end());
    put32(mf, static_cast<uint32_t>(3 + params.size() / 2));
    put16(mf, 0x0F43);
    mf.insert(mf.end(), params.begin(), params.end());
    Bytes b;
    put32(b, static_cast<uint32_t>(58 + mf.size()));
    put16(b, 58);
    put16(b, 8);  // mm: an old metafile
    b.resize(28, 0);
    put16(b, 1440);
    put16(b, 720);
    b.resize(58, 0);
    b.insert(b.end(), mf.begin(), mf.end());
    return b;
}

class PictureCharacters : public ::testing::Test {
protected:
    void SetUp() override {
        ed.pictures.images = &images;
        dir = folder.path();
        file = dir + "/w6.doc";
        ps.fileName = file.c_str();
        ps.handlerData = &ed;
        cap.attach(ed.out);
        Bytes main(100, 0x20);
        Bytes pic = word6Picture();
        main.insert(main.end(), pic.begin(), pic.end());
        oz::streamMemoryCreate(ps.storage, &ps.mainStream, main);
        ps.dataStream = ps.tableStream = ps.mainStream;
    }
    oztest::TempDir folder;
    oz::ImageLibrary images{oz::ImageLimits{}, {OZ_IMAGE_MODULE}};
    chartest::Capture cap;
    ozParseState ps;
    ExpandData ed;
    std::string dir, file;
};

TEST_F(PictureCharacters, Word6InlinePictureFromTheMainStream) {
    ozStream_goto(ps.mainStream, 37);
    CHP chp;
    chp.fcPic_fcObj_lTagObj = 100;
    oz::outputInlinePicture(&ps, &ed, &chp, FORMAT_WORD6);
    // Outside the stream, or before it: the placeholder, and no number used.
    chp.fcPic_fcObj_lTagObj = 100000;
    oz::outputInlinePicture(&ps, &ed, &chp, FORMAT_WORD6);
    chp.fcPic_fcObj_lTagObj = -1;
    oz::outputInlinePicture(&ps, &ed, &chp, FORMAT_WORD6);
    // The same picture again: the file written for it.
    chp.fcPic_fcObj_lTagObj = 100;
    oz::outputInlinePicture(&ps, &ed, &chp, FORMAT_WORD6);
    EXPECT_EQ(cap.out(),
              "<img width=\"75\" height=\"37\" alt=\"0x01 graphic\" src=\"" + dir + "/w60.png\"><br>"
              "<img alt=\"0x01 graphic\" src=\"StrangeNoGraphicData\"><br>"
              "<img alt=\"0x01 graphic\" src=\"StrangeNoGraphicData\"><br>"
              "<img width=\"75\" height=\"37\" alt=\"0x01 graphic\" src=\"" + dir + "/w60.png\"><br>");
    // The walk reads on where it stood.
    EXPECT_EQ(ozStream_tell(ps.mainStream), 37u);
    for (const char* f : {"/w60.bmp", "/w60.png"}) EXPECT_TRUE(std::filesystem::exists(dir + f)) << f;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

TEST_F(PictureCharacters, DrawnObjects) {
    // Word 6: reported, the anchor becomes the current record, nothing printed.
    ps.fdoas.recs = {FDOA{0x1234, 0}};
    ps.fdoas.cps = {7, 8};
    ps.currentCp = 7;
    oz::outputDrawnObject(&ps, &ed, FORMAT_WORD6);
    EXPECT_EQ(oz::recordAs<FDOA>(&ed), &ps.fdoas.recs[0]);
    // Word 97 without anchors: reported, nothing printed.
    oz::outputDrawnObject(&ps, &ed, FORMAT_WORD8);
    EXPECT_EQ(cap.out(), "");
    std::string err = cap.err();
    EXPECT_NE(err.find("pre word8 0x08 graphic, unsupported at the moment\n"), std::string::npos);
    EXPECT_NE(err.find("nooffspa was <=0!  Ignoring.\n"), std::string::npos);
    // An anchor whose shape the (empty) drawing data lacks: the placeholder.
    FSPA a;
    a.spid = 1025;
    ps.fspas.recs = {a};
    ps.fspas.cps = {7, 8};
    oz::outputDrawnObject(&ps, &ed, FORMAT_WORD8);
    EXPECT_EQ(oz::recordAs<FSPA>(&ed), &ps.fspas.recs[0]);
    EXPECT_EQ(cap.out(), "<img alt=\"0x08 graphic\" src=\"StrangeNoGraphicData\"><br>");
    EXPECT_NE(cap.err().find("Damn found nothing\n"), std::string::npos);
}

}  // namespace
