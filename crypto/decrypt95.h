// De-obfuscation of password-protected Word 6 and Word 95 documents (their
// XOR obfuscation keyed by the password and the FIB's lKey).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct ozParseState;

// Checks the parse state's password against the verifier in the FIB's lKey
// and, when it matches, replaces the main stream in every role by its
// in-memory plaintext, then reads the FIB again. Results as for
// ozDecrypt97 (crypto/decrypt97.h): 0 done, 1 empty or wrong password
// (nothing changed), 3 damaged (reported here).
int ozDecrypt95(ozParseState* ps);

namespace oz {

// Bytes at the start of the main stream that stay in the clear.
constexpr size_t kClearFib95Bytes = 48;

// The password check and the 16-byte XOR array. True when the password
// matches the verifier in the low 16 bits of lKey; the array is filled
// either way. Units above 0xFF never match: the document's password is
// 8-bit text.
bool word95XorArray(const uint16_t* password, uint32_t lKey, std::array<uint8_t, 16>& xorArray);

// The plaintext of an obfuscated main stream, at the stream's own length.
std::vector<uint8_t> deobfuscate95(std::span<const uint8_t> in, const std::array<uint8_t, 16>& xorArray);

}  // namespace oz
