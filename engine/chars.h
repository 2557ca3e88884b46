// The two character callbacks the walk calls: ordinary characters, and
// characters whose properties mark them special (field marks, pictures,
// drawn objects, symbols).
#pragma once

#include "model/oz.h"

int myCharProc(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid);
int mySpecCharProc(ozParseState* ps, uint16_t ch, CHP* chp);
