// The document title in the output: what the "title" placeholder writes.
#pragma once

struct ozParseState;
struct STTBF;

// Writes the document title (string 2 of the table) through the character
// output, or "Untitled" when the table has none.
void ozPrintTitle(ozParseState* ps, const STTBF* sttbf);
