// Helpers shared by the sprm tests: a collector of diagnostics and a set of
// default records with a one-sprm applier.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/chp.h"
#include "model/pap.h"
#include "model/sep.h"
#include "model/sprm.h"
#include "model/stylesheet.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/count.h"

namespace sprmtest {

// Collects what is reported while it lives.
class Reports {
public:
    std::string text() { return capture_.text(); }
    int count(const std::string& what) { return static_cast<int>(oztest::count(text(), what)); }

private:
    oztest::StderrCapture capture_;
};

struct Records {
    PAP pap;
    CHP chp;
    SEP sep;
    Records() {
        ozInitPAP(&pap);
        ozInitCHP(&chp);
        ozInitSEP(&sep);
    }
};

// Applies one sprm whose operand is `operand` followed by a sentinel byte, and
// returns how far the dispatcher moved.
inline size_t applyOne(int ver, uint16_t code, const std::vector<uint8_t>& operand, Records& r, const STSH* stsh = nullptr) {
    std::vector<uint8_t> bytes = operand;
    bytes.push_back(0xEE);  // must not be taken
    oz::ByteCursor cur(bytes);
    ozApplySprmFromBucket(ver, code, &r.pap, &r.chp, &r.sep, stsh, cur, nullptr);
    return cur.pos();
}

// A style sheet of expanded paragraph styles whose character properties are
// the given ones (style i gets chps[i]).
inline STSH paragraphStyles(const std::vector<CHP>& chps) {
    STSH stsh;
    stsh.std.resize(chps.size());
    for (size_t i = 0; i < chps.size(); ++i) {
        STD& s = stsh.std[i];
        s.sgc = sgcPara;
        s.expanded = true;
        s.grupe.pap = std::make_unique<PAP>();
        ozInitPAP(s.grupe.pap.get());
        s.grupe.chp = std::make_unique<CHP>(chps[i]);
        s.grupe.chp->istd = static_cast<uint16_t>(i);
    }
    stsh.Stshi.cstd = static_cast<uint16_t>(chps.size());
    return stsh;
}

}  // namespace sprmtest
