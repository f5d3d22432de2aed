/*
 * Walks the headers of a 32-bit PE module already mapped in this process, adding each RVA directly
 * to the base address because the loader has laid the sections out. The address tests build on one
 * another: the bounds check guards the section lookup, which in turn answers the code and
 * writable-data questions. Export and import listings are copied into strings, while the import
 * walk hands out live table slots that write_import_slot can then patch.
 */
#include "probe/pe_image.h"

#include <cstring>

namespace panel {

// A null module leaves size_ at 0, so every contains() test fails. The header readers such as
// exports() and entry_point() make no such test and need a real module.
PeImage::PeImage(HMODULE module) : base_(reinterpret_cast<uintptr_t>(module)), size_(0) {
  if (module) size_ = nt()->OptionalHeader.SizeOfImage;
}

const IMAGE_NT_HEADERS32* PeImage::nt() const {
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
  return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base_ + dos->e_lfanew);
}

bool PeImage::contains(const void* p, size_t n) const {
  const auto a = reinterpret_cast<uintptr_t>(p);
  // Subtracting on both sides avoids the overflow that a + n could cause. With size_ 0x5000 and n
  // 16, the last offset accepted is 0x4FF0.
  return size_ != 0 && a >= base_ && n <= size_ && a - base_ <= size_ - n;
}

// Returns null for addresses inside the image that no section covers, such as the headers.
const IMAGE_SECTION_HEADER* PeImage::section_of(uintptr_t address) const {
  if (!contains(reinterpret_cast<const void*>(address))) return nullptr;
  const uint32_t rva = static_cast<uint32_t>(address - base_);
  const IMAGE_NT_HEADERS32* headers = nt();
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
  for (unsigned i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
    // A VirtualSize of zero falls back to the raw size, the same rule as PeSection::extent().
    const uint32_t extent = section->Misc.VirtualSize ? section->Misc.VirtualSize : section->SizeOfRawData;
    if (rva >= section->VirtualAddress && rva - section->VirtualAddress < extent) return section;
  }
  return nullptr;
}

bool PeImage::in_code(const void* p) const {
  const IMAGE_SECTION_HEADER* s = section_of(reinterpret_cast<uintptr_t>(p));
  return s && (s->Characteristics & IMAGE_SCN_MEM_EXECUTE);
}

bool PeImage::in_writable_data(const void* p, size_t n) const {
  const auto a = reinterpret_cast<uintptr_t>(p);
  const IMAGE_SECTION_HEADER* s = section_of(a);
  // The first and last bytes must fall in the same section, so a range running from writable data
  // into its neighbour is refused.
  return s && contains(p, n) && (s->Characteristics & IMAGE_SCN_MEM_WRITE) && section_of(a + n - 1) == s;
}

// Each byte is bounds-checked before it is read, so an unterminated text stops at the image's end.
// The loop runs to max_len inclusive, leaving room for the terminator after max_len characters.
bool PeImage::holds_string(const char* p, size_t max_len) const {
  for (size_t i = 0; i <= max_len; ++i) {
    if (!contains(p + i)) return false;
    if (p[i] == '\0') return true;
  }
  return false;
}

ExportDirectory PeImage::exports() const {
  ExportDirectory out;
  const IMAGE_DATA_DIRECTORY& dir = nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0 || dir.Size == 0) return out;
  auto ed = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base_ + dir.VirtualAddress);
  out.present = true;
  out.dll_name = reinterpret_cast<const char*>(base_ + ed->Name);
  auto functions = reinterpret_cast<const uint32_t*>(base_ + ed->AddressOfFunctions);
  auto names = reinterpret_cast<const uint32_t*>(base_ + ed->AddressOfNames);
  auto name_ordinals = reinterpret_cast<const uint16_t*>(base_ + ed->AddressOfNameOrdinals);
  for (uint32_t i = 0; i < ed->NumberOfFunctions; ++i) {
    // A zero entry is a gap in the ordinal range, not an export.
    if (functions[i] == 0) continue;
    ExportEntry e{"", ed->Base + i, functions[i], in_code(reinterpret_cast<const void*>(base_ + functions[i]))};
    for (uint32_t n = 0; n < ed->NumberOfNames; ++n) {
      // The name ordinal table holds indexes into functions, without Base added. With Base 1,
      // index 2 is matched by a stored 2 but reported as ordinal 3. If several names share an
      // index, the last one is kept.
      if (name_ordinals[n] == i) e.name = reinterpret_cast<const char*>(base_ + names[n]);
    }
    out.entries.push_back(e);
  }
  return out;
}

std::vector<std::string> PeImage::imported_dlls() const {
  std::vector<std::string> out;
  const IMAGE_DATA_DIRECTORY& dir = nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return out;
  // The descriptor array carries no count; an entry with a zero Name ends it.
  for (auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base_ + dir.VirtualAddress); d->Name; ++d) {
    out.emplace_back(reinterpret_cast<const char*>(base_ + d->Name));
  }
  return out;
}

void* PeImage::entry_point() const {
  const uint32_t rva = nt()->OptionalHeader.AddressOfEntryPoint;
  return rva ? reinterpret_cast<void*>(base_ + rva) : nullptr;
}

void for_each_import(HMODULE module, void (*visit)(const char*, const char*, uintptr_t*, void*), void* context) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  if (!base) return;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    // Names are read from OriginalFirstThunk because the loader has overwritten the FirstThunk
    // entries with resolved addresses. A descriptor without that table is skipped.
    if (!d->OriginalFirstThunk) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
    auto* iat = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
    // Both tables run in parallel, so stepping them together keeps each name beside its own slot.
    for (; names->u1.AddressOfData; ++names, ++iat) {
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      visit(reinterpret_cast<const char*>(base + d->Name), reinterpret_cast<const char*>(by_name->Name),
            reinterpret_cast<uintptr_t*>(&iat->u1.Function), context);
    }
  }
}

void write_import_slot(uintptr_t* slot, uintptr_t value) {
  DWORD old = 0;
  // If the page cannot be made writable, the slot keeps its old value and the caller is not told.
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return;
  *slot = value;
  // VirtualProtect fails without a place to store the previous protection, so old is passed again
  // here.
  VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace panel
