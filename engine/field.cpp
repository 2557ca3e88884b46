/*
 * Interprets Word field codes unit by unit as the parser meets them. fieldCharProc hands each unit
 * to FieldInterpreter::take, which keeps a stack of open fields and stores each command until its
 * separator. At the separator it runs the command through ozHandleCommandField; at the end mark it
 * calls ozHandleTotalField and pops the level. Fields opened inside a command are folded into that
 * command's text, and fields past the nesting limit are only counted in overflow, so every begin
 * mark stays paired with its end mark. A command may leave a link's opening markup on its level,
 * which beginStretch and endStretch write and close around the result's text, with anchorOpen
 * tracking whether it is open.
 */
#include "engine/field.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/expand.h"
#include "engine/text.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace oz {

namespace field {

// The last row is the fallback that s_mapNameToToken returns without comparing it, so new keywords
// belong before it; the backslash rows let the same lookup recognise the \@ and \o switches.
const FieldKeyword s_Tokens[9] = {
    {"TIME", FieldTime},   {"\\@", FieldPicture},      {"HYPERLINK", FieldHyperlink},
    {"TOC", FieldToc},     {"\\o", FieldOutline},      {"PAGEREF", FieldPageRef},
    {"EMBED", FieldEmbed}, {"EDITTIME", FieldEditTime}, {"*", FieldNone},
};

// For example "hyperlink" yields the FieldHyperlink row, while an unknown or empty word yields the
// "*" row with token FieldNone.
const FieldKeyword& s_mapNameToToken(const char* word) {
    constexpr size_t last = sizeof s_Tokens / sizeof s_Tokens[0] - 1;
    for (size_t i = 0; i < last; ++i)
        if (oz::strcasecmp(s_Tokens[i].name, word) == 0) return s_Tokens[i];
    return s_Tokens[last];
}

}  // namespace field

namespace {

constexpr uint16_t kBegin = 0x13;
constexpr uint16_t kSeparator = 0x14;
constexpr uint16_t kEnd = 0x15;

constexpr char kHex[] = "0123456789ABCDEF";

// Every control character counts, tab and the three field marks included, so the begin mark at the
// front of a command never becomes part of a word.
bool separates(unsigned char c) { return c == ' ' || c == ',' || c < 0x20 || c == 0x7F; }

// Switches whose next word is their argument: the date picture, the format
// switches, and a link's bookmark, tip and target frame.
bool takesArgument(const std::string& sw) {
    for (const char* s : {"\\@", "\\*", "\\#", "\\l", "\\o", "\\t"})
        if (oz::strcasecmp(s, sw.c_str()) == 0) return true;
    return false;
}

// A lone "\" or a quoted "\l" is therefore an argument, not a switch.
bool isSwitch(const FieldWord& w) { return !w.quoted && w.text.size() >= 2 && w.text[0] == '\\'; }

// Only '&' needs escaping because the value is percent-encoded first, which already removed
// quotes, angle brackets and control bytes.
std::string htmlAttribute(const std::string& encoded) {
    std::string out;
    for (char c : encoded) {
        if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// TeX reads a link's address as tokens: '%' would begin a comment, '#' a
// parameter, and '~' turns into a space under a case change.
std::string latexAddress(const std::string& encoded) {
    // Braces and backslashes arrive percent-encoded, so only these three characters remain
    // special; '~' is written as an escaped percent code, so the address keeps the encoded
    // character.
    std::string out;
    for (char c : encoded) {
        if (c == '%') out += "\\%";
        else if (c == '#') out += "\\#";
        else if (c == '~') out += "\\%7E";
        else out += c;
    }
    return out;
}

// An HTML comment must not hold "--" nor begin or end with '-'.
std::string htmlCommentText(const std::string& encoded) {
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        // A dash is encoded when it is first, last or follows a dash: "a--b" becomes "a-%2Db" and
        // "-x" becomes "%2Dx".
        bool risky = c == '-' && (i == 0 || i + 1 == encoded.size() || encoded[i - 1] == '-');
        if (risky) out += "%2D";
        else out += c;
    }
    return out;
}

// A link's address and bookmark as one target.
std::string linkTarget(const std::string& address, const std::string& bookmark) {
    // Address "a b" with bookmark "c" gives "a%20b#c"; an empty address with a bookmark gives
    // "#c", a link within the document.
    std::string target = oz::percentEncode(address);
    if (!bookmark.empty()) {
        target += '#';
        target += oz::percentEncode(bookmark);
    }
    return target;
}

// The command as a diagnostic shows it: control characters as spaces.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

}  // namespace

// For `HYPERLINK "a b" \l "c"` this yields HYPERLINK, the quoted word a b, \l and the quoted word
// c.
std::vector<FieldWord> splitFieldCommand(const std::string& command) {
    std::vector<FieldWord> words;
    const size_t n = command.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(command[i]);
        if (separates(c)) {
            ++i;
            continue;
        }
        FieldWord w;
        // A quoted word ends at the closing quote or the first control character, so an unclosed
        // quote stops there too; "" yields an empty quoted word.
        if (c == '"') {
            w.quoted = true;
            ++i;
            while (i < n && command[i] != '"' && static_cast<unsigned char>(command[i]) >= 0x20) w.text += command[i++];
            if (i < n && command[i] == '"') ++i;
        } else {
            while (i < n && command[i] != '"' && !separates(static_cast<unsigned char>(command[i])))
                w.text += command[i++];
        }
        words.push_back(std::move(w));
    }
    return words;
}

