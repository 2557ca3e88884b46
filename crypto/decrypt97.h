// Decryption of password-protected Word 97 documents (the RC4 scheme of the
// binary Office formats, encryption header version 1.1).
#pragma once

#include <array>
#include <initializer_list>
#include <cstdint>
#include <span>
#include <vector>

#include "crypto/md5.h"
#include "crypto/rc4.h"
#include "storage/bytecursor.h"

struct ozParseState;
struct ozStream;

// Results of ozDecrypt97 and ozDecrypt95. The command line tells them apart:
//   OZ_DECRYPT_DONE        0  the streams are replaced by their plaintext and the FIB is read again
//   OZ_DECRYPT_BAD_PASSWORD 1  the password does not match; nothing changed; the caller
//                              reports "Incorrect Password\n" (status 255)
//   OZ_DECRYPT_UNSUPPORTED 2  an encryption this program cannot undo (CryptoAPI RC4, the XOR
//                              obfuscation of Word 97); already reported here; status 255
//   OZ_DECRYPT_DAMAGED     3  the document cannot be decrypted as stored (no table stream,
//                              a short encryption header, a FIB that makes no sense once
//                              decrypted); already reported here; status 255
// Only result 1 means a wrong password.
enum {
    OZ_DECRYPT_DONE = 0,
    OZ_DECRYPT_BAD_PASSWORD = 1,
    OZ_DECRYPT_UNSUPPORTED = 2,
    OZ_DECRYPT_DAMAGED = 3,
};

// Checks the parse state's password against the encryption header at the
// start of the table stream and, when it matches, replaces the main, table
// and Data streams by in-memory plaintext of their real lengths, then reads
// the FIB again. The password and every key are wiped before it returns.
int ozDecrypt97(ozParseState* ps);

namespace oz {

// Intermediate key digest (H1) from the password check to the end of the
// decryption; wiped by ozDecrypt97 when it is done.
extern MD5_CTX valContext;

constexpr size_t kRC4HeaderSize = 52;
// Bytes at the start of the main stream that the document keeps in the clear.
constexpr size_t kClearFibBytes = 68;

struct RC4Header {
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    std::array<uint8_t, 16> salt{};
    std::array<uint8_t, 16> verifier{};      // encrypted
    std::array<uint8_t, 16> verifierHash{};  // encrypted
};

// Reads the 52-byte header; false when fewer bytes are there.
bool readRC4Header(ByteCursor& cur, RC4Header& h);
// Version 1.1: the scheme decrypted here. CryptoAPI RC4 has major 2, 3 or 4 and minor 2.
bool isBinaryRC4(const RC4Header& h);
bool isCryptoAPI(const RC4Header& h);

// The password units (up to the 0 unit, at most 16) as UTF-16LE in one
// 64-byte block with the MD5 padding of a single block.
void expandpw(const uint16_t* password, uint8_t block[64]);
// 0 when the password of `block` opens the header's verifier; H1 is then in valContext.
int verifypwd(const uint8_t block[64], const uint8_t salt[16], const uint8_t verifier[16],
              const uint8_t verifierHash[16]);
// The RC4 key of 512-byte block `block`, from H1 in valContext.
void makekey(uint32_t block, rc4_key& key);
// Decrypts a whole stream with the key in valContext: byte p uses keystream
// byte p mod 512 of block p / 512; the first `clearBytes` stay as stored.
// The result has the input's length.
std::vector<uint8_t> decryptRC4Stream(std::span<const uint8_t> in, size_t clearBytes);

// Closes each distinct stream of the list once (roles often share a stream).
void closeStreamsOnce(std::initializer_list<ozStream*> streams);

}  // namespace oz

