// Picture references in the output: the markup for a written picture file,
// and the placeholder for a picture whose data could not be found. The
// markup is returned for the caller to write.
#pragma once

#include <string>

// True when the configuration's name selects the LaTeX picture forms.
bool ozIsLaTeXConfig(const char* config);
// kind: the special character, 1 (inline picture) or 8 (drawn object).
std::string ozPrintGraphics(const char* config, int kind, int width, int height, const char* name);
std::string ozStrangeNoGraphicData(const char* config, int kind);
