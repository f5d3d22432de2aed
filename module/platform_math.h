// sin and cos of the platform's mathematics library (msvcrt), called through
// the module's import address table: the import library gives them no direct
// call stubs, and the compiler must not merge a sin and a cos of the same
// angle into a sincos that msvcrt does not have.
#pragma once

extern "C" {
extern double(__cdecl* _imp__sin)(double);
extern double(__cdecl* _imp__cos)(double);
}

inline double platform_sin(double x) { return _imp__sin(x); }
inline double platform_cos(double x) { return _imp__cos(x); }
