// A conversion driven through the callbacks by hand: the parse state hands
// its events to the run, whose configuration is read from text and whose
// output is UTF-8, as if the user had asked for it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "engine/expand.h"
#include "engine/ozConfig.h"
#include "model/oz.h"

namespace oztest {

struct CallbackRun {
    ozParseState ps;
    ExpandData ed;
    StateData sd;

    CallbackRun() {
        ed.charset = "UTF-8";
        ed.charsetGiven = true;
        ps.handlerData = &ed;
    }
    CallbackRun(const CallbackRun&) = delete;
    CallbackRun& operator=(const CallbackRun&) = delete;

    // Reads the configuration; the test fails when it does not parse.
    void load(const char* xml) {
        ozInitStateData(&sd);
        ASSERT_EQ(oz::parseConfigText(&sd, xml, strlen(xml)), 0);
        ed.configuration = &sd;
    }
};

}  // namespace oztest
