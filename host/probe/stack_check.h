// Calls of module functions that keep the host's stack whatever calling
// convention the function really has. The host calls them as stdcall (the
// function takes its arguments off the stack); called through a thunk that
// remembers the stack pointer, a function that leaves them there (cdecl) or
// takes more is found out by how many bytes, and the stack pointer is put
// back before anything of the host's runs on a wrong one.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "gauge_abi.h"

namespace panel {

// The thunk: pushes count words (words[0] last, so first on the stack),
// calls fn and puts the stack pointer back; *left is how many bytes the
// call left on the stack (0 for a stdcall function given its arguments).
// The same code returns an integer or pointer result (EAX) and a floating
// result (the x87 stack's top), which it does not touch.
extern "C" uint32_t panel_stack_checked_call(const void* fn, const uint32_t* words, uint32_t count, int32_t* left)
    __asm__("panel_stack_checked_call");
extern "C" double panel_stack_checked_call_x87(const void* fn, const uint32_t* words, uint32_t count, int32_t* left)
    __asm__("panel_stack_checked_call");

// The first stack error of a checked call since the last take (0 for
// none), and clears it. LoadedModule::after_call takes it after each call;
// the thunk's callers note each call's (calls into the module are made from
// one thread).
inline int32_t g_stack_error = 0;
inline int32_t take_stack_error() {
  const int32_t left = g_stack_error;
  g_stack_error = 0;
  return left;
}
inline void note_stack_error(int32_t left) {
  if (left && !g_stack_error) g_stack_error = left;
}
// "popped 8 bytes too few: not stdcall" (positive left), "popped 4 bytes too many".
std::string describe_stack_error(int32_t left);

// The module's routine a checked call is in (null between calls), for a
// watchdog that finds it hung; and the routines not to call again (those
// that did not return in an earlier process of the same run, by address): a
// checked call of one returns at once with a zero result, counted, the last
// one kept.
inline std::atomic<const void*> g_routine_under_way{nullptr};
inline std::vector<const void*> g_refused_routines;
inline size_t g_refused_calls = 0;
inline const void* g_last_refused = nullptr;
inline bool refused_routine(const void* target) {
  if (std::find(g_refused_routines.begin(), g_refused_routines.end(), target) == g_refused_routines.end()) return false;
  ++g_refused_calls;
  g_last_refused = target;
  return true;
}

template <typename A>
uint32_t stack_word(A a) {
  static_assert(sizeof(A) == 4, "every argument of a module function is one 32-bit word");
  uint32_t w;
  std::memcpy(&w, &a, 4);
  return w;
}

// fn(args...), through the thunk.
template <typename R, typename... A>
R stdcall_checked(R(GAUGE_CALL* fn)(A...), std::type_identity_t<A>... args) {
  const uint32_t words[] = {stack_word<A>(args)..., 0};
  int32_t left = 0;
  const void* target = reinterpret_cast<const void*>(fn);
  if (!g_refused_routines.empty() && refused_routine(target)) [[unlikely]] {
    return R();
  }
  g_routine_under_way.store(target, std::memory_order_relaxed);
  if constexpr (std::is_void_v<R>) {
    panel_stack_checked_call(target, words, sizeof...(A), &left);
    g_routine_under_way.store(nullptr, std::memory_order_relaxed);
    note_stack_error(left);
  } else if constexpr (std::is_floating_point_v<R>) {
    const R r = static_cast<R>(panel_stack_checked_call_x87(target, words, sizeof...(A), &left));
    g_routine_under_way.store(nullptr, std::memory_order_relaxed);
    note_stack_error(left);
    return r;
  } else {
    static_assert(sizeof(R) == 4);
    const uint32_t raw = panel_stack_checked_call(target, words, sizeof...(A), &left);
    g_routine_under_way.store(nullptr, std::memory_order_relaxed);
    note_stack_error(left);
    R r;
    std::memcpy(&r, &raw, 4);
    return r;
  }
}

}  // namespace panel
