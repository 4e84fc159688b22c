#pragma once

#include <cstddef>
#include <cstdint>

#include "scout/crypto/engine/BigNumWords.h"
#include "scout/crypto/engine/Scratch.h"

// Helpers shared by the engine's number code.
namespace CipherMill {

// Scratch words from the C library's allocator, freed on every path.
using Scratch = ScratchBuffer<Words::Word>;

// Knuth's long division of a (an words) by b (bn words, top word non-zero,
// an >= bn): q gets an - bn + 1 words, r gets bn words; either may be null.
// work has room for an + 1 + bn words.
void DivWords(Words::Word* q, Words::Word* r, const Words::Word* a, size_t an, const Words::Word* b, size_t bn,
              Words::Word* work);
// r (mn words) = a mod m; m's top word non-zero. 0 or PLUM_ERR_NO_MEMORY.
int ReduceWords(Words::Word* r, const Words::Word* a, size_t an, const Words::Word* m, size_t mn);
// rr (n words) = 2^(128 n) mod m: the square of the Montgomery radix.
int MontSquareOfR(Words::Word* rr, const Words::Word* m, size_t n);
// r (n words) = a^e mod m for odd m of n words and a below m; m0 and rr as
// from Words::MontInverse and MontSquareOfR. With montgomeryResult the
// result stays in Montgomery form (a^e x 2^(64 n) mod m).
int ExpMontWords(Words::Word* r, const Words::Word* a, const Words::Word* e, size_t en, const Words::Word* m, size_t n,
                 Words::Word m0, const Words::Word* rr, bool montgomeryResult = false);

}  // namespace CipherMill