// A space gives "%20" and byte 0xE9 gives "%E9"; NUL is caught by the range test before strchr,
// which would otherwise match the string's terminator.
std::string percentEncode(const std::string& address) {
    std::string out;
    for (char ch : address) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\{}", c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

// Spaces and controls are skipped and ASCII is lowercased, so " Java Script:x" reads as
// javascript; a scheme over 16 characters returns false early.
bool isUnsafeAddress(const std::string& address) {
    // Browsers ignore spaces and control characters inside a scheme.
    std::string scheme;
    for (char ch : address) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) continue;
        if (c == ':') break;
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (scheme.size() > 16) return false;
    }
    return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
}

bool FieldInterpreter::storing() const { return overflow == 0 && !levels.empty() && !levels.back().inResult; }

bool FieldInterpreter::inResult() const { return overflow == 0 && !levels.empty() && levels.back().inResult; }

// Adds the levels, the left-out fields and each level's fields inside its command in long long, so
// the INT_MAX-capped counters cannot overflow the sum.
int FieldInterpreter::depth() const {
    long long d = static_cast<long long>(levels.size()) + overflow;
    for (const auto& l : levels) d += l.innerDepth;
    return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

std::time_t FieldInterpreter::now() const { return clock ? clock() : std::time(nullptr); }

// Opens the link of the first level, outermost first, that has one and has reached its result;
// anchorOpen stops a second opening while the markup is open.
void FieldInterpreter::beginStretch(Output& out) {
    if (anchorOpen) return;
    for (const auto& l : levels) {
        if (!l.link.empty() && l.inResult) {
            out.string(l.link.c_str());
            anchorOpen = true;
            return;
        }
    }
}

// "}" closes the \href{target}{ group opened for LaTeX.
void FieldInterpreter::endStretch(Output& out) {
    if (!anchorOpen) return;
    out.string(markup == FieldMarkup::LaTeX ? "}" : "</a>");
    anchorOpen = false;
}

// Each UTF-8 sequence becomes one unit written through the charset captured at the field's begin;
// a byte that does not start valid UTF-8 is written as its Latin-1 character.
void FieldInterpreter::writeText(Output& out, const std::string& utf8) {
    beginStretch(out);
    const char* p = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        uint16_t unit = 0;
        int n = our_mbtowc(&unit, p, left);
        if (n <= 0) {
            // Not UTF-8: the byte as Latin-1.
            unit = static_cast<unsigned char>(*p);
            n = 1;
        }
        ozOutputFromUnicode(out, unit, charset.c_str());
        p += n;
        left -= static_cast<size_t>(n);
    }
}

