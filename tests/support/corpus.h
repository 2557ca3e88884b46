// The documents that tests sweep over, and the test names made of their
// file names.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace oztest {

// The .doc files of the shared corpus, its own folder's and generated/'s
// (named "generated/x.doc"), sorted; none when the corpus is not there.
inline std::vector<std::string> corpusDocuments() {
    std::vector<std::string> out;
    for (const std::string sub : {"", "generated/"}) {
        std::string dir = std::string(OZ_CORPUS_DIR) + "/" + sub;
        DIR* d = opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".doc") == 0) out.push_back(sub + name);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What is missing of the corpus, for a skip line; "" when it has documents.
inline std::string missingCorpus() {
    const std::string dir = OZ_CORPUS_DIR;
    if (DIR* d = opendir(dir.c_str())) closedir(d);
    else return "no corpus at " + dir;
    if (corpusDocuments().empty()) return "no .doc files in the corpus at " + dir;
    return "";
}

// The one parameter of a suite over corpus documents when there are none.
// Its test skips, naming what is missing: a suite instantiated over nothing
// makes no tests, and no result would show that it did not run.
inline const std::string kNoDocuments = "no documents";

inline std::vector<std::string> orNoDocuments(std::vector<std::string> files) {
    if (files.empty()) files.push_back(kNoDocuments);
    return files;
}

// A file name as a test name: every character but letters and digits
// becomes '_'.
inline std::string testName(const std::string& file) {
    std::string s;
    for (char c : file) s.push_back(isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return s;
}

}  // namespace oztest
