// What the fuzz hands a module: numbers drawn from a seeded generator of a
// fixed, written-out kind (splitmix64), the same on every machine. Every
// draw is keyed by the seed, the case's index and what it is for (a token,
// the callback picked), never by what was drawn before: case K of seed S is
// the same whichever process draws it and whatever ran before it.
#pragma once

#include <cstdint>
#include <string>

#include "gauge_abi.h"
#include "sim/tokens.h"

namespace panel {

class CaseRandom {
 public:
  // The stream of numbers for one purpose of one case.
  CaseRandom(uint64_t seed, uint64_t case_index, uint64_t purpose = 0);
  uint64_t next();
  // A number in [0, n), n > 0.
  uint64_t below(uint64_t n) { return next() % n; }

 private:
  uint64_t state_;
};

// Which of a run's callbacks case case_index calls (of count, count > 0).
size_t case_target(uint64_t seed, uint64_t case_index, size_t count);

// The value a token holds in one case, stored as the host stores it: a
// double of one of the families (not a number with payloads, quiet and
// signalling, infinities, zeros, subnormals, the edges of every integer
// width, huge values, ordinary values, random bits); an integer token an
// integer of those edges or random, its upper bytes random.
VAR_VALUE token_value(uint64_t seed, uint64_t case_index, uint32_t token, sim::Storage storage);
// The bits of a double of those families (as bits: a signalling not a
// number returned as a double would come back quiet through the x87 stack).
uint64_t draw_double_bits(CaseRandom& random);
// A 32-bit word: an edge of an integer width, a small number or random bits.
uint32_t draw_word(CaseRandom& random);
// Mouse flags: none, the left button's click with or without its repeat,
// single bits, random bits, all of them.
uint32_t draw_mouse_flags(CaseRandom& random);
// A point for a rectangle of width x height: inside it, on its edges, just
// outside, far outside, at the ends of a 32-bit integer.
int32_t draw_coordinate(CaseRandom& random, int extent);

// A value in words, with its bits: "not a number (quiet, payload 0x1234)
// [0x7FF8000000001234]", "-infinity [0xFFF0000000000000]", "int32 -128
// (upper bytes 0x5A5A5A5A)".
std::string value_words(VAR_VALUE value, sim::Storage storage);
std::string double_words(double value);

}  // namespace panel
