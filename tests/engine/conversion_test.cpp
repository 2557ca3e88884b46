// A conversion keeps all of its state in its own objects: conversions run at
// the same time in one process give the same bytes as separate runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/cli.h"
#include "support/run.h"

namespace {

struct Job {
    const char* document;
    const char* config;
    const char* password;
};

// Converts one document in this process, its output collected in memory.
struct InProcess {
    int status = 0;
    std::string out;

    void convert(const Job& job, const std::string& pictures) {
        char* buf = nullptr;
        size_t len = 0;
        FILE* sink = open_memstream(&buf, &len);
        ASSERT_NE(sink, nullptr);
        std::string doc = std::string(OZ_FIXTURES_DIR) + "/" + job.document;
        oz::RunOptions opts;
        opts.fileName = doc.c_str();
        opts.config = std::string(OZ_SOURCE_DIR) + "/config/" + job.config;
        opts.configGiven = true;
        opts.password = job.password;
        opts.outputDir = pictures.c_str();
        opts.sink = sink;
        status = oz::convertDocument(opts);
        fclose(sink);
        out.assign(buf, len);
        free(buf);
    }
};

TEST(Conversion, TwoThreadsGiveWhatTwoSeparateRunsGive) {
    // Different versions, configurations and charsets, so that every piece
    // of per-run state (caches, charset guess, entity converter, decryption)
    // differs between the two.
    const Job pairs[][2] = {
        {{"Word95.doc", "ozHtml.xml", nullptr}, {"sample.doc", "ozLaTeX.xml", nullptr}},
        {{"PasswordProtected.doc", "ozHtml.xml", "wrong"}, {"Bug60942b.doc", "ozCleanLaTeX.xml", nullptr}},
        {{"sample-encrypted.doc", "ozHtml.xml", "ozrune-demo"}, {"52117.doc", "ozHtml.xml", nullptr}},
    };
    // Picture files go to a private folder, the same for every run so that
    // the references agree.
    const oztest::TempDir folder;
    const std::string& pictures = folder.path();
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair[0].document) + " + " + pair[1].document);
        InProcess got[2];
        std::thread first([&] { got[0].convert(pair[0], pictures); });
        std::thread second([&] { got[1].convert(pair[1], pictures); });
        first.join();
        second.join();
        for (int i = 0; i < 2; ++i) {
            const Job& job = pair[i];
            std::vector<std::string> args = {"--config", std::string(OZ_SOURCE_DIR) + "/config/" + job.config,
                                             "--dir", pictures};
            if (job.password) args.insert(args.end(), {"--password", job.password});
            args.push_back(std::string(OZ_FIXTURES_DIR) + "/" + job.document);
            oztest::RunResult alone = oztest::runOzrune(args);
            EXPECT_EQ(got[i].status == 0 ? 0 : 255, alone.status) << job.document;
            EXPECT_EQ(got[i].out, alone.out) << job.document;
        }
    }
}

}  // namespace
