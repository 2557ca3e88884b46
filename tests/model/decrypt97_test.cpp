// ozDecrypt97 through the parse state, on streams built here: which streams
// are replaced, at which lengths, and what is refused.
#include <gtest/gtest.h>

#include "model/decrypt.h"
#include "model/fib.h"
#include "model/oz.h"
#include "storage/support.h"
#include "support/crypto_fixtures.h"
#include "support/bytes.h"

using cryptotest::units;

namespace {

const std::array<uint8_t, 16> kSalt = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
const std::array<uint8_t, 16> kVerifier = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5};

using oztest::put16;
using oztest::put32;

// A Word 97 main stream of 1000 bytes (not a multiple of 16 or 512): the FIB
// says encrypted, 1Table, text at 0x600... cut to what is there.
std::vector<uint8_t> word97Main() {
    std::vector<uint8_t> m(1000, 0);
    put16(m, 0x00, 0xA5EC);
    put16(m, 0x02, 193);
    put16(m, 0x0A, 0x0100 | 0x0200);  // fEncrypted, fWhichTblStm
    put32(m, 0x0E, 52);               // lKey: the header's size
    put32(m, 0x18, 0x200);            // fcMin
    put32(m, 0x1C, 0x216);            // fcMac
    put32(m, 0x4C, 11);               // ccpText, past the clear part
    put32(m, 0x9A + 8 * 33, 60);      // fcClx
    put32(m, 0x9A + 8 * 33 + 4, 21);  // lcbClx
    for (size_t i = 0x200; i < 0x216; ++i) m[i] = (i % 2) ? 0 : uint8_t('a' + (i - 0x200) / 2);
    for (size_t i = 0x216; i < m.size(); ++i) m[i] = uint8_t(i);
    return m;
}

std::vector<uint8_t> tablePlain(size_t n) {
    std::vector<uint8_t> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = uint8_t(i * 13 + 7);
    return t;
}

struct Built {
    std::vector<uint8_t> main, table, data;              // plaintext (header in the table)
    std::vector<uint8_t> mainEnc, tableEnc, dataEnc;     // as stored
};

Built build(const std::u16string& password, size_t tableSize = 700, size_t dataSize = 1030) {
    Built b;
    auto h1 = cryptotest::rc4KeyH1(password, kSalt);
    b.main = word97Main();
    b.mainEnc = cryptotest::rc4EncryptStream(b.main, h1, 68);
    auto header = cryptotest::rc4Header(password, kSalt, kVerifier);
    b.table = tablePlain(tableSize);
    auto enc = cryptotest::rc4EncryptStream(b.table, h1, 0);
    std::copy(header.begin(), header.end(), enc.begin());  // the header is stored in the clear
    b.tableEnc = enc;
    b.data = tablePlain(dataSize);
    b.dataEnc = cryptotest::rc4EncryptStream(b.data, h1, 0);
    return b;
}

struct Decrypt97Document : testing::Test {
    ozStream* mem(ozParseState& ps, const std::vector<uint8_t>& bytes) {
        ozStream* s = nullptr;
        oz::streamMemoryCreate(ps.storage, &s, bytes);
        return s;
    }
    void open(ozParseState& ps, const Built& b, const std::string& password, bool withData = true) {
        ps.mainStream = mem(ps, b.mainEnc);
        ps.table1Stream = mem(ps, b.tableEnc);
        ps.tableStream = ps.table1Stream;
        ps.dataStream = withData ? mem(ps, b.dataEnc) : nullptr;
        ozGetFIB(&ps.fib, ps.mainStream);
        auto pw = units(password);
        std::copy(pw.u, pw.u + 17, ps.password);
    }
};

