// Word 6/95 de-obfuscation through the parse state: which streams are
// replaced, and what a wrong password leaves.
#include <gtest/gtest.h>

#include "model/decrypt.h"
#include "model/fib.h"
#include "model/oz.h"
#include "storage/support.h"
#include "support/bytes.h"
#include "support/crypto_fixtures.h"

using cryptotest::units;

namespace {

using oztest::put16;
using oztest::put32;

// A small Word 6 main stream: FIB at 0, text after it.
std::vector<uint8_t> word6Main() {
    std::vector<uint8_t> m(0x400, 0);
    put16(m, 0x00, 0xA5DC);
    put16(m, 0x02, 101);
    put32(m, 0x18, 0x300);  // fcMin
    put32(m, 0x1C, 0x30B);  // fcMac
    put32(m, 0x34, 11);     // ccpText, in the obfuscated part
    const char text[] = "Hello world";
    std::copy(text, text + 11, m.begin() + 0x300);
    return m;
}

// The stored main stream in every role of the parse state, its FIB read,
// and the password given.
ozStream* openStored(ozParseState& ps, const std::vector<uint8_t>& stored, const char* password) {
    ozStream* s = nullptr;
    oz::streamMemoryCreate(ps.storage, &s, stored);
    ps.mainStream = ps.tableStream = ps.dataStream = s;
    ozGetFIB(&ps.fib, s);
    auto pw = units(password);
    std::copy(pw.u, pw.u + 17, ps.password);
    return s;
}

TEST(Decrypt95Document, RightPasswordReplacesEveryRole) {
    auto plain = word6Main();
    auto stored = cryptotest::word95Obfuscate(plain, "ozrune", 0xA1, 0xB2);
    ozParseState ps;
    openStored(ps, stored, "ozrune");
    ASSERT_EQ(ozQuerySupported(&ps.fib, nullptr), FORMAT_ENCRYPTED | FORMAT_WORD6);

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
        ozStream* s = openStored(ps, stored, given);
        EXPECT_EQ(ozDecrypt95(&ps), kDecryptBadPassword);
        EXPECT_EQ(ps.mainStream, s);
        EXPECT_EQ(oz::streamRegistered(ps.storage), 1u);
        EXPECT_EQ(oz::readAll(s), stored);
    }
}

}  // namespace