UnitFate FieldInterpreter::take(Output& out, uint16_t unit, const char* outputCharset) {
    // Units past kMaxFieldCommandUnits are dropped, with one warning per level.
    auto store = [](FieldLevel& level, uint16_t u) {
        if (level.command.size() < kMaxFieldCommandUnits) {
            level.command.push_back(u);
        } else if (!level.commandCut) {
            level.commandCut = true;
            ozWarning("field command longer than %zu characters: the rest of it is ignored\n", kMaxFieldCommandUnits);
        }
    };

    if (unit == kBegin) {
        if (overflow > 0) {
            if (overflow < INT_MAX) ++overflow;
        } else if (!levels.empty() && !levels.back().inResult) {
            // A field inside a command is part of that command.
            FieldLevel& top = levels.back();
            // innerDepth makes the nested field's separator and end mark get stored instead of
            // acting on this level.
            store(top, unit);
            if (top.innerDepth < INT_MAX) ++top.innerDepth;
        } else if (levels.size() >= kMaxFieldDepth) {
            overflow = 1;
            if (!overflowReported)
                ozWarning("fields nested more than %zu deep: the deeper ones are left out\n", kMaxFieldDepth);
            overflowReported = true;
        } else {
            FieldLevel level;
            // Inside a swallowed result everything is swallowed.
            level.swallow = !levels.empty() && levels.back().swallow;
            // The command starts with the begin mark because ozHandleCommandField and
            // ozHandleTotalField reject text without it.
            level.command.push_back(unit);
            levels.push_back(std::move(level));
            charset = outputCharset ? outputCharset : "";
        }
        return UnitFate::Taken;
    }

    if (unit == kSeparator) {
        // A stray separator, or one inside a field left out, changes nothing.
        if (overflow > 0 || levels.empty()) return UnitFate::Taken;
        FieldLevel& top = levels.back();
        if (top.inResult) return UnitFate::Taken;
        // While fields inside the command are open, the separator belongs to them.
        if (top.innerDepth > 0) {
            store(top, unit);
            return UnitFate::Taken;
        }
        top.inResult = true;
        if (top.swallow) return UnitFate::Taken;
        // The command runs once, here; a nonzero return swallows the rest of this field's result,
        // as when a formatted time replaces it.
        std::string text = ozWideStrToMB(top.command.data(), top.command.size());
        int r = ozHandleCommandField(this, out, text.c_str());
        levels.back().swallow = r != 0;
        ozError(("command %s, ret is %d\n", printable(text).c_str(), r ? 1 : 0));
        return UnitFate::Taken;
    }

    if (unit == kEnd) {
        if (overflow > 0) {
            --overflow;
            return UnitFate::Taken;
        }
        if (levels.empty()) return UnitFate::Taken;  // a stray end
        FieldLevel& top = levels.back();
        if (!top.inResult && top.innerDepth > 0) {
            store(top, unit);
            --top.innerDepth;
            return UnitFate::Taken;
        }
        // A field that ends without a separator is still handled and popped, but its command was
        // never run.
        std::string text = ozWideStrToMB(top.command.data(), top.command.size());
        ozHandleTotalField(this, out, text.c_str());
        levels.pop_back();
        return UnitFate::Taken;
    }

    if (overflow > 0) return UnitFate::Taken;
    if (levels.empty()) return UnitFate::WriteIt;
    FieldLevel& top = levels.back();
    if (!top.inResult) {
        store(top, unit);
        return UnitFate::Taken;
    }
    if (top.swallow) return UnitFate::Taken;
    // Paragraph, cell and page marks are structure: a link's markup opens
    // before text, not before them.
    if (unit != 0x0D && unit != 0x07 && unit != 0x0C) beginStretch(out);
    return UnitFate::WriteIt;
}

}  // namespace oz

// The interfaces below keep their names outside the namespace.
using namespace oz;

// Without handler data the marks are still taken so they never reach the output; otherwise the
// parse state's depth and separator flag are refreshed after every unit.
int fieldCharProc(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid) {
    const bool mark = ch == oz::kBegin || ch == oz::kSeparator || ch == oz::kEnd;
    ExpandData* ed = ps ? static_cast<ExpandData*>(ps->handlerData) : nullptr;
    if (!ed) return mark ? 1 : 0;
    FieldInterpreter& fi = ed->fields;
    uint16_t unit = ch;
    // Only a command is kept; a result unit is written by the caller, which
    // decodes 8-bit text itself.
    if (!mark && chartype && fi.storing()) unit = ozHandleCodePage(ed->out, ch, lid);
    UnitFate fate = fi.take(ed->out, unit, ed->charset.c_str());
    ps->fieldDepth = fi.depth();
    ps->fieldSeparatorSeen = fi.inResult() ? 1 : 0;
    return fate == UnitFate::Taken ? 1 : 0;
}