TEST_F(Decrypt97Document, RightPasswordDecryptsMainTableAndData) {
    auto b = build(u"ozrune-demo");
    ozParseState ps;
    open(ps, b, "ozrune-demo");
    ASSERT_EQ(ozQuerySupported(&ps.fib, nullptr), FORMAT_ENCRYPTED | FORMAT_WORD8);

    ASSERT_EQ(ozDecrypt97(&ps), kDecryptDone);
    EXPECT_EQ(oz::streamRegistered(ps.storage), 3u);  // the three stored streams closed, three new ones
    EXPECT_EQ(ps.table0Stream, ps.tableStream);
    EXPECT_EQ(ps.table1Stream, ps.tableStream);
    for (ozStream* s : {ps.mainStream, ps.tableStream, ps.dataStream}) EXPECT_EQ(s->kind, MEMORY_STREAM);

    auto main = oz::readAll(ps.mainStream);
    EXPECT_EQ(main.size(), 1000u);
    EXPECT_EQ(main, b.main);
    auto table = oz::readAll(ps.tableStream);
    EXPECT_EQ(table.size(), 700u);
    EXPECT_TRUE(std::equal(table.begin() + 52, table.end(), b.table.begin() + 52));
    EXPECT_EQ(oz::readAll(ps.dataStream), b.data);

    EXPECT_EQ(ozQuerySupported(&ps.fib, nullptr), FORMAT_WORD8);
    EXPECT_EQ(ps.fib.fEncrypted, 0);
    EXPECT_EQ(ps.fib.ccpText, 11u);
    EXPECT_EQ(ps.fib.lcbClx, 21u);
    EXPECT_EQ(ps.password[0], 0);  // wiped
}

TEST_F(Decrypt97Document, WithoutDataStream) {
    auto b = build(u"x");
    ozParseState ps;
    open(ps, b, "x", false);
    ASSERT_EQ(ozDecrypt97(&ps), kDecryptDone);
    EXPECT_EQ(ps.dataStream, nullptr);
    EXPECT_EQ(oz::readAll(ps.mainStream), b.main);
}

TEST_F(Decrypt97Document, WrongPasswordChangesNothing) {
    auto b = build(u"ozrune-demo");
    for (const char* given : {"", "ozrune-dem", "OZRUNE-DEMO", "ozrune-demo-and-more"}) {
        SCOPED_TRACE(given);
        ozParseState ps;
        open(ps, b, given);
        ozStream* main = ps.mainStream;
        ozStream* table = ps.tableStream;
        EXPECT_EQ(ozDecrypt97(&ps), kDecryptBadPassword);
        EXPECT_EQ(ps.mainStream, main);
        EXPECT_EQ(ps.tableStream, table);
        EXPECT_EQ(oz::streamRegistered(ps.storage), 3u);
        EXPECT_EQ(oz::readAll(main), b.mainEnc);
        EXPECT_EQ(ps.fib.fEncrypted, 1);
    }
}

// What cannot be decrypted is refused with its own result, never taken for
// a wrong password, and leaves the streams as they are.
TEST_F(Decrypt97Document, RefusalsOtherThanThePassword) {
    struct Case {
        const char* name;
        int want;
        void (*bytes)(Built&);           // changes to the stored streams
        void (*state)(ozParseState&);    // changes to the opened document
    };
    const Case cases[] = {
        {"CryptoAPI header", kDecryptUnsupported, [](Built& b) { b.tableEnc[0] = 4; b.tableEnc[2] = 2; }, nullptr},
        {"unknown header version", kDecryptUnsupported, [](Built& b) { b.tableEnc[0] = 9; }, nullptr},
        {"XOR obfuscation flag", kDecryptUnsupported, nullptr, [](ozParseState& ps) { ps.fib.fCrypto = 1; }},
        {"no table stream", kDecryptDamaged, nullptr,
         [](ozParseState& ps) { ps.tableStream = ps.table1Stream = nullptr; }},
        {"header cut short", kDecryptDamaged, [](Built& b) { b.tableEnc.resize(40); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = build(u"pw");
        if (c.bytes) c.bytes(b);
        ozParseState ps;
        open(ps, b, "pw");
        if (c.state) c.state(ps);
        ozStream* main = ps.mainStream;
        EXPECT_EQ(ozDecrypt97(&ps), c.want);
        EXPECT_EQ(ps.mainStream, main);
        EXPECT_EQ(oz::readAll(main), b.mainEnc);
    }
}

}  // namespace
