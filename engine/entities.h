// Markup entities: before a character is written in the output charset it is
// offered to the run's entity converter, which either writes its markup (or
// nothing) and takes it, or leaves it to the charset. The configuration's
// "charentity" word picks the HTML or the LaTeX converter.
#pragma once

#include <cstdint>

#include "engine/text.h"

// The run's converter is oz::Output::entity.
int ozConvertUnicodeToHtml(oz::Output& out, uint32_t ch);
int ozConvertUnicodeToLaTeX(oz::Output& out, uint32_t ch);

namespace oz {
// The converter a "charentity" word names: "HTML" or "LaTeX", ignoring case
// and nothing else (no white space, no prefixes); none otherwise.
EntityConverter entityConverterFor(const char* word);
// Installs the converter the word names; a word that names none installs
// nothing and leaves the current one.
void setEntityConverterByName(Output& out, const char* word);
// True when the converter surely leaves ch (below U+0100) to the charset
// without writing anything: no converter, or one of the two above and a
// character they have no markup for.
bool entityLeavesToCharset(EntityConverter c, uint32_t ch);
}  // namespace oz