// Returns 1 only when a time was written, which makes take swallow the stored result.
int ozHandleCommandField(FieldInterpreter* fi, Output& out, const char* command) {
    if (!command || static_cast<unsigned char>(command[0]) != oz::kBegin) {
        ozError(("field did not begin with 0x13\n"));
        return 1;
    }
    if (!fi || fi->levels.empty()) return 0;
    const bool latex = fi->markup == oz::FieldMarkup::LaTeX;

    std::vector<FieldWord> words = oz::splitFieldCommand(command);
    if (words.empty()) return 0;
    // The first word names the field; a keyword elsewhere is an argument.
    int kind = words[0].quoted ? oz::FieldNone : oz::field::s_mapNameToToken(words[0].text.c_str()).token;
    // As a first word \@ and \o are switches, so they select no field.
    if (kind == oz::FieldPicture || kind == oz::FieldOutline) kind = oz::FieldNone;

    int r = 0;
    std::time_t t = 0;
    if (kind == oz::FieldTime) {
        ozError(("time token\n"));
        // The time is read once per command, so every \@ picture in it formats the same instant.
        t = fi->now();
    } else if (kind == oz::FieldEmbed) {
        ozError(("embed\n"));
    }

    const FieldWord* argument = nullptr;  // the first word that is no switch
    const FieldWord* bookmark = nullptr;  // a link's "\l" argument
    for (size_t i = 1; i < words.size(); ++i) {
        const FieldWord& w = words[i];
        if (!isSwitch(w)) {
            if (!argument) argument = &w;
            continue;
        }
        const FieldWord* value = nullptr;
        // A switch that takes an argument consumes the next word whatever it is, so that word is
        // neither a switch nor the field's argument.
        if (takesArgument(w.text) && i + 1 < words.size()) value = &words[++i];
        if (kind == oz::FieldTime && oz::field::s_mapNameToToken(w.text.c_str()).token == oz::FieldPicture) {
            char buf[4096];
            int n = value ? ozHandleDateTimePicture(buf, sizeof buf, value->text.c_str(), t) : 0;
            if (n > 0) {
                fi->writeText(out, std::string(buf, static_cast<size_t>(n)));
                r = 1;  // the time stands in for the stored result
            } else {
                ozError(("date and time field function returned nothing\n"));
            }
        } else if (kind == oz::FieldHyperlink && oz::strcasecmp(w.text.c_str(), "\\l") == 0 && value) {
            bookmark = value;
        }
    }

    const std::string address = argument ? argument->text : std::string();
    const std::string name = bookmark ? bookmark->text : std::string();
    std::string link;
    // A script or data address gets no markup, so the field's result appears as plain text.
    if (kind == oz::FieldHyperlink && !address.empty() && oz::isUnsafeAddress(address)) {
        ozWarning("a link to a script or data address is written as plain text\n");
    } else if (kind == oz::FieldHyperlink && latex) {
        // Bookmarks have no targets in LaTeX: a link within the document is its text.
        if (!address.empty()) link = "\\href{" + latexAddress(linkTarget(address, name)) + "}{";
    } else if (kind == oz::FieldHyperlink) {
        if (!address.empty() || !name.empty()) link = "<a href=\"" + htmlAttribute(linkTarget(address, name)) + "\">";
    } else if (kind == oz::FieldPageRef && !latex && !address.empty()) {
        link = "<a href=\"#" + htmlAttribute(oz::percentEncode(address)) + "\">";
    } else if (kind == oz::FieldEmbed && !address.empty()) {
        // Percent-encoding turns newlines into codes and encodes '>', so the address cannot end
        // the LaTeX '%' line or the HTML comment early.
        std::string note = oz::percentEncode(address);
        if (latex)
            out.string(("%" + note + "\n").c_str());
        else
            out.string(("<!--" + htmlCommentText(note) + "-->").c_str());
    }

    // Links never nest: a link in a link's result is its text.
    if (!link.empty()) {
        // If any level below the innermost carries a link, the new markup is dropped, so
        // endStretch only ever has one anchor to close.
        bool inLink = false;
        for (size_t i = 0; i + 1 < fi->levels.size(); ++i)
            if (!fi->levels[i].link.empty()) inLink = true;
        if (!inLink) fi->levels.back().link = std::move(link);
    }
    return r;
}

