// Builds a Word 97 document by hand for tests: text placed anywhere in the
// document stream, a piece table (with property modifiers and grpprls),
// paragraph and character pages, and the FIB that names them. The result is
// compound-file bytes that Ozrune opens like any document, or the two
// streams and the FIB's values for them, for tests that set up a parse state
// themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/fib.h"
#include "support/bytes.h"
#include "support/cfb_builder.h"

namespace oztest {

class Word97Doc {
public:
    struct Page {
        uint32_t pn;
        std::vector<uint32_t> fcs;               // run boundaries, ascending
        std::vector<std::vector<uint8_t>> runs;  // per run: grpprl (empty: none)
    };

    Word97Doc() : main_(0x400, 0) {}

    // 8-bit text at a file position; returns the PCD's stored fc.
    uint32_t text8(uint32_t at, const std::string& s) {
        grow(at + s.size());
        textAt(at, at + s.size());
        for (size_t i = 0; i < s.size(); ++i) main_[at + i] = static_cast<uint8_t>(s[i]);
        return 0x40000000u | (at * 2);
    }
    // 16-bit text (ASCII given as bytes) at a file position.
    uint32_t text16(uint32_t at, const std::string& s) {
        grow(at + 2 * s.size());
        textAt(at, at + 2 * s.size());
        for (size_t i = 0; i < s.size(); ++i) put16(main_, at + 2 * i, static_cast<uint8_t>(s[i]));
        return at;
    }
    // A piece of `chars` characters whose text is at the stored fc.
    void piece(uint32_t chars, uint32_t storedFc, uint16_t prm = 0) {
        pieces_.push_back({chars, storedFc, prm});
    }
    // A grpprl kept in the piece table; a PRM names it with (index << 1) | 1.
    void grpprl(std::vector<uint8_t> bytes) { grpprls_.push_back(std::move(bytes)); }
    void paragraphPage(Page p) { paraPages_.push_back(std::move(p)); }
    void characterPage(Page p) { charPages_.push_back(std::move(p)); }
    // A raw FIB pair, for tables the builder does not make.
    void pair(const char* name, uint32_t fc, uint32_t lcb) { pairs_.push_back({name, fc, lcb}); }
    bool emptyPieceTable = false;
    uint16_t lid = 0x409;

    // The document stream (its first 0x400 bytes left for the FIB), the table
    // stream, and what the FIB says of them.
    struct Streams {
        std::vector<uint8_t> main, table;
        uint32_t fcClx = 0, lcbClx = 0;
        uint32_t fcPlcfbtePapx = 0, lcbPlcfbtePapx = 0, fcPlcfbteChpx = 0, lcbPlcfbteChpx = 0;
        uint32_t ccpText = 0;
        uint32_t textStart = 0, textEnd = 0;  // the span the text was written to
    };

    Streams streams() const {
        Streams s;
        s.main = main_;
        std::vector<uint8_t>& main = s.main;
        std::vector<uint8_t>& table = s.table;
        // Piece table: the grpprls, then the pieces.
        uint32_t fcClx = 0;
        if (!emptyPieceTable) {
            for (const auto& g : grpprls_) {
                table.push_back(1);
                put16(table, static_cast<uint16_t>(g.size()));
                table.insert(table.end(), g.begin(), g.end());
            }
            table.push_back(2);
            put32(table, static_cast<uint32_t>(4 * (pieces_.size() + 1) + 8 * pieces_.size()));
            uint32_t cp = 0;
            put32(table, 0);
            for (const auto& p : pieces_) put32(table, cp += p.chars);
            for (const auto& p : pieces_) {
                put16(table, 0);
                put32(table, p.storedFc);
                put16(table, p.prm);
            }
        }
        s.fcClx = fcClx;
        s.lcbClx = static_cast<uint32_t>(table.size()) - fcClx;
        binTable(main, table, paraPages_, true, s.fcPlcfbtePapx, s.lcbPlcfbtePapx);
        binTable(main, table, charPages_, false, s.fcPlcfbteChpx, s.lcbPlcfbteChpx);
        for (const auto& p : pieces_) s.ccpText += p.chars;
        s.textStart = textStart_;
        s.textEnd = textEnd_;
        return s;
    }

