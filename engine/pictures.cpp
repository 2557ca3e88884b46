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

// The markup of one reference to a stored picture, at the reference's own
// size: the file's, or the placeholder when there is no picture or no file
// could be written.
void showPicture(ExpandData* ed, int kind, const oz::PictureOutcome& outcome, int16_t dx, int16_t dy) {
    const char* config = ed->configName.c_str();
    if (outcome.shown == oz::PictureShown::NoData) {
        write(ed, ozStrangeNoGraphicData(config, kind));
        return;
    }
    if (outcome.shown == oz::PictureShown::NotWritten) {
        write(ed, oz::placeholderMarkup(config, kind));
        return;
    }
    int width = static_cast<int>(ozTwipsToHPixels(ed->resolution, dx));
    int height = static_cast<int>(ozTwipsToVPixels(ed->resolution, dy));
    // What pdflatex would fail on is shown as a frame, so the document compiles.
    bool frame = outcome.shown == oz::PictureShown::EmptyFrame;
    write(ed, frame ? oz::latexEmptyFrame(kind, width, height)
                    : ozPrintGraphics(config, kind, width, height, outcome.name));
}

// Writes the picture's file(s), at the picture's first reference.
oz::PictureOutcome writeStoredPicture(ozParseState* ps, ExpandData* ed, bool found, const Blip& blip) {
    oz::PictureOutcome outcome;
    if (found) {
        ed->pictures.latexNames = oz::isLaTeXConfig(ed->configName.c_str());
        outcome.name = ozHtmlGraphic(ps, blip, ed->pictures, &outcome.shown);
    }
    return outcome;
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
    // Later references show what the first one wrote, without reading the
    // picture again: the same offset is the same PICF and the same picture.
    const oz::StoredPicture stored{oz::StoredPicture::DataStream, static_cast<uint32_t>(fc)};
    const oz::PictureOutcome* outcome = ed->pictures.outcomeOf(stored);
    if (!outcome) {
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
        oz::PictureOutcome first = writeStoredPicture(ps, ed, found != 0, blip);
        first.dxaGoal = picf.dxaGoal;
        first.dyaGoal = picf.dyaGoal;
        outcome = &ed->pictures.remember(stored, std::move(first));
    }
    showPicture(ed, 1, *outcome, outcome->dxaGoal, outcome->dyaGoal);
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
    const Escher& drawing = ed->pictures.drawing(ps);
    uint32_t entry = oz::shapeStoreEntry(drawing, fspa->spid);
    // The anchor's sides, as the 16-bit twips the conversion takes: each
    // reference has its own, whatever picture it shows.
    auto dx = static_cast<int16_t>(static_cast<uint32_t>(fspa->xaRight) - static_cast<uint32_t>(fspa->xaLeft));
    auto dy = static_cast<int16_t>(static_cast<uint32_t>(fspa->yaBottom) - static_cast<uint32_t>(fspa->yaTop));
    if (entry == 0) {
        showPicture(ed, 8, oz::PictureOutcome{}, dx, dy);
        return;
    }
    const oz::StoredPicture stored{oz::StoredPicture::BlipStore, entry};
    const oz::PictureOutcome* outcome = ed->pictures.outcomeOf(stored);
    if (!outcome) {
        Blip blip;
        int found = oz::loadStoreEntry(&blip, drawing, entry, ps->mainStream);
        outcome = &ed->pictures.remember(stored, writeStoredPicture(ps, ed, found != 0, blip));
    }
    showPicture(ed, 8, *outcome, dx, dy);
}

}  // namespace oz
