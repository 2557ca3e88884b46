// The document title in the output: the characters of the associated
// strings' title, through the character path, or "Untitled".
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/text.h"
#include "engine/title.h"
#include "model/oz.h"

namespace {

// Installed as the char handler. It prints each character as {code/chartype/lid} in hex; in the
// cases, a 16-bit source gives chartype 0 and an 8-bit source gives 1.
int recordChar(ozParseState*, uint16_t ch, uint8_t chartype, uint16_t lid) {
    char buf[48];
    snprintf(buf, sizeof buf, "{%04X/%u/%X}", ch, chartype, lid);
    oz::outputString(buf);
    return 0;
}

std::string printTitle(ozParseState* ps, const STTBF* t) {
    FILE* f = tmpfile();
    // ozPrintTitle writes through the oz output sink, so the sink is pointed at a temporary file
    // and reset to null afterwards.
    oz::setOutputSink(f);
    // A null state can have no handler set. The null-table call below still passes &ps.
    if (ps) ozSetCharHandler(ps, recordChar);
    ozPrintTitle(ps, t);
    oz::setOutputSink(nullptr);
    fflush(f);
    rewind(f);
    std::string s;
    int c;
    while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
    fclose(f);
    return s;
}

TEST(PrintTitle, GoesThroughTheCharacterOutput) {
    ozParseState ps;
    // Every printed character carries this language id, 0x419.
    ps.fib.lid = 0x419;
    auto wide = [](std::vector<std::optional<std::u16string>> s) {
        STTBF t;
        // fExtend 0xFFFF marks a table of 16-bit strings. The narrow table instead stores its
        // string count there.
        t.fExtend = 0xFFFF;
        t.cData = static_cast<uint16_t>(s.size());
        t.strings16 = std::move(s);
        return t;
    };
    auto narrow = [](std::vector<std::optional<std::string>> s) {
        STTBF t;
        t.fExtend = static_cast<uint16_t>(s.size());
        t.cData = t.fExtend;
        t.strings8 = std::move(s);
        return t;
    };
    struct Case { const char* name; STTBF table; const char* want; };
    // The title is the third string. Two strings or a missing third give Untitled, an empty third
    // prints nothing, and a zero code unit ends the title.
    const Case cases[] = {
        {"16-bit title", wide({std::nullopt, std::nullopt, u"H\u0416", std::nullopt}), "{0048/0/419}{0416/0/419}"},
        {"8-bit title", narrow({std::nullopt, std::nullopt, std::string("T\xE9")}), "{0054/1/419}{00E9/1/419}"},
        {"two strings only", wide({u"a", u"b"}), "Untitled"},
        {"empty table", STTBF{}, "Untitled"},
        {"title of length 0", wide({std::nullopt, std::nullopt, std::nullopt}), "Untitled"},
        {"title present but empty", wide({std::nullopt, std::nullopt, u""}), ""},
        {"title ends at its first zero", wide({std::nullopt, std::nullopt, std::u16string(u"A\0B", 3)}), "{0041/0/419}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printTitle(&ps, &c.table), c.want);
    }
    // A null table also gives Untitled.
    EXPECT_EQ(printTitle(&ps, nullptr), "Untitled");
}

}  // namespace
