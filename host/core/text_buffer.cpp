/*
 * Lays out a string callback's buffer so that stray writes show, and puts what happened into
 * words. One allocation holds the front canaries, the text, the back canaries and a no-access
 * page. arm() sets the canaries before a call; afterwards check_text_call() weighs them together
 * with the guarded run's result, so neither clear() nor arm() may come in between.
 */
#include "core/text_buffer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/limits.h"
#include "core/loaded_module.h"

namespace panel {

namespace {
constexpr size_t kPage = 4096;
constexpr unsigned char kCanary = 0xA5;
}  // namespace

size_t text_capacity(const ELEMENT_STRING* element) {
  return std::min<size_t>(element->char_count, kMaxTextChars) + 1;
}

TextBuffer::TextBuffer(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {
  // Rounded up to whole pages, since protection works by page. A capacity of 6 needs 64 + 6 + 8192
  // = 8262 bytes, so usable is 12288 and the text starts at offset 4090.
  const size_t usable = (kFrontCanary + capacity_ + kBackCanary + kPage - 1) / kPage * kPage;
  base_ = VirtualAlloc(nullptr, usable + kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  // data_ stays null here, which the other methods test before touching memory.
  if (!base_) return;
  DWORD old = 0;
  char* guard = static_cast<char*>(base_) + usable;
  if (!VirtualProtect(guard, kPage, PAGE_NOACCESS, &old)) {
    VirtualFree(base_, 0, MEM_RELEASE);
    base_ = nullptr;
    return;
  }
  guard_ = reinterpret_cast<uintptr_t>(guard);
  // The canaries after the text reach up to the untouchable page.
  data_ = guard - kBackCanary - capacity_;
  clear();
}

TextBuffer::~TextBuffer() {
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}

bool TextBuffer::is_past_end(uintptr_t address) const {
  const uintptr_t end = reinterpret_cast<uintptr_t>(data_) + capacity_;
  return data_ && address >= end && address < guard_ + kPage;
}

bool TextBuffer::is_guard_page(uintptr_t address) const {
  return data_ && address >= guard_ && address < guard_ + kPage;
}

void TextBuffer::clear() {
  if (!data_) return;
  std::memset(data_, 0, capacity_);
  arm();
}

void TextBuffer::arm() {
  if (!data_) return;
  std::memset(data_ - kFrontCanary, kCanary, kFrontCanary);
  std::memset(data_ + capacity_, kCanary, kBackCanary);
}

size_t TextBuffer::written_length() const {
  if (!data_) return 0;
  const auto* after = reinterpret_cast<const unsigned char*>(data_ + capacity_);
  // Searched from the far end, so a write that skipped some canaries still counts to its furthest
  // changed byte: with capacity 6, a change at after[2] gives 9. A byte written with the canary's
  // own value goes unnoticed.
  for (size_t i = kBackCanary; i-- > 0;) {
    if (after[i] != kCanary) return capacity_ + i + 1;
  }
  return 0;
}

size_t TextBuffer::written_before() const {
  if (!data_) return 0;
  const auto* before = reinterpret_cast<const unsigned char*>(data_ - kFrontCanary);
  for (size_t i = 0; i < kFrontCanary; ++i) {
    // The first change found is the one furthest from the text: index 60 gives 4.
    if (before[i] != kCanary) return kFrontCanary - i;
  }
  return 0;
}

void TextBuffer::terminate() {
  // The constructor keeps capacity_ at least 1, so this index is valid.
  if (data_) data_[capacity_ - 1] = '\0';
}

TextCall check_text_call(const TextBuffer& buffer, const GuardResult& run) {
  const size_t length = buffer.written_length();
  const size_t before = buffer.written_before();
  if (run.ok && !length && !before) return {};
  char text[400];
  const unsigned capacity = static_cast<unsigned>(buffer.capacity());
  const uintptr_t start = reinterpret_cast<uintptr_t>(buffer.data());
  TextCall::Fault fault = TextCall::Fault::PastEnd;
  // Only a write from the text's end up to 16 MiB past its start counts as an overrun; other
  // faults are described as crashes, whatever the canaries show.
  if (!run.ok && run.write && run.data_address >= start + buffer.capacity() && run.data_address - start < (16u << 20)) {
    // Stopped where it met memory no one may write: at the page past the
    // canaries, or (a write from the far end first) further still.
    std::snprintf(text, sizeof text,
                  "its callback wrote past the %u bytes of its text buffer (%u characters and the end byte), as far as "
                  "byte %u, until it was stopped",
                  capacity, capacity - 1, static_cast<unsigned>(run.data_address - start));
  } else if (!run.ok) {
    fault = TextCall::Fault::Crashed;
    std::snprintf(text, sizeof text, "its callback %s", LoadedModule::describe_fault(run).c_str());
  } else if (length) {
    // Comes before the front check, so a callback that wrote on both sides is reported as past the
    // end.
    std::snprintf(text, sizeof text,
                  "its callback wrote past the %u bytes of its text buffer (%u characters and the end byte): %u bytes",
                  capacity, capacity - 1, static_cast<unsigned>(length));
  } else {
    fault = TextCall::Fault::BeforeStart;
    std::snprintf(text, sizeof text, "its callback wrote into the %u bytes before its text buffer",
                  static_cast<unsigned>(before));
  }
  return {fault, text};
}

}  // namespace panel
