// Reading back every stream of an opened container, for tests that compare
// what the reader gives with what was written or with another reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "storage/cfb.h"

namespace cfbtest {

// Every stream below the root, by path ("/name", "/storage/name"), read
// through its stream handle.
inline std::map<std::string, std::vector<uint8_t>> allStreams(Cfb* fs) {
    std::map<std::string, std::vector<uint8_t>> out;
    std::vector<std::pair<PPS*, std::string>> work{{fs->pps.front().get(), "/"}};
    while (!work.empty()) {
        auto [dir, path] = work.back();
        work.pop_back();
        for (auto& c : dir->children) {
            if (c->type == kPpsStorage) {
                work.push_back({c.get(), path + c->name + "/"});
                continue;
            }
            CfbStream* s = nullptr;
            EXPECT_EQ(cfb_stream_open(&s, fs, path.c_str(), c->name.c_str(), 'r'), 0) << c->name;
            if (!s) continue;
            std::vector<uint8_t> buf(s->size);
            EXPECT_TRUE(s->size == 0 || s->read_copy(s, buf.data(), s->size)) << c->name;
            out[path + c->name] = std::move(buf);
            cfb_stream_close(&s);
        }
    }
    return out;
}

}  // namespace cfbtest
