// The room the host gives a string element's text: the record's number of
// characters and the end byte. Canary bytes stand on either side of it,
// checked after each call of the callback, so that a callback that writes
// past its end (or before its start) is caught with the length it wrote;
// past the canaries lies a page that the process may not touch, so that a
// callback that writes on and on faults there instead of overwriting the
// host's memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string>

#include "gauge_abi.h"
#include "probe/guard.h"

namespace panel {

// The bytes the host gives a string record: its characters (at most
// kMaxTextChars) and the end byte.
size_t text_capacity(const ELEMENT_STRING* element);

class TextBuffer {
 public:
  // Canary bytes before the text and after it.
  static constexpr size_t kFrontCanary = 64;
  static constexpr size_t kBackCanary = 8192;

  explicit TextBuffer(size_t capacity);
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Null if the system gave no memory.
  char* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  // Whether an address lies past the end of the text: in its canaries or
  // the untouchable page after them.
  bool is_past_end(uintptr_t address) const;
  // Whether an address lies in the untouchable page past the canaries.
  bool is_guard_page(uintptr_t address) const;
  // Empties the text and sets the canaries.
  void clear();
  // Sets the canaries again, before a call of the callback.
  void arm();
  // After a call: how many bytes from the start of the text on the callback
  // wrote where the canaries after it lay changed (0 when it kept within),
  // and how many bytes before the text it changed.
  size_t written_length() const;
  size_t written_before() const;
  // Puts the end byte in the last place, whatever the callback left there.
  void terminate();

 private:
  void* base_ = nullptr;
  char* data_ = nullptr;
  size_t capacity_ = 0;
  uintptr_t guard_ = 0;  // first byte of the untouchable page
};

// What a string callback did to its buffer in one call: kept within it
// (None, the words empty), wrote past its end (as far as the canaries show,
// or to where the untouchable page stopped it), wrote before its start, or
// faulted otherwise; the words say it as a report of the element goes on
// ("its callback wrote past the 6 bytes of its text buffer ..."). Called
// after the call and before terminate().
struct TextCall {
  enum class Fault { None, PastEnd, BeforeStart, Crashed };
  Fault fault = Fault::None;
  std::string words;
};
TextCall check_text_call(const TextBuffer& buffer, const GuardResult& run);

}  // namespace panel
