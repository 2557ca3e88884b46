// Character output: every character of the document's text reaches the
// output here, one at a time. 8-bit text is first decoded through a Windows
// code page; the Unicode character is then offered to the markup entity
// converter and, when that leaves it, written in the output character set.
//
// Everything the converted document consists of (templates, markup and
// characters) should be written through oz::outputBytes so that it lands in
// order in one sink, standard output unless a test redirects it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Writes one character; chartype nonzero = a byte of 8-bit text in the code
// page of lid.
void ozOutputHtmlChar(uint16_t ch, uint8_t chartype, const char* charset, uint16_t lid);
// The Unicode value of the byte ch (its low 8 bits) of 8-bit text in language
// lid. Word 97 and later store such text as CP1252 whatever the language
// (see oz::setTextVersion). Without a converter for the code page, ASCII
// bytes pass unchanged and other bytes give '?'.
uint16_t ozHandleCodePage(uint16_t ch, uint16_t lid);
// The Windows code page of a language id ("CP1252" for unlisted ids).
const char* ozLIDToCodePageConverter(uint16_t lid);
// Writes one UTF-16 unit in the charset; a surrogate pair given as two calls
// is written as one character.
void ozOutputFromUnicode(uint16_t ch, const char* charset);

namespace oz {

// Where the converted document goes; nullptr restores standard output.
void setOutputSink(FILE* f);
FILE* outputSink();
// The one writer of the converted document.
void outputBytes(const void* data, size_t n);
void outputString(const char* s);
// Ends a character that is still open (a high surrogate waiting for its low
// half), writing U+FFFD for it. outputBytes does this itself; call it at the
// document end.
void flushCharOutput();

// The version code of the document being converted (7 = Word 97 and later,
// whose 8-bit text is CP1252). Any other value, and 0 before it is set,
// decodes 8-bit text by its language id as Word 2, 6 and 95 store it.
void setTextVersion(int version);

// True when the name (ignoring case) is an output charset the program writes.
bool isKnownOutputCharset(const char* name);
// The accepted output charset names, for a message: "utf-8, iso-8859-15, koi8-r, tis-620".
const char* knownOutputCharsetsText();

}  // namespace oz
