// The room the host gives a string element's text: the record's number of
// characters and the end byte, no more. The buffer ends where a page that
// the process may not touch begins, so a callback that writes one byte past
// it faults at that byte instead of overwriting the host's memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gauge_abi.h"

namespace panel {

// The bytes the host gives a string record: its characters (at most
// kMaxTextChars) and the end byte.
size_t text_capacity(const ELEMENT_STRING* element);

class TextBuffer {
 public:
  explicit TextBuffer(size_t capacity);
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Null if the system gave no memory.
  char* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  // Whether an address lies in the untouchable page just past the buffer.
  bool is_past_end(uintptr_t address) const;
  // Empties the text.
  void clear();
  // Puts the end byte in the last place, whatever the callback left there.
  void terminate();

 private:
  void* base_ = nullptr;
  char* data_ = nullptr;
  size_t capacity_ = 0;
  uintptr_t guard_ = 0;  // first byte of the untouchable page
};

}  // namespace panel
