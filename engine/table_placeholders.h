// Table markup: the placeholders that open and close tables, rows and cells
// at the right paragraphs and give spans, widths, counts and cell colours
// from the grid the walk computed.
#pragma once

#include "engine/expand.h"

namespace oz {
// The table placeholders lie in two runs of the vocabulary (with the
// containers they expand among them).
constexpr bool tableToken(int token) {
    return (token >= TT_TABLE && token <= TT_TABLERELWIDTH) || token == TT_NO_ROWS || token == TT_NO_COLS;
}

// The table placeholders: true when `token` is one of them, whether or not it
// appended anything.
bool tablePlaceholder(ExpandData* ed, int token);
}  // namespace oz
