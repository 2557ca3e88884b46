#include "engine/callbacks.h"

#include "engine/entities.h"

namespace {

ExpandData* expandDataOf(ozParseState* ps) { return ps ? static_cast<ExpandData*>(ps->handlerData) : nullptr; }

// What every event does first: the expansion sees the parse state's current
// tables, and the output character set is settled (guessed once per run
// when none was given).
void refresh(ozParseState* ps, ExpandData* ed) {
    ed->assocStrings = &ps->assocStrings;
    if (!ed->charsetGiven && ed->charset.empty()) ed->charset = ozAutoCharset(ps);
}

// Prints slot k of template t: expanded, then written as it stands.
void printTemplate(ExpandData* ed, int t, int k) {
    if (!ed->configuration) return;
    const oz::SlotText* slot = ed->configuration->slot(t, k);
    if (!slot) return;
    oz::expandSlot(ed, *slot);
    oz::flushOutput(ed);
}

// A paragraph begin or end right after a cell mark is printed as if the
// paragraph were in no list, so that a list opened in a cell closes before
// the cell's end (LaTeX cannot close a list in another cell than the one
// that opened it); the table placeholders close whatever is still open at
// every table, row and cell boundary. The walk's PAP gets its list back
// afterwards.
template <class Print>
void withCellRule(ozParseState* ps, PAP* pap, Print print) {
    if (pap && ps->cellEnded) {
        int16_t ilfo = pap->ilfo;
        uint8_t nLvlAnm = pap->nLvlAnm;
        pap->ilfo = 0;
        pap->nLvlAnm = 0;
        print();
        pap->ilfo = ilfo;
        pap->nLvlAnm = nLvlAnm;
    } else {
        print();
    }
}

}  // namespace

int myelehandler(ozParseState* ps, int tag, void* props, int /*dirty*/) {
    ExpandData* ed = expandDataOf(ps);
    if (!ed) return 0;
    refresh(ps, ed);
    ed->nextPap = &ps->nextPap;
    // The walk tells the record's kind by the tag.
    switch (tag) {
        case TagSectionBegin:
        case TagSectionEnd:
            ed->record = props ? oz::ExpandRecord(static_cast<SEP*>(props)) : oz::ExpandRecord();
            break;
        case TagParaBegin:
        case TagParaEnd:
            ed->record = props ? oz::ExpandRecord(static_cast<PAP*>(props)) : oz::ExpandRecord();
            break;
        case TagCharPropBegin:
        case TagCharPropEnd:
            ed->record = props ? oz::ExpandRecord(static_cast<CHP*>(props)) : oz::ExpandRecord();
            break;
        case TagCommentBegin:
        case TagCommentEnd:
            ed->record = props ? oz::ExpandRecord(static_cast<ATRD*>(props)) : oz::ExpandRecord();
            break;
        default:
            ed->record = oz::ExpandRecord();
            break;
    }
    PAP* pap = oz::recordAs<PAP>(ed);
    switch (tag) {
        case TagSectionBegin: ozBeginSection(ed); break;
        case TagSectionEnd: ozEndSection(ed); break;
        case TagParaBegin:
            withCellRule(ps, pap, [&] {
                ed->ppap = pap;
                ozBeginPara(ed);
            });
            break;
        case TagParaEnd:
            withCellRule(ps, pap, [&] {
                ozEndCharProp(ed);
                ozEndPara(ed);
            });
            if (pap) ozCopyPAP(&ed->lastPap, pap);
            break;
        case TagCharPropBegin: ozBeginCharProp(ed, ed->ppap); break;
        case TagCharPropEnd:
            ozEndCharProp(ed);
            ed->runLeftOut = false;
            break;
        case TagCommentBegin: ozBeginComment(ed); break;
        case TagCommentEnd: ozEndComment(ed); break;
        default: break;
    }
    return 0;
}

int mydochandler(ozParseState* ps, int tag) {
    ExpandData* ed = expandDataOf(ps);
    if (!ed) return 0;
    refresh(ps, ed);
    if (!ed->started) {
        ed->started = true;
        ed->fileName = ps->fileName ? ps->fileName : "";
        ed->cellIndex = 0;
        ed->rowIndex = 0;
        ed->sectionProps = nullptr;
        ozInitPAP(&ed->lastPap);
        ed->nextPap = nullptr;
        ed->parseState = ps;
        // Everything a template may read is set before the entity template
        // is expanded.
        ozSetEntityConverter(ed);
    }
    if (tag == TagDocBegin)
        ozBeginDocument(ed);
    else if (tag == TagDocEnd)
        ozEndDocument(ed);
    return 0;
}

