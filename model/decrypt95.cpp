// Word 6/95 de-obfuscation of a document: the password against the FIB's
// verifier, and the plaintext main stream in every role.
#include <array>

#include "crypto/decrypt95.h"
#include "crypto/md5.h"
#include "model/decrypt.h"
#include "model/fib.h"
#include "model/oz.h"
#include "storage/support.h"

int ozDecrypt95(ozParseState* ps) {
    if (!ps) return kDecryptDamaged;
    std::array<uint8_t, 16> xorArray{};
    bool match = ps->password[0] != 0 && oz::word95XorArray(ps->password, ps->fib.lKey, xorArray);
    oz::secureWipe(ps->password, sizeof ps->password);
    if (!match || !ps->mainStream) {
        oz::secureWipe(xorArray.data(), xorArray.size());
        return match ? kDecryptDamaged : kDecryptBadPassword;
    }

    auto plain = oz::deobfuscate95(oz::readAll(ps->mainStream), xorArray);
    oz::secureWipe(xorArray.data(), xorArray.size());

    // Before Word 97 every role is the one main stream.
    oz::closeStreamsOnce({ps->table0Stream, ps->table1Stream, ps->tableStream, ps->dataStream, ps->mainStream});
    ozStream* s = nullptr;
    oz::streamMemoryCreate(ps->storage, &s, std::move(plain));
    ps->mainStream = ps->tableStream = ps->table0Stream = ps->table1Stream = ps->dataStream = s;
    ozStream_rewind(s);

    ps->fib.fEncrypted = 0;
    ozGetFIB(&ps->fib, ps->mainStream);
    ps->fib.fEncrypted = 0;
    oz::checkFIB(&ps->fib, ps->mainStream, ps->tableStream);
    return kDecryptDone;
}
