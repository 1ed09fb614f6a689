// The 80-bit extended value: sign, 15-bit biased exponent, 64-bit significand
// with an explicit integer bit. Every operation rounds its exact result to a
// 64-bit significand, to nearest with ties to even; store() rounds once more,
// to a binary64 value. All arithmetic that fixes printed digits goes through
// this one type.
//
// The interface, common to both implementations of the type (the concept ExtendedValue
// of extended_value.h):
//   Extended()                       +0
//   Extended::from_double(double)    exact widening
//   Extended::from_int32(int32_t)    exact
//   Extended::from_parts(neg, biased_exponent, significand)   raw bits
//   sign_bit(), biased_exponent(), significand()               raw bits
//   store()          rounded to binary64: nearest even, gradual underflow,
//                    a finite value beyond the binary64 range gives infinity
//   is_zero(), is_inf(), is_nan()
//   binary_exponent()  b with 2^b <= |v| < 2^(b+1); v finite and non-zero
//   round_to_uint64()  nearest integer, ties to even; 0 <= v < 2^64
//   + - * / (binary), unary -, abs(), == < > <= >=
//   ln2_times_log2(v)  ln 2 (rounded to 64 bits) times log2 v, within one
//                      unit in the last place; v finite and positive
//
// The form is chosen at build time: the x87 hardware where long double is
// that format; the software form (extended/extended_soft.h, SoftExtended)
// where it is not, and on x86 with the CMake option LNSERIES_SOFT_EXTENDED.
// Both give the same bits for every operation; the logarithm of each is
// within one unit, and the two differ there by one unit for about one value
// in fifty.
#pragma once

#if defined(LNSERIES_SOFT_EXTENDED)
#include "extended/extended_soft.h"
#else
#include "extended/extended_x87.h"
#endif

#include "extended/extended_value.h"

static_assert(lnseries::ExtendedValue<lnseries::Extended>);
