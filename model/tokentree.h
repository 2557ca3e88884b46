// The span of a conversion in which the configuration vocabulary answers tag
// lookups: opened when the parser starts, closed after the walk's last use
// of the document. Outside it every lookup answers 0.
#pragma once

struct ozParseState;

void tokenTreeInit(ozParseState* ps);
void tokenTreeFreeAll(ozParseState* ps);