// Closes the anchor only when the ending field owns a link; an inner field without one leaves the
// outer anchor open.
int ozHandleTotalField(FieldInterpreter* fi, Output& out, const char* command) {
    if (!command || static_cast<unsigned char>(command[0]) != oz::kBegin) {
        ozError(("field did not begin with 0x13\n"));
        return 1;
    }
    if (fi && !fi->levels.empty() && !fi->levels.back().link.empty()) fi->endStretch(out);
    return 0;
}

// With a == b it counts a run of one letter: lookahead("MMM d", 'M', 'M') is 3.
int lookahead(const char* text, char a, char b) {
    int n = 0;
    if (!text) return 0;
    while (text[n] && (text[n] == a || text[n] == b)) ++n;
    return n;
}

// Turns each run of picture letters into a number printed directly or a strftime conversion, then
// formats the whole; at 15:07, "h:mm AM/PM" becomes "3:%M %p", which strftime gives as "3:07 PM"
// in the C locale.
int ozHandleDateTimePicture(char* out, int outlen, const char* picture, std::time_t time) {
    if (!out || outlen <= 0) return 0;
    out[0] = '\0';
    if (!picture) return 0;
    std::tm tm{};
    if (!localtime_r(&time, &tm)) return 0;

    constexpr size_t kMaxFormat = 4095;
    std::string format;
    const char* p = picture;
    while (*p) {
        char number[16];
        char literal[2] = {*p, '\0'};
        // Single letters print without a leading zero, unlike the two-digit conversions used for
        // doubled letters.
        auto numberOf = [&number](int n) {
            std::snprintf(number, sizeof number, "%d", n);
            return static_cast<const char*>(number);
        };
        const char* piece = "";
        int run = 1;
        switch (*p) {
            case 'd':
            case 'D':
                run = lookahead(p, 'd', 'D');
                // dd gives a two-digit day, ddd the abbreviated and four or more the full weekday
                // name.
                piece = run == 1 ? numberOf(tm.tm_mday) : run == 2 ? "%d" : run == 3 ? "%a" : "%A";
                break;
            case 'M':
                run = lookahead(p, 'M', 'M');
                // Only uppercase M means month, since lowercase m is minutes; three or more give
                // the month's name.
                piece = run == 1 ? numberOf(tm.tm_mon + 1) : run == 2 ? "%m" : run == 3 ? "%b" : "%B";
                break;
            case 'y':
            case 'Y':
                run = lookahead(p, 'y', 'Y');
                // Exactly two y give a two-digit year; any other run gives the full year.
                piece = run == 2 ? "%y" : "%Y";
                break;
            case 'h':
                run = lookahead(p, 'h', 'h');
                // A lone h gives the 12-hour clock without padding, hours 0 and 12 both as 12.
                piece = run == 1 ? numberOf(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12) : "%I";
                break;
            case 'H':
                run = lookahead(p, 'H', 'H');
                piece = run == 1 ? numberOf(tm.tm_hour) : "%H";
                break;
            case 'm':
                run = lookahead(p, 'm', 'm');
                piece = run == 1 ? numberOf(tm.tm_min) : "%M";
                break;
            case 's':
            case 'S':
                run = lookahead(p, 's', 'S');
                piece = "%S";
                break;
            case 'A':
                // The marker; a lone "A" is dropped.
                if (std::strncmp(p, "AM/PM", 5) == 0) {
                    piece = "%p";
                    run = 5;
                }
                break;
            case 'a':
                // The lowercase marker; a lone "a" is text.
                if (std::strncmp(p, "am/pm", 5) == 0) {
                    piece = "%P";
                    run = 5;
                } else {
                    piece = literal;
                }
                break;
            case '"':
            case '`':
                break;
            case '%':
                // Doubled so strftime prints a percent sign instead of reading a conversion.
                piece = "%%";
                break;
            default:
                piece = literal;
                break;
        }
        // The format is cut between items, never inside one.
        size_t len = std::strlen(piece);
        if (format.size() + len > kMaxFormat) break;
        format.append(piece, len);
        p += run;
    }
    if (format.empty()) return 0;
    size_t n = std::strftime(out, static_cast<size_t>(outlen), format.c_str(), &tm);
    // strftime returns 0 both for an empty result and one that does not fit outlen, and the buffer
    // is then unspecified, so it is reset.
    if (n == 0) out[0] = '\0';
    return static_cast<int>(n);
}
