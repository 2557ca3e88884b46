// Decryption of password-protected Word 97 documents over bytes (the RC4
// scheme of the binary Office formats, encryption header version 1.1). The
// key digest the password check produces is a value the caller carries on to
// the stream decryption; the document-level step is ozDecrypt97
// (model/decrypt.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "crypto/md5.h"
#include "crypto/rc4.h"
#include "storage/bytecursor.h"

namespace oz {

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
// 0 when the password of `block` opens the header's verifier. `valContext`
// receives the intermediate key digest (H1) the stream keys are made from;
// it is key material, for the caller to wipe (md5Wipe) when done.
int verifypwd(const uint8_t block[64], const uint8_t salt[16], const uint8_t verifier[16],
              const uint8_t verifierHash[16], MD5_CTX& valContext);
// The RC4 key of 512-byte block `block`, from H1 in valContext.
void makekey(const MD5_CTX& valContext, uint32_t block, rc4_key& key);
// Decrypts a whole stream with the keys of valContext: byte p uses keystream
// byte p mod 512 of block p / 512; the first `clearBytes` stay as stored.
// The result has the input's length.
std::vector<uint8_t> decryptRC4Stream(const MD5_CTX& valContext, std::span<const uint8_t> in, size_t clearBytes);

}  // namespace oz
