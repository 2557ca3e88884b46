#include "model/lists.h"

void ozInitLVL(LVL* lvl) {
    if (lvl) *lvl = LVL{};
}

void ozReleaseLVL(LVL* lvl) {
    if (lvl) *lvl = LVL{};
}