    std::vector<uint8_t> compoundFile() const {
        Streams s = streams();
        std::vector<uint8_t>& main = s.main;
        std::vector<uint8_t>& table = s.table;
        // The FIB: a Word 97 fast-saved document whose table stream is 0Table.
        grow(main, 0x400);
        put16(main, 0x00, 0xA5EC);
        put16(main, 0x02, 0xC1);
        put16(main, 0x06, lid);
        put16(main, 0x0A, 0x0004);  // fComplex
        put32(main, 0x18, 0x400);
        put32(main, 0x1C, static_cast<uint32_t>(main.size()));
        put32(main, 0x4C, s.ccpText);
        setPair(main, "Clx", s.fcClx, s.lcbClx);
        setPair(main, "PlcfbtePapx", s.fcPlcfbtePapx, s.lcbPlcfbtePapx);
        setPair(main, "PlcfbteChpx", s.fcPlcfbteChpx, s.lcbPlcfbteChpx);
        for (const auto& p : pairs_) setPair(main, p.name, p.fc, p.lcb);
        if (table.size() < 4096) table.resize(4096, 0);  // an ordinary stream, not a small one
        if (main.size() < 4096) main.resize(4096, 0);
        return cfbtest::build({{"WordDocument", main}, {"0Table", table}}).bytes;
    }

    // A paragraph or character page at pn * 512 of the stream: its FCs, the
    // run exceptions (a run without a grpprl has none) and the run count.
    static void writePage(std::vector<uint8_t>& main, const Page& p, bool para) {
        size_t base = size_t(p.pn) * 512;
        grow(main, base + 512);
        size_t crun = p.fcs.size() - 1;
        for (size_t i = 0; i < p.fcs.size(); ++i) put32(main, base + 4 * i, p.fcs[i]);
        size_t entry = para ? 13 : 1;
        size_t offsets = base + 4 * p.fcs.size();
        size_t free = 510;  // exceptions are stored downwards from the end of the page
        for (size_t i = 0; i < crun; ++i) {
            std::vector<uint8_t> g = i < p.runs.size() ? p.runs[i] : std::vector<uint8_t>{};
            if (g.empty()) continue;
            std::vector<uint8_t> x;
            if (para) {  // cw, istd 0, grpprl padded to whole words
                if (g.size() % 2) g.push_back(0);
                x.push_back(static_cast<uint8_t>((g.size() + 2) / 2));
                x.push_back(0);
                x.push_back(0);
            } else {
                x.push_back(static_cast<uint8_t>(g.size()));
            }
            x.insert(x.end(), g.begin(), g.end());
            free = (free - x.size()) & ~size_t(1);
            for (size_t k = 0; k < x.size(); ++k) main[base + free + k] = x[k];
            main[offsets + entry * i] = static_cast<uint8_t>(free / 2);
        }
        main[base + 511] = static_cast<uint8_t>(crun);
    }

private:
    struct PieceDef {
        uint32_t chars;
        uint32_t storedFc;
        uint16_t prm;
    };
    struct PairDef {
        const char* name;
        uint32_t fc, lcb;
    };

    static void grow(std::vector<uint8_t>& b, size_t n) {
        if (b.size() < n) b.resize(n, 0);
    }
    void grow(size_t n) { grow(main_, n); }
    void textAt(size_t start, size_t end) {
        if (textEnd_ == 0 || start < textStart_) textStart_ = static_cast<uint32_t>(start);
        if (end > textEnd_) textEnd_ = static_cast<uint32_t>(end);
    }

    // Writes each page at pn * 512 of the document stream and its bin table
    // (Word 97: U32 FCs, then U32 page numbers) at the end of the table stream.
    static void binTable(std::vector<uint8_t>& main, std::vector<uint8_t>& table, const std::vector<Page>& pages,
                         bool para, uint32_t& fc, uint32_t& lcb) {
        if (pages.empty()) return;
        for (const auto& p : pages) writePage(main, p, para);
        fc = static_cast<uint32_t>(table.size());
        for (const auto& p : pages) put32(table, p.fcs.front());
        put32(table, pages.back().fcs.back());
        for (const auto& p : pages) put32(table, p.pn);
        lcb = static_cast<uint32_t>(table.size()) - fc;
    }

    static void setPair(std::vector<uint8_t>& main, const char* name, uint32_t fc, uint32_t lcb) {
        for (size_t k = 0; k < ozFIBPairCount; ++k) {
            if (std::string(oz::fibPair(k).name) != name) continue;
            size_t at = 0x9A + 8 * k + (k >= ozFIBPairsBeforeFt ? 8 : 0);
            put32(main, at, fc);
            put32(main, at + 4, lcb);
            return;
        }
    }

    std::vector<uint8_t> main_;
    std::vector<PieceDef> pieces_;
    std::vector<std::vector<uint8_t>> grpprls_;
    std::vector<Page> paraPages_, charPages_;
    std::vector<PairDef> pairs_;
    uint32_t textStart_ = 0, textEnd_ = 0;
};

}  // namespace oztest
