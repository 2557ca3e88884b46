// Picture references in the output: the markup for a written picture file,
// and the placeholder for a picture whose data could not be found.
#pragma once

// True when the configuration's name selects the LaTeX picture forms.
bool ozIsLaTeXConfig(const char* config);
// kind: the special character, 1 (inline picture) or 8 (drawn object).
void ozPrintGraphics(const char* config, int kind, int width, int height, const char* name);
void ozStrangeNoGraphicData(const char* config, int kind);
