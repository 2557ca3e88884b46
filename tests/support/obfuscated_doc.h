// Builds an obfuscated Word 6/95 document: every stream of a plain compound
// document copied into a new one by the project's compound-file writer,
// with the "WordDocument" stream obfuscated on the test side.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/crypto_fixtures.h"
#include "storage/cfb.h"

namespace cryptotest {

// The top-level streams of a compound file by name; empty when it cannot be read.
inline std::map<std::string, std::vector<uint8_t>> readStreams(const std::string& path) {
    std::map<std::string, std::vector<uint8_t>> out;
    Cfb* fs = nullptr;
    if (cfb_open_vfs(&fs, path.c_str(), false, nullptr) != 0) return out;
    std::vector<std::string> names;
    cfb_directory(&names, fs, "/");
    for (const auto& name : names) {
        CfbStream* s = nullptr;
        if (cfb_stream_open(&s, fs, "/", name.c_str(), 'r') != 0) continue;
        std::vector<uint8_t> bytes(s->size);
        if (!bytes.empty()) s->read_copy(s, bytes.data(), s->size);
        out[name] = std::move(bytes);
        cfb_stream_close(&s);
    }
    cfb_destroy(&fs);
    return out;
}

inline bool writeStreams(const std::string& path, const std::map<std::string, std::vector<uint8_t>>& streams) {
    Cfb* fs = nullptr;
    if (cfb_create_vfs(&fs, path.c_str(), false, nullptr) != 0) return false;
    bool ok = true;
    for (const auto& [name, bytes] : streams) {
        CfbStream* s = nullptr;
        if (cfb_stream_open(&s, fs, "/", name.c_str(), 'w') != 0) { ok = false; continue; }
        if (!bytes.empty() && s->write(s, bytes.data(), uint32_t(bytes.size())) != int64_t(bytes.size())) ok = false;
        cfb_stream_close(&s);
    }
    return cfb_destroy(&fs) == 0 && ok;
}

// Writes `dst`: `src` with its main stream obfuscated under the password.
inline bool writeObfuscatedCopy(const std::string& src, const std::string& dst, const std::string& password,
                                uint8_t key0, uint8_t key1) {
    auto streams = readStreams(src);
    auto it = streams.find("WordDocument");
    if (it == streams.end()) return false;
    it->second = word95Obfuscate(it->second, password, key0, key1);
    return writeStreams(dst, streams);
}

}  // namespace cryptotest
