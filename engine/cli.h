// One conversion: a document's bytes in, the configured markup out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace oz {

class ImageLibrary;

// What the command line asks of a conversion.
struct RunOptions {
    std::string config = "ozHtml.xml";  // configuration file name as given
    bool configGiven = false;           // --config was on the command line
    std::string charset;                // output character set; empty: guessed from the document
    bool charsetGiven = false;          // --charset was on the command line
    const char* password = nullptr;
    const char* outputDir = nullptr;
    const char* fileName = nullptr;  // the document's name as given
    FILE* sink = nullptr;            // where the converted document goes; null: standard output
    // Turns bitmaps into PNG, loaded on the first one; null: the run makes
    // its own with the default limits.
    ImageLibrary* images = nullptr;
};

// Opens, decrypts, configures and walks one document held in memory. Every
// piece of state the run needs lives in the conversion's own objects, so
// conversions are independent of each other. Returns the exit status: 0
// after a conversion, -1 (255) for every reported failure.
int convertBytes(std::span<const uint8_t> document, const RunOptions& opts);

// Opens the file opts.fileName once, checks that it is a regular file, reads
// it through that descriptor and converts its bytes.
int convertDocument(const RunOptions& opts);

}  // namespace oz
