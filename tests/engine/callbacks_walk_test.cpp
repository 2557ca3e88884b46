// A real document walked with the marker configuration: the templates the
// callbacks print, in order, around the document's characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/callbacks.h"
#include "engine/cli.h"
#include "engine/text.h"
#include "storage/error.h"
#include "storage/ole.h"

namespace {

int plainChar(ozParseState*, uint16_t ch, uint8_t, uint16_t) {
    char buf[16];
    if (ch >= 0x20 && ch < 0x7F)
        snprintf(buf, sizeof buf, "%c", static_cast<char>(ch));
    else
        snprintf(buf, sizeof buf, "<%X>", ch);
    oz::outputString(buf);
    return 0;
}

int specialChar(ozParseState*, uint16_t ch, CHP*) {
    char buf[16];
    snprintf(buf, sizeof buf, "<S%X>", ch);
    oz::outputString(buf);
    return 0;
}

// One walk per test: the walk keeps per-process state.
TEST(CallbacksWalk, ParagraphsAndRunsOfASmallDocument) {
    std::string doc = std::string(OZ_FIXTURES_DIR) + "/test2.doc";
    std::string config = std::string(OZ_SOURCE_DIR) + "/tests/engine/markers.xml";
    std::string savedCharset = oz::charset;
    bool savedGiven = oz::charsetGiven;
    oz::charset.clear();
    oz::charsetGiven = false;

    ozParseState ps;
    ExpandData ed;
    StateData sd;
    tokenTreeInit();
    ASSERT_EQ(ozInitParser(&ps, doc.c_str()), 0);
    ps.fileName = "test2.doc";
    ozSetElementHandler(&ps, myelehandler);
    ozSetDocumentHandler(&ps, mydochandler);
    ozSetCharHandler(&ps, plainChar);
    ozSetSpecialCharHandler(&ps, specialChar);
    ozSetErrorStream(nullptr);
    ozSetWarnStream(nullptr);
    ozInitStateData(&sd);
    sd.configFile = ozOpenConfig(config.c_str());
    ASSERT_TRUE(sd.configFile);
    ASSERT_EQ(ozParseConfig(&sd), 0);
    ed.configuration = &sd;
    ps.handlerData = &ed;

    FILE* sink = tmpfile();
    oz::setOutputSink(sink);
    EXPECT_EQ(ozHtml(&ps), 0);
    oz::setOutputSink(nullptr);
    ozReleaseStateData(&sd);
    ozOLEFree();
    oz::charset = savedCharset;
    oz::charsetGiven = savedGiven;

    fflush(sink);
    rewind(sink);
    std::string out;
    for (int c; (c = fgetc(sink)) != EOF;) out += static_cast<char>(c);
    fclose(sink);

    // The title comes from the associated strings, the charset from the
    // guess (English text in 8-bit pieces). Every paragraph has a run of its
    // own, and its end closes the run template once more; the document end
    // adds one more paragraph end.
    EXPECT_EQ(out,
              "{doc This is a simple word document|iso-8859-15}\n"
              "{sec}{p}{r}This is a simple word document<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}It has a number of paragraphs in it<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}Some of them even feature {/r}{r}bold{/r}{r}, {/r}{r}italic{/r}{r} and {/r}{r}underlined{/r}{r} "
              "text<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}This bit is in a different font and size<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}This bit features some {/r}{r}red{/r}{r} text.<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}<D>{/r}{/r}{/p}\n"
              "{p}{r}It is otherwise very very boring.<D>{/r}{/r}{/p}\n"
              "{/sec}\n"
              "{/p}\n"
              "{/doc}\n");
}

}  // namespace
