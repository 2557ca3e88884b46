/*
 * Each reset assigns a fresh record, taking its default member initialisers.
 */
#include "model/sep.h"

void ozInitSEP(SEP* sep) { *sep = SEP{}; }
void ozInitOLST(OLST& olst) { olst = OLST{}; }
void ozInitANLV(ANLV& anlv) { anlv = ANLV{}; }
