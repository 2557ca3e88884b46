// Markup entities: before a character is written in the output charset it is
// offered to the run's entity converter, which either writes its markup (or
// nothing) and takes it, or leaves it to the charset. The configuration's
// "charentity" word picks the HTML or the LaTeX converter.
#pragma once

#include <cstdint>

// Takes one Unicode code point: nonzero when it wrote the character's markup
// (or deliberately nothing), 0 when the charset should write it.
using EntityConverter = int (*)(uint32_t ch);

// The run's converter; none until the first document event installs one.
extern EntityConverter ozConvertUnicodeToEntity;

int ozConvertUnicodeToHtml(uint32_t ch);
int ozConvertUnicodeToLaTeX(uint32_t ch);

namespace oz {
// The converter a "charentity" word names: "HTML" or "LaTeX", ignoring case
// and nothing else (no white space, no prefixes); none otherwise.
EntityConverter entityConverterFor(const char* word);
// Installs the converter the word names; a word that names none installs
// nothing and leaves the current one.
void setEntityConverterByName(const char* word);
}  // namespace oz
