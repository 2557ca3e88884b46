// The real command with a configuration that marks every template: the
// document's structure comes out in event order, around its text. The
// configuration names no entity converter, so Word's paragraph marks (\r)
// reach the output as they are.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kMarkers = std::string(OZ_SOURCE_DIR) + "/tests/engine/markers.xml";

TEST(MarkedTemplates, SmallDocumentsInEventOrder) {
    struct Case {
        const char* file;
        std::string want;
    };
    const Case cases[] = {
        {"test2.doc",
         "{doc This is a simple word document|iso-8859-15}\n"
         "{sec}{p}{r}This is a simple word document\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}It has a number of paragraphs in it\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}Some of them even feature {/r}{r}bold{/r}{r}, {/r}{r}italic{/r}{r} and {/r}{r}underlined{/r}{r} "
         "text\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}This bit is in a different font and size\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}This bit features some {/r}{r}red{/r}{r} text.\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}\r{/r}{/r}{/p}\n"
         "{p}{r}It is otherwise very very boring.\r{/r}{/r}{/p}\n"
         "{/sec}\n"
         "{/p}\n"
         "{/doc}\n"},
        {"Word6.doc",
         "{doc Untitled|iso-8859-15}\n"
         "{sec}{p}{r}The quick brown fox jumps over the lazy dog\r{/r}{/r}{/p}\n"
         "{/sec}\n"
         "{/p}\n"
         "{/doc}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto r = oztest::runOzrune({"--config", kMarkers, kFixtures + "/" + c.file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.want);
    }
}

TEST(MarkedTemplates, Word2DocumentIsPlainTextBetweenDocumentMarks) {
    auto r = oztest::runOzrune({"--config", kMarkers, kFixtures + "/word2.doc"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.rfind("{doc Untitled|iso-8859-15}\n", 0), 0u) << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("Mr. Benni Alexander\tNokia Japan Co, Ltd"), std::string::npos);
    EXPECT_EQ(r.out.find("{p}"), std::string::npos);  // no element events for Word 2 text
    EXPECT_EQ(r.out.substr(r.out.size() - 7), "{/doc}\n");
}

TEST(ShippedHtml, ConvertsIntoADocumentSkeleton) {
    auto r = oztest::runOzrune({"--config", std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml", kFixtures + "/test2.doc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(r.out.find("<title>This is a simple word document</title>"), std::string::npos);
    EXPECT_NE(r.out.find("It is otherwise very very boring."), std::string::npos);
    EXPECT_NE(r.out.find("</html>"), std::string::npos);
}

TEST(Configuration, MissingOrBrokenConfigurationStopsBeforeTheWalk) {
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    std::string broken = dir + "/broken.xml";
    FILE* f = fopen(broken.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("<oz>\n<document><begin>x</begin>\n</oz>\n", f);
    fclose(f);
    auto r = oztest::runOzrune({"--config", broken, kFixtures + "/test2.doc"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find(" at line 3\n"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    // A named file that is missing falls back to the installed one; when that
    // is missing too, nothing is converted.
    auto m = oztest::runOzrune({"--config", dir + "/missing.xml", kFixtures + "/test2.doc"}, dir);
    EXPECT_NE(m.err.find("Attempt to open " + dir + "/missing.xml failed, using /usr/local/lib/oz/ozHtml.xml\n"),
              std::string::npos)
        << m.err;
    if (!oztest::exists("/usr/local/lib/oz/ozHtml.xml")) {
        EXPECT_EQ(m.status, 255);
        EXPECT_NE(m.err.find("config file not found\n"), std::string::npos);
    } else {
        EXPECT_EQ(m.status, 0);
    }
}

}  // namespace
