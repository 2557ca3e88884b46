// Decryption of a password-protected document through its parse state: the
// password check, the plaintext streams that take the place of the stored
// ones, and the FIB read again. The ciphers themselves work on bytes in
// crypto/.
#pragma once

#include <initializer_list>

struct ozParseState;
struct ozStream;

// Results of ozDecrypt97 and ozDecrypt95. The command line tells them apart:
//   kDecryptDone        0  the streams are replaced by their plaintext and the FIB is read again
//   kDecryptBadPassword 1  the password does not match; nothing changed; the caller
//                              reports "Incorrect Password\n" (status 255)
//   kDecryptUnsupported 2  an encryption this program cannot undo (CryptoAPI RC4, the XOR
//                              obfuscation of Word 97); already reported here; status 255
//   kDecryptDamaged     3  the document cannot be decrypted as stored (no table stream,
//                              a short encryption header, a FIB that makes no sense once
//                              decrypted); already reported here; status 255
// Only result 1 means a wrong password.
enum {
    kDecryptDone = 0,
    kDecryptBadPassword = 1,
    kDecryptUnsupported = 2,
    kDecryptDamaged = 3,
};

// Checks the parse state's password against the encryption header at the
// start of the table stream and, when it matches, replaces the main, table
// and Data streams by in-memory plaintext of their real lengths, then reads
// the FIB again. The password and every key are wiped before it returns.
int ozDecrypt97(ozParseState* ps);

// Checks the parse state's password against the verifier in the FIB's lKey
// and, when it matches, replaces the main stream in every role by its
// in-memory plaintext, then reads the FIB again: 0 done, 1 empty or wrong
// password (nothing changed), 3 damaged. The password is wiped.
int ozDecrypt95(ozParseState* ps);

namespace oz {
// Closes each distinct stream of the list once (roles often share a stream).
void closeStreamsOnce(std::initializer_list<ozStream*> streams);
}  // namespace oz
