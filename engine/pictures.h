// The special characters that stand for pictures: an inline picture
// (character 1) and a drawn object (character 8) become a picture file and
// the markup that refers to it, or placeholder markup.
#pragma once

#include "model/oz.h"

namespace oz {
void outputInlinePicture(ozParseState* ps, const CHP* chp, int version);
void outputDrawnObject(ozParseState* ps, int version);
}  // namespace oz
