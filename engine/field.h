// Field codes. Word keeps a field in the text as a begin mark (0x13), the
// field's command, a separator (0x14), the field's result and an end mark
// (0x15); fields nest. The character callbacks hand every unit of a field to
// the interpreter, which collects each command, runs it at the separator
// (a link's anchor, a note for an embedded object, a formatted time) and
// says whether the result is written or swallowed.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct ozParseState;

namespace oz {

class Output;

// The markup the interpreter writes, chosen by the configuration.
enum class FieldMarkup { Html, LaTeX };

// What becomes of a unit given to the field interpreter: taken (kept as a
// command, swallowed, or a mark), or to be written by the caller.
enum class UnitFate { Taken, WriteIt };

// One open field that is a field of its own (fields opened inside a command
// are part of that command and get no level).
struct FieldLevel {
    std::vector<uint16_t> command;  // the begin mark and the command, cut at the length limit
    int innerDepth = 0;             // fields opened inside the command and not yet ended
    bool inResult = false;          // the separator has been seen
    bool swallow = false;           // result units are taken, not written
    bool commandCut = false;        // the command outgrew the limit (reported once)
    std::string link;               // the opening markup of this field's link; empty: none
};

// The field state of one conversion.
struct FieldInterpreter {
    FieldMarkup markup = FieldMarkup::Html;
    // The current time for TIME fields; unset: the system clock.
    std::function<std::time_t()> clock;
    // The output charset of formatted times, settled at each field begin.
    std::string charset;

    std::vector<FieldLevel> levels;  // innermost last
    int overflow = 0;                // fields opened beyond the nesting limit, not interpreted
    bool overflowReported = false;
    bool anchorOpen = false;  // a link's opening markup is written and not yet closed

    // Takes one unit of a field (marks included; 8-bit text already decoded).
    // When the caller writes it, anything the unit needs before it (such as a
    // link's opening) has been written.
    UnitFate take(Output& out, uint16_t unit, const char* outputCharset);
    // Closes a link's markup that is open, before markup of the document's
    // structure is written; the link opens again before its next text.
    void endStretch(Output& out);
    // Open fields, those inside commands included.
    int depth() const;
    // Whether the innermost open field has reached its result.
    bool inResult() const;
    // Whether the next unit that is not a mark goes into a command.
    bool storing() const;
    // The time a TIME field formats.
    std::time_t now() const;
    // A formatted time (UTF-8), written like document text.
    void writeText(Output& out, const std::string& utf8);
    // Opens the active link's markup when it is not open.
    void beginStretch(Output& out);
};

// Nesting and length limits: a damaged document must not make them grow
// without end. A real command is far shorter than the kept part.
inline constexpr size_t kMaxFieldCommandUnits = 16384;
inline constexpr size_t kMaxFieldDepth = 256;

// The keywords of field commands, searched in this order.
struct FieldKeyword {
    const char* name;
    int token;
};
enum FieldToken {
    FieldNone = 0,
    FieldTime = 1,
    FieldPicture = 2,  // "\@"
    FieldHyperlink = 3,
    FieldEditTime = 4,
    FieldToc = 5,
    FieldOutline = 6,  // "\o"
    FieldPageRef = 7,
    FieldEmbed = 8,
};
namespace field {
extern const FieldKeyword s_Tokens[9];
// The row of the keyword the word names, ASCII case ignored; the last row
// ("*", token 0) for any other word.
const FieldKeyword& s_mapNameToToken(const char* word);
}  // namespace field

// One word of a command; a quoted argument is one word without its quotes.
struct FieldWord {
    std::string text;
    bool quoted = false;
};
// Splits a command (UTF-8) into words: spaces, tabs, commas and control
// characters (the field marks among them) separate words; a double quote
// begins or ends a quoted word.
std::vector<FieldWord> splitFieldCommand(const std::string& command);

// The address as the output may carry it: bytes outside printable ASCII,
// space and "<>\{} percent-encoded.
std::string percentEncode(const std::string& address);
// True for an address whose scheme runs script or embeds data (javascript:,
// vbscript:, data:), whatever its case and the spaces or control characters
// in it.
bool isUnsafeAddress(const std::string& address);

}  // namespace oz

// Everything the interpreter writes goes to the run's output `out`.
//
// The character callbacks' entry: one unit of a field, of 8-bit text in the
// language lid when chartype is nonzero. 1: taken; 0: the caller writes it.
int fieldCharProc(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid);
// Runs the innermost field's command (UTF-8, starting with the begin mark):
// writes what the command asks for at the separator. 1 when the field's
// result is to be swallowed (a time written in its place); 1 also for a
// command without the begin mark.
int ozHandleCommandField(oz::FieldInterpreter* fi, oz::Output& out, const char* command);
// The work at the innermost field's end: closes its link. 0, or 1 for a
// command without the begin mark.
int ozHandleTotalField(oz::FieldInterpreter* fi, oz::Output& out, const char* command);
// Formats the local time of `time` by a Word date picture into out (at most
// outlen bytes, terminated). The bytes written, 0 for none.
int ozHandleDateTimePicture(char* out, int outlen, const char* picture, std::time_t time);
// The number of characters at the start of text that equal a or b.
int lookahead(const char* text, char a, char b);
