#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scout/crypto/engine/BigNumWords.h"

// Helpers shared by the engine's number code.
namespace CipherMill {

// Zeroed words from the C library's allocator, freed on every path; w is
// null when memory ran out.
struct Scratch {
    Words::Word* w;
    explicit Scratch(size_t n) : w(static_cast<Words::Word*>(std::calloc(n ? n : 1, sizeof(Words::Word)))) {}
    ~Scratch() { std::free(w); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    explicit operator bool() const { return w != nullptr; }
};

// Knuth's long division of a (an words) by b (bn words, top word non-zero,
// an >= bn): q gets an - bn + 1 words, r gets bn words; either may be null.
// work has room for an + 1 + bn words.
void DivWords(Words::Word* q, Words::Word* r, const Words::Word* a, size_t an, const Words::Word* b, size_t bn,
              Words::Word* work);
// r (mn words) = a mod m; m's top word non-zero. 0 or PLUM_ERR_NO_MEMORY.
int ReduceWords(Words::Word* r, const Words::Word* a, size_t an, const Words::Word* m, size_t mn);
// rr (n words) = 2^(64 n) mod m.
int MontSquareOfR(Words::Word* rr, const Words::Word* m, size_t n);
// r (n words) = a^e mod m for odd m of n words and a below m; m0 and rr as
// from Words::MontInverse and MontSquareOfR.
int ExpMontWords(Words::Word* r, const Words::Word* a, const Words::Word* e, size_t en, const Words::Word* m,
                 size_t n, Words::Word m0, const Words::Word* rr);

}  // namespace CipherMill
