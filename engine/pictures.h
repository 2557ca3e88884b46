// The special characters that stand for pictures: an inline picture
// (character 1) and a drawn object (character 8) become a picture file and
// the markup that refers to it, or placeholder markup.
#pragma once

#include "model/oz.h"

struct ExpandData;

namespace oz {
// The markup goes to the run's output; the files and their numbers are the
// run's picture state, both in `ed`.
void outputInlinePicture(ozParseState* ps, ExpandData* ed, const CHP* chp, int version);
void outputDrawnObject(ozParseState* ps, ExpandData* ed, int version);
}  // namespace oz
