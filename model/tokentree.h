// The span in which a conversion's configuration vocabulary answers
// lookups: opened when the document is opened, closed after the walk.
#pragma once

struct ozParseState;

void tokenTreeInit(ozParseState* ps);
void tokenTreeFreeAll(ozParseState* ps);
