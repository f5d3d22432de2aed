#include "core/text_buffer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/limits.h"

namespace panel {

namespace {
constexpr size_t kPage = 4096;
}

size_t text_capacity(const ELEMENT_STRING* element) {
  return std::min<size_t>(element->char_count, kMaxTextChars) + 1;
}

TextBuffer::TextBuffer(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {
  const size_t usable = (capacity_ + kPage - 1) / kPage * kPage;
  base_ = VirtualAlloc(nullptr, usable + kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!base_) return;
  DWORD old = 0;
  char* guard = static_cast<char*>(base_) + usable;
  if (!VirtualProtect(guard, kPage, PAGE_NOACCESS, &old)) {
    VirtualFree(base_, 0, MEM_RELEASE);
    base_ = nullptr;
    return;
  }
  guard_ = reinterpret_cast<uintptr_t>(guard);
  data_ = guard - capacity_;
  clear();
}

TextBuffer::~TextBuffer() {
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}

bool TextBuffer::is_past_end(uintptr_t address) const {
  return data_ && address >= guard_ && address < guard_ + kPage;
}

void TextBuffer::clear() {
  if (data_) std::memset(data_, 0, capacity_);
}

void TextBuffer::terminate() {
  if (data_) data_[capacity_ - 1] = '\0';
}

}  // namespace panel
