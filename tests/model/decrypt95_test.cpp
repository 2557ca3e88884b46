// Word 6/95 de-obfuscation through the parse state: which streams are
// replaced, and what a wrong password leaves.
#include <gtest/gtest.h>

#include "model/decrypt.h"
#include "model/fib.h"
#include "model/oz.h"
#include "storage/support.h"
#include "support/crypto_fixtures.h"

using cryptotest::units;

namespace {

// A small Word 6 main stream: FIB at 0, text after it.
std::vector<uint8_t> word6Main() {
    std::vector<uint8_t> m(0x400, 0);
    auto put16 = [&](size_t off, uint16_t v) { m[off] = uint8_t(v); m[off + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t off, uint32_t v) { put16(off, uint16_t(v)); put16(off + 2, uint16_t(v >> 16)); };
    put16(0x00, 0xA5DC);
    put16(0x02, 101);
    put32(0x18, 0x300);        // fcMin
    put32(0x1C, 0x30B);        // fcMac
    put32(0x34, 11);           // ccpText, in the obfuscated part
    const char text[] = "Hello world";
    std::copy(text, text + 11, m.begin() + 0x300);
    return m;
}

TEST(Decrypt95Document, RightPasswordReplacesEveryRole) {
    auto plain = word6Main();
    auto stored = cryptotest::word95Obfuscate(plain, "ozrune", 0xA1, 0xB2);
    ozParseState ps;
    ozStream* s = nullptr;
    oz::streamMemoryCreate(ps.storage, &s, stored);
    ps.mainStream = ps.tableStream = ps.dataStream = s;
    ozGetFIB(&ps.fib, s);
    ASSERT_EQ(ozQuerySupported(&ps.fib, nullptr), FORMAT_ENCRYPTED | FORMAT_WORD6);
    auto pw = units("ozrune");
    std::copy(pw.u, pw.u + 17, ps.password);

    ASSERT_EQ(ozDecrypt95(&ps), kDecryptDone);
    EXPECT_EQ(oz::streamRegistered(ps.storage), 1u);  // the stored stream is closed, once
    EXPECT_EQ(ps.tableStream, ps.mainStream);
    EXPECT_EQ(ps.dataStream, ps.mainStream);
    EXPECT_EQ(ps.table0Stream, ps.mainStream);
    EXPECT_EQ(ps.table1Stream, ps.mainStream);
    EXPECT_EQ(ps.mainStream->kind, MEMORY_STREAM);
    EXPECT_EQ(ozQuerySupported(&ps.fib, nullptr), FORMAT_WORD6);
    EXPECT_EQ(ps.fib.fEncrypted, 0);
    EXPECT_EQ(ps.fib.ccpText, 11u);
    auto got = oz::readAll(ps.mainStream);
    std::copy(stored.begin(), stored.begin() + 48, plain.begin());
    EXPECT_EQ(got, plain);
    EXPECT_EQ(ps.password[0], 0);  // wiped
}

TEST(Decrypt95Document, WrongOrEmptyPasswordChangesNothing) {
    auto stored = cryptotest::word95Obfuscate(word6Main(), "ozrune", 0xA1, 0xB2);
    for (const char* given : {"", "Ozrune", "ozrune!"}) {
        SCOPED_TRACE(given);
        ozParseState ps;
        ozStream* s = nullptr;
        oz::streamMemoryCreate(ps.storage, &s, stored);
        ps.mainStream = ps.tableStream = ps.dataStream = s;
        ozGetFIB(&ps.fib, s);
        auto pw = units(given);
        std::copy(pw.u, pw.u + 17, ps.password);
        EXPECT_EQ(ozDecrypt95(&ps), kDecryptBadPassword);
        EXPECT_EQ(ps.mainStream, s);
        EXPECT_EQ(oz::streamRegistered(ps.storage), 1u);
        EXPECT_EQ(oz::readAll(s), stored);
    }
}

}  // namespace
