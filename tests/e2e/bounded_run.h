// Runs the real Ozrune under bounds meant to catch hangs and runaway
// allocation, far above what any document needs: an address-space ceiling
// and a time after which a run is taken as hung. The sanitizers reserve
// terabytes of address space, so their build cannot run under a ceiling, and
// it runs slower.
#pragma once

#include <string>
#include <vector>

#include "support/run.h"

namespace oztest {

#ifdef OZ_SANITIZED
constexpr int kHangSeconds = 180;
constexpr long kAddressSpaceKiB = 0;
#else
constexpr int kHangSeconds = 60;
constexpr long kAddressSpaceKiB = 1024L * 1024;  // 1 GiB
#endif

inline RunResult runOzruneBounded(const std::vector<std::string>& args, const std::string& cwd) {
    if (kAddressSpaceKiB == 0) return runOzrune(args, cwd, kHangSeconds);
    std::vector<std::string> argv{"/bin/sh", "-c",
                                  "ulimit -v " + std::to_string(kAddressSpaceKiB) + " && exec \"$0\" \"$@\"", OZ_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, cwd, kHangSeconds);
}

}  // namespace oztest
