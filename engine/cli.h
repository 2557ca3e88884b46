// The run of one conversion, after the command line has been read.
#pragma once

#include <string>

namespace oz {

// Run-wide option values that other parts of the output engine read.
extern std::string config;   // configuration file name as given ("ozHtml.xml" by default)
extern std::string charset;  // output character set; empty until given or guessed
extern bool charsetGiven;    // --charset was on the command line
extern bool configGiven;     // --config was on the command line

struct RunOptions {
    char* password = nullptr;
    const char* outputDir = nullptr;
    const char* fileName = nullptr;
};

// Opens, decrypts, configures and walks one document. Returns the exit
// status: 0 after a conversion, -1 (255) for every reported failure.
int convertDocument(const RunOptions& opts);

}  // namespace oz
