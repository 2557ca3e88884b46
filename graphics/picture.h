// Picture references in the output: the markup for a written picture file,
// and the placeholder for a picture whose data could not be found. The
// markup is returned; the caller writes it with the rest of the output.
#pragma once

#include <string>

namespace oz {
// True when the configuration's name selects the LaTeX picture forms.
bool isLaTeXConfig(const char* config);
}  // namespace oz
// kind: the special character, 1 (inline picture) or 8 (drawn object); name:
// the file written, directory part included.
std::string ozPrintGraphics(const char* config, int kind, int width, int height, const std::string& name);
// Reports the missing data and gives the placeholder markup.
std::string ozStrangeNoGraphicData(const char* config, int kind);

namespace oz {
// The placeholder markup alone, for a picture whose file could not be
// written (that failure has its own report).
std::string placeholderMarkup(const char* config, int kind);
}  // namespace oz

namespace oz {
// The LaTeX markup for a picture file pdflatex cannot read: an empty frame
// of the picture's size in place of \includegraphics.
std::string latexEmptyFrame(int kind, int width, int height);
// A file name as an HTML attribute value: percent-encoded (RFC 3986), keeping
// unreserved characters and "/", so nothing is left to escape as an entity.
std::string percentEncodePath(const std::string& name);
// A file name as the argument of \includegraphics: every byte reaches the
// file system as it is, whatever TeX would make of it as text. Needs a LaTeX
// of 2020 or later (its programming layer is then part of the format).
std::string texFileName(const std::string& name);
// False for a path no TeX file name can carry: one with a double quote, or
// with what TeX's file search takes for a variable ("$HOME", "${x}").
bool texCanOpen(const std::string& name);
}  // namespace oz
