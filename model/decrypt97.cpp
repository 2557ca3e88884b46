// Word 97 RC4 decryption of a document: the encryption header from the table
// stream, the password check, and the plaintext streams in place of the
// stored ones.
#include <algorithm>
#include <vector>

#include "crypto/decrypt97.h"
#include "model/decrypt.h"
#include "model/fib.h"
#include "model/oz.h"
#include "storage/error.h"
#include "storage/support.h"

namespace oz {

void closeStreamsOnce(std::initializer_list<ozStream*> streams) {
    std::vector<ozStream*> done;
    for (ozStream* s : streams) {
        if (!s || std::find(done.begin(), done.end(), s) != done.end()) continue;
        ozStream_close(s);
        done.push_back(s);
    }
}

}  // namespace oz

namespace {

// Wipes the password and the key material on every way out.
struct KeyMaterialGuard {
    explicit KeyMaterialGuard(ozParseState* p) : ps(p) {}
    ~KeyMaterialGuard() {
        oz::secureWipe(ps->password, sizeof ps->password);
        oz::md5Wipe(valContext);
    }
    ozParseState* ps;
    oz::MD5_CTX valContext;  // H1, from the password check to the last stream
};

}  // namespace

int ozDecrypt97(ozParseState* ps) {
    if (!ps) return kDecryptDamaged;
    KeyMaterialGuard guard(ps);

    if (ps->fib.fCrypto) {
        ozError(("This document is protected by XOR obfuscation, which is not supported; only RC4 encryption "
                 "can be decrypted\n"));
        return kDecryptUnsupported;
    }
    if (!ps->mainStream) return kDecryptDamaged;
    if (!ps->tableStream) {
        ozError(("The encrypted document has no table stream, so it cannot be decrypted\n"));
        return kDecryptDamaged;
    }

    // The encryption header sits at the start of the table stream.
    uint8_t raw[oz::kRC4HeaderSize] = {};
    uint64_t tableSize = oz::streamSize(ps->tableStream);
    if (tableSize < oz::kRC4HeaderSize) {
        ozError(("The encryption header is damaged: the table stream has only %llu bytes\n",
                 static_cast<unsigned long long>(tableSize)));
        return kDecryptDamaged;
    }
    ozStream_goto(ps->tableStream, 0);
    ozStream_read(raw, 1, sizeof raw, ps->tableStream);
    oz::ByteCursor cur(raw, sizeof raw);
    oz::RC4Header header;
    oz::readRC4Header(cur, header);
    if (oz::isCryptoAPI(header)) {
        ozError(("This document uses CryptoAPI RC4 encryption (version %u.%u), which is not supported; only RC4 "
                 "encryption version 1.1 can be decrypted\n",
                 header.versionMajor, header.versionMinor));
        return kDecryptUnsupported;
    }
    if (!oz::isBinaryRC4(header)) {
        ozError(("This document uses an encryption (version %u.%u) that is not supported; only RC4 encryption "
                 "version 1.1 can be decrypted\n",
                 header.versionMajor, header.versionMinor));
        return kDecryptUnsupported;
    }

    uint8_t block[64];
    oz::expandpw(ps->password, block);
    int verdict = oz::verifypwd(block, header.salt.data(), header.verifier.data(), header.verifierHash.data(),
                                guard.valContext);
    oz::secureWipe(block, sizeof block);
    if (verdict != 0) return kDecryptBadPassword;

    // Every stream uses block numbers from 0; the main stream keeps the
    // start of its FIB in the clear.
    ozStream* oldMain = ps->mainStream;
    ozStream* oldTable = ps->tableStream;
    ozStream* oldData = ps->dataStream;
    bool ownData = oldData && oldData != oldMain && oldData != oldTable;
    auto table = oz::decryptRC4Stream(guard.valContext, oz::readAll(oldTable), 0);
    auto main = oz::decryptRC4Stream(guard.valContext, oz::readAll(oldMain), oz::kClearFibBytes);
    std::vector<uint8_t> data;
    if (ownData) data = oz::decryptRC4Stream(guard.valContext, oz::readAll(oldData), 0);

    oz::closeStreamsOnce({ps->table0Stream, ps->table1Stream, oldTable, oldMain, oldData});
    ozStream* newTable = nullptr;
    ozStream* newMain = nullptr;
    oz::streamMemoryCreate(ps->storage, &newTable, std::move(table));
    oz::streamMemoryCreate(ps->storage, &newMain, std::move(main));
    ps->tableStream = ps->table0Stream = ps->table1Stream = newTable;
    ps->mainStream = newMain;
    if (ownData) {
        ozStream* newData = nullptr;
        oz::streamMemoryCreate(ps->storage, &newData, std::move(data));
        ps->dataStream = newData;
        ozStream_rewind(newData);
    } else {
        ps->dataStream = oldData == oldMain ? newMain : oldData == oldTable ? newTable : nullptr;
    }
    ozStream_rewind(newTable);
    ozStream_rewind(newMain);

    // The stored FIB still says "encrypted"; the plaintext is not.
    ps->fib.fEncrypted = 0;
    ozGetFIB(&ps->fib, ps->mainStream);
    ps->fib.fEncrypted = 0;
    oz::checkFIB(&ps->fib, ps->mainStream, ps->tableStream);
    return kDecryptDone;
}