void ozSetEntityConverter(ExpandData* ed) {
    if (!ed || !ed->configuration) return;
    const oz::SlotText* slot = ed->configuration->slot(TT_CHARENTITY, 0);
    if (!slot) return;
    // The word is read, not printed: the output in progress stays apart.
    std::string saved = std::move(ed->output);
    oz::expandSlot(ed, *slot);
    std::string word = std::move(ed->output);
    ed->output = std::move(saved);
    ed->outputLength = static_cast<int>(ed->output.size());
    if (!word.empty()) oz::setEntityConverterByName(ed->out, word.c_str());
}

void ozBeginDocument(ExpandData* ed) {
    if (ed) printTemplate(ed, TT_DOCUMENT, 0);
}

void ozEndDocument(ExpandData* ed) {
    if (!ed) return;
    // The paragraph end template once more, for a paragraph in no list and
    // no table, then the document end.
    PAP pap;
    ozInitPAP(&pap);
    ed->record = &pap;
    ozEndPara(ed);
    // A link left open by a damaged field ends with the document.
    ed->fields.endStretch(ed->out);
    printTemplate(ed, TT_DOCUMENT, 1);
    // The fresh PAP dies with this call; nothing may keep pointing at it.
    ed->record = oz::ExpandRecord();
}

void ozBeginSection(ExpandData* ed) {
    if (!ed) return;
    ed->sectionProps = oz::recordAs<SEP>(ed);
    printTemplate(ed, TT_SECTION, 0);
}

void ozEndSection(ExpandData* ed) {
    if (ed) printTemplate(ed, TT_SECTION, 1);
}

void ozBeginPara(ExpandData* ed) {
    if (!ed) return;
    ed->paraLeftOut = ozIsEmptyPara(oz::recordAs<PAP>(ed), ed, 1) != 0;
    if (ed->paraLeftOut) return;
    printTemplate(ed, TT_PARAGRAPH, 0);
}

void ozEndPara(ExpandData* ed) {
    if (ed) printTemplate(ed, TT_PARAGRAPH, 1);
}

void ozBeginCharProp(ExpandData* ed, PAP* pap) {
    if (!ed) return;
    // A covered cell's paragraph begin has already moved the cell index on
    // to the next cell, so asking again would find that cell and print the
    // run between the two; the paragraph's own verdict holds for its runs.
    ed->runLeftOut = ed->paraLeftOut || ozIsEmptyPara(pap, ed, 0) != 0;
    if (ed->runLeftOut) return;
    printTemplate(ed, TT_CHARACTER, 0);
}

void ozEndCharProp(ExpandData* ed) {
    if (!ed || ed->runLeftOut) return;
    printTemplate(ed, TT_CHARACTER, 1);
}

void ozBeginComment(ExpandData* ed) {
    if (ed) printTemplate(ed, TT_COMMENT, 0);
}

void ozEndComment(ExpandData* ed) {
    if (ed) printTemplate(ed, TT_COMMENT, 1);
}

int ozIsEmptyPara(const PAP* pap, ExpandData* ed, int advance) {
    if (!pap) return 0;
    if (pap->fTtp == 1) return 1;
    if (pap->fInTable != 1 || !ed || !ed->parseState || !ed->configuration) return 0;
    const ozParseState* ps = ed->parseState;
    if (ps->rowSpans.empty() || !ed->configuration->slot(TT_TABLEOVERRIDES, 5)) return 0;
    if (ed->rowIndex < 0 || ed->cellIndex < 0) return 0;
    size_t row = static_cast<size_t>(ed->rowIndex);
    size_t cell = static_cast<size_t>(ed->cellIndex);
    if (row >= ps->tableRowCount || row >= ps->rowSpans.size() || cell >= ps->rowSpans[row].size()) return 0;
    if (ps->rowSpans[row][cell] != 0) return 0;
    if (advance) ed->cellIndex += 1;
    return 1;
}
