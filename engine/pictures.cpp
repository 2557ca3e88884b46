#include "engine/pictures.h"

#include "engine/expand.h"
#include "engine/text.h"
#include "engine/twips.h"
#include "graphics/escher.h"
#include "graphics/picf.h"
#include "graphics/picture.h"
#include "graphics/picturefiles.h"
#include "storage/error.h"

namespace {

void write(ExpandData* ed, const std::string& markup) { ed->out.bytes(markup.data(), markup.size()); }

// Writes the picture's file and its reference, or the placeholder when
// there is no picture or no file could be written.
void outputPicture(ozParseState* ps, ExpandData* ed, int kind, bool found, const Blip& blip, int16_t dx, int16_t dy) {
    const char* config = ed->configName.c_str();
    std::string name;
    oz::PictureShown shown = oz::PictureShown::NoData;
    if (found) {
        ed->pictures.latexNames = oz::isLaTeXConfig(config);
        name = ozHtmlGraphic(ps, blip, ed->pictures, &shown);
    }
    if (shown == oz::PictureShown::NoData) {
        write(ed, ozStrangeNoGraphicData(config, kind));
        return;
    }
    if (shown == oz::PictureShown::NotWritten) {
        write(ed, oz::placeholderMarkup(config, kind));
        return;
    }
    int width = static_cast<int>(ozTwipsToHPixels(ed->resolution, dx));
    int height = static_cast<int>(ozTwipsToVPixels(ed->resolution, dy));
    // What pdflatex would fail on is shown as a frame, so the document compiles.
    write(ed, shown == oz::PictureShown::EmptyFrame ? oz::latexEmptyFrame(kind, width, height)
                                                    : ozPrintGraphics(config, kind, width, height, name));
}

}  // namespace

namespace oz {

void outputInlinePicture(ozParseState* ps, ExpandData* ed, const CHP* chp, int version) {
    ozStream* data = ps->dataStream;
    int32_t fc = chp->fcPic_fcObj_lTagObj;
    if (!data || fc < 0 || static_cast<uint64_t>(fc) >= streamSize(data)) {
        write(ed, ozStrangeNoGraphicData(ed->configName.c_str(), 1));
        return;
    }
    // Before Word 97 the data stream is the main stream the walk reads.
    uint32_t keep = ozStream_tell(data);
    ozStream_goto(data, static_cast<uint32_t>(fc));
    PICF picf;
    ozGetPICF(version, &picf, data);
    ozStream_goto(data, keep);
    Blip blip;
    uint32_t length = picf.lcb >= picf.cbHeader ? picf.lcb - picf.cbHeader : 0;
    int found = oz0x01(&blip, picf.pictureStream ? &*picf.pictureStream : nullptr, length);
    picf.pictureStream.reset();
    outputPicture(ps, ed, 1, found != 0, blip, picf.dxaGoal, picf.dyaGoal);
}

void outputDrawnObject(ozParseState* ps, ExpandData* ed, int version) {
    if (version != FORMAT_WORD8) {
        ozError(("pre word8 0x08 graphic, unsupported at the moment\n"));
        FDOA* fdoa = ps->fdoas.empty() ? nullptr : ozGetFDOAFromCP(ps->currentCp, ps->fdoas);
        ed->record = fdoa ? ExpandRecord(fdoa) : ExpandRecord();
        return;
    }
    if (ps->fspas.empty()) {
        ozError(("nooffspa was <=0!  Ignoring.\n"));
        return;
    }
    FSPA* fspa = ozGetFSPAFromCP(ps->currentCp, ps->fspas);
    ed->record = fspa ? ExpandRecord(fspa) : ExpandRecord();
    if (!fspa) return;
    Blip blip;
    int found = oz0x08(&blip, fspa->spid, ed->pictures.drawing(ps), ps->mainStream);
    // The anchor's sides, as the 16-bit twips the conversion takes.
    auto dx = static_cast<int16_t>(static_cast<uint32_t>(fspa->xaRight) - static_cast<uint32_t>(fspa->xaLeft));
    auto dy = static_cast<int16_t>(static_cast<uint32_t>(fspa->yaBottom) - static_cast<uint32_t>(fspa->yaTop));
    outputPicture(ps, ed, 8, found != 0, blip, dx, dy);
}

}  // namespace oz
