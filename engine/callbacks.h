// The document and element callbacks the walk calls, and the printers that
// write the document, section, paragraph, run and comment templates.
#pragma once

#include "engine/expand.h"
#include "model/oz.h"

// Element callback: sections, paragraphs, runs and comments. Always 0.
int myelehandler(ozParseState* ps, int tag, void* props, int dirty);
// Document callback: document begin and end. Always 0.
int mydochandler(ozParseState* ps, int tag);

void ozBeginDocument(ExpandData* ed);
void ozEndDocument(ExpandData* ed);
void ozBeginSection(ExpandData* ed);
void ozEndSection(ExpandData* ed);
void ozBeginPara(ExpandData* ed);
void ozEndPara(ExpandData* ed);
void ozBeginCharProp(ExpandData* ed, PAP* pap);
void ozEndCharProp(ExpandData* ed);
void ozBeginComment(ExpandData* ed);
void ozEndComment(ExpandData* ed);

// Installs the entity converter the "charentity" template names.
void ozSetEntityConverter(ExpandData* ed);

// 1 when a paragraph or run begin is left out: the row-end mark of a table,
// or a cell covered by a vertical merge from above (then, with `advance`,
// the cell index moves on).
int ozIsEmptyPara(const PAP* pap, ExpandData* ed, int advance);
