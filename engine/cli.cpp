#include "engine/cli.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/callbacks.h"
#include "engine/chars.h"
#include "engine/startup.h"
#include "engine/text.h"
#include "graphics/imagelibrary.h"
#include "graphics/picture.h"
#include "model/decrypt.h"
#include "model/fib.h"
#include "model/oz.h"
#include "storage/error.h"
#include "storage/file.h"
#include "storage/ole.h"

namespace oz {

namespace {

// Decrypts an encrypted document in place. False after the failure has
// been reported.
bool decrypt(ozParseState& ps, int version, const char* password) {
    if (!password) {
        fprintf(stderr, "Password required, this is an encrypted document\n");
        return false;
    }
    ozSetPassword(password, &ps);
    int r = version == FORMAT_WORD8 ? ozDecrypt97(&ps) : ozDecrypt95(&ps);
    // The stored copy of the password has served its purpose.
    for (auto& unit : ps.password) unit = 0;
    switch (r) {
        case kDecryptDone:
            return true;
        case kDecryptBadPassword:
            ozError(("Incorrect Password\n"));
            return false;
        default:
            // The decryptor has said why (an encryption it cannot undo, or a damaged document).
            return false;
    }
}

// The last line of every refusal at start-up, after its reason.
void reportStartupError() { ozError(("startup error\n")); }

}  // namespace

// Everything one run needs, owned in one place.
struct Conversion {
    ozParseState ps;
    StateData sd;
    ExpandData ed;
    // The run's own image library when the caller gave none; loaded only
    // when a picture needs it.
    std::unique_ptr<ImageLibrary> images;
};

int convertBytes(std::span<const uint8_t> document, const RunOptions& opts) {
    if (opts.charsetGiven && !isKnownOutputCharset(opts.charset.c_str())) {
        fprintf(stderr, "Unknown output charset '%s'; the accepted charsets are: %s\n", opts.charset.c_str(),
                knownOutputCharsetsText());
        return -1;
    }

    auto run = std::make_unique<Conversion>();
    ozParseState& ps = run->ps;
    ps.fileName = opts.fileName;
    int ret = ozInitParser(&ps, document);
    ps.outputDir = opts.outputDir;

    if (ret & FORMAT_ENCRYPTED) {
        int version = ret & 0x7FFF;
        if (version == FORMAT_WORD8 || version == FORMAT_WORD6 || version == FORMAT_WORD7) {
            if (!decrypt(ps, version, opts.password)) {
                ozOLEFree(ps.storage);
                return -1;
            }
            ret = 0;
        }
    }
    if (ret != 0) {
        reportStartupError();
        ozOLEFree(ps.storage);
        return -1;
    }

    ExpandData& ed = run->ed;
    ed.out.setSink(opts.sink);
    ed.pictures.images = opts.images;
    if (!ed.pictures.images) {
        run->images = std::make_unique<ImageLibrary>();
        ed.pictures.images = run->images.get();
    }
    ed.out.textVersion = ozQuerySupported(&ps.fib, nullptr) & 0x7FFF;
    ed.charset = opts.charset;
    ed.charsetGiven = opts.charsetGiven;
    ed.configName = opts.config;
    if (isLaTeXConfig(ed.configName.c_str())) ed.fields.markup = FieldMarkup::LaTeX;

    ozSetElementHandler(&ps, myelehandler);
    ozSetDocumentHandler(&ps, mydochandler);
    ozSetCharHandler(&ps, myCharProc);
    ozSetSpecialCharHandler(&ps, mySpecCharProc);

    StateData& sd = run->sd;
    ozInitStateData(&sd);
    sd.tokenTreeLive = &ps.tokenTreeLive;
    // The default name falls back to the installed file quietly; a name the
    // user gave is reported when it has to be replaced.
    sd.configFile = ozOpenConfig(opts.configGiven ? opts.config.c_str() : nullptr, &sd.fileName);
    if (!sd.configFile) {
        ozError(("config file not found\n"));
        ozReleaseStateData(&sd);
        ozOLEFree(ps.storage);
        return -1;
    }
    int r = ozParseConfig(&sd);
    if (r == 0) {
        ed.configuration = &sd;
        ps.handlerData = &ed;
        r = ozHtml(&ps);
        // A picture file that could not be written (each reported) leaves the
        // output incomplete: the conversion goes on, and then fails.
        if (ed.pictures.unwritten > 0) r = -1;
        // A document that did not reach its reader is a failed conversion.
        if (!ed.out.finish()) {
            fprintf(stderr, "cannot write the output: %s\n", strerror(ed.out.error()));
            r = -1;
        }
    }
    ozReleaseStateData(&sd);
    ozOLEFree(ps.storage);
    return r == 0 ? 0 : -1;
}

int convertDocument(const RunOptions& opts) {
    // The document is opened once, checked and read through that one
    // descriptor; its bytes outlive everything that reads them.
    uint64_t size = 0;
    int fd = openDocument(opts.fileName, size);
    if (fd < 0) return -1;
    // Its first bytes and its size tell whether it can be a document at all:
    // one that cannot (an empty file, text, an image, a compound-file header
    // no reader opens, gigabytes of zeros) is refused before anything in
    // proportion to its size is read or held.
    std::vector<uint8_t> document;
    std::string readError;
    bool read = readOpenFileStart(fd, opts.fileName, kDocumentStartLength, document, readError);
    if (read) {
        // A piece that cannot be read judges nothing: the whole read that
        // follows reports the failure.
        auto readPiece = [&](uint64_t offset, size_t n, std::vector<uint8_t>& out) {
            std::string ignored;
            return readOpenFileAt(fd, opts.fileName, offset, n, out, ignored);
        };
        std::string why = refusalFromStart(document, size, readPiece);
        if (!why.empty()) {
            close(fd);
            fprintf(stderr, "%s is not a Word document: %s\n", opts.fileName, why.c_str());
            reportStartupError();
            return -1;
        }
        read = readOpenFile(fd, opts.fileName, document, readError);
    }
    close(fd);
    if (!read) {
        fprintf(stderr, "%s\n", readError.c_str());
        return -1;
    }
    return convertBytes(document, opts);
}

}  // namespace oz
