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
#include "support/run.h"
#include "support/stderr_capture.h"

namespace {

void write(ozParseState* ps, const char* s) { static_cast<ExpandData*>(ps->handlerData)->out.string(s); }

int plainChar(ozParseState* ps, uint16_t ch, uint8_t, uint16_t) {
    char buf[16];
    if (ch >= 0x20 && ch < 0x7F)
        snprintf(buf, sizeof buf, "%c", static_cast<char>(ch));
    else
        snprintf(buf, sizeof buf, "<%X>", ch);
    write(ps, buf);
    return 0;
}

int specialChar(ozParseState* ps, uint16_t ch, CHP*) {
    char buf[16];
    snprintf(buf, sizeof buf, "<S%X>", ch);
    write(ps, buf);
    return 0;
}

// One walk per test: the walk keeps per-process state.
TEST(CallbacksWalk, ParagraphsAndRunsOfASmallDocument) {
    std::string doc = std::string(OZ_FIXTURES_DIR) + "/test2.doc";
    std::string config = std::string(OZ_SOURCE_DIR) + "/tests/engine/markers.xml";

    auto bytes = oztest::readBytes(doc);
    ozParseState ps;
    ExpandData ed;
    StateData sd;
    ASSERT_EQ(ozInitParser(&ps, bytes), 0);
    ps.fileName = "test2.doc";
    ozSetElementHandler(&ps, myelehandler);
    ozSetDocumentHandler(&ps, mydochandler);
    ozSetCharHandler(&ps, plainChar);
    ozSetSpecialCharHandler(&ps, specialChar);
    oztest::StderrCapture quiet;
    ozInitStateData(&sd);
    sd.configFile = ozOpenConfig(config.c_str());
    ASSERT_TRUE(sd.configFile);
    ASSERT_EQ(ozParseConfig(&sd), 0);
    ed.configuration = &sd;
    ps.handlerData = &ed;

    FILE* sink = tmpfile();
    ed.out.setSink(sink);
    EXPECT_EQ(ozHtml(&ps), 0);
    ozReleaseStateData(&sd);
    ozOLEFree(ps.storage);

    ed.out.flush();
    std::string out = oztest::readBack(sink);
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
