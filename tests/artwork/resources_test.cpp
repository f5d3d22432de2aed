// The module's resources, read from the built DLL: exactly the catalogued
// bitmaps in their format, and the version resource.
#include <set>
#include <string>
#include <vector>

#include "bitmap_catalogue.h"
#include "module_resources.h"

namespace {

using veldan::art::kBitmaps;

// Checks the built module from outside: enumeration callbacks collect the types, ids and languages
// it holds, and resource_bytes supplies raw data for byte-level checks. The bitmaps are compared
// with the catalogue in both directions, then with hand-written ids, and each one's header, size
// and pixels are checked. The version resource is read by two routes: the Windows version API
// looks values up by name, while parse_version walks the raw block, because lookups by name cannot
// show the order of the keys.
constexpr WORD kEnglishUs = 1033;

// A type named by a string is recorded as all ones, so it makes the set differ from the expected
// one instead of being lost. Returning TRUE keeps the enumeration going; FALSE would end it after
// the first type.
BOOL CALLBACK add_type(HMODULE, LPSTR type, LONG_PTR out) {
  reinterpret_cast<std::set<std::uintptr_t>*>(out)->insert(
      IS_INTRESOURCE(type) ? reinterpret_cast<std::uintptr_t>(type) : ~std::uintptr_t(0));
  return TRUE;
}

// A resource named by a string shows as -1.
BOOL CALLBACK add_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
  reinterpret_cast<std::vector<int>*>(out)->push_back(
      IS_INTRESOURCE(name) ? int(reinterpret_cast<std::uintptr_t>(name)) : -1);
  return TRUE;
}

BOOL CALLBACK add_language(HMODULE, LPCSTR, LPCSTR, WORD lang, LONG_PTR out) {
  reinterpret_cast<std::vector<WORD>*>(out)->push_back(lang);
  return TRUE;
}

std::set<std::uintptr_t> resource_types() {
  std::set<std::uintptr_t> types;
  // The callback gets the address of the local set through its LONG_PTR argument. The enumeration
  // is synchronous, so the set outlives every call.
  EnumResourceTypesA(module_data(), add_type, reinterpret_cast<LONG_PTR>(&types));
  return types;
}

std::vector<int> resource_ids(LPCSTR type) {
  std::vector<int> ids;
  // The return value is not looked at: when the enumeration fails or finds nothing, the list stays
  // empty and the caller's comparison fails.
  EnumResourceNamesA(module_data(), type, add_name, reinterpret_cast<LONG_PTR>(&ids));
  return ids;
}

std::vector<WORD> languages(LPCSTR type, int id) {
  std::vector<WORD> langs;
  EnumResourceLanguagesA(module_data(), type, MAKEINTRESOURCEA(id), add_language,
                         reinterpret_cast<LONG_PTR>(&langs));
  return langs;
}

TEST(Resources, ModuleCarriesOnlyTheCataloguedBitmapsAndOneVersion) {
  // This must stop the test, because the enumeration functions take a null module to mean the
  // running executable and would list the wrong resources.
  ASSERT_NE(module_data(), nullptr) << module_path();
  EXPECT_EQ(resource_types(), (std::set<std::uintptr_t>{2, 16}));  // RT_BITMAP, RT_VERSION

  // Multisets ignore the order of enumeration but still count duplicates, so an id catalogued
  // twice does not match a bitmap that exists once.
  std::multiset<int> expected;
  for (const auto& e : kBitmaps) expected.insert(e.id);
  const std::vector<int> bitmaps = resource_ids(RT_BITMAP);
  EXPECT_EQ(std::multiset<int>(bitmaps.begin(), bitmaps.end()), expected);
  EXPECT_EQ(resource_ids(RT_VERSION), std::vector<int>{1});

  // Comparing with a one-element list also catches a second language under the same id.
  for (int id : bitmaps) EXPECT_EQ(languages(RT_BITMAP, id), std::vector<WORD>{kEnglishUs}) << id;
  EXPECT_EQ(languages(RT_VERSION, 1), std::vector<WORD>{kEnglishUs});
}

// Written out here rather than taken from the catalogue, so that a slip in
// the catalogue shows: every icon range and every sprite's companion.
TEST(Resources, IconRangesAndCompanionsExistAndUnusedIdsDoNot) {
  // Both ends are inclusive: {356, 358} checks three ids and {386, 386} just one.
  const std::vector<std::pair<int, int>> ranges = {
      {339, 340},   {356, 358},   {401, 403},   {8448, 8451}, {8960, 8961},
      {9987, 9989}, {9991, 9992}, {386, 386},   {387, 387},   {388, 388},
      {309, 310},   {360, 361},   {4352, 4353}, {4608, 4609}, {9472, 9473},
      {9993, 9994}, {12596, 12597}};
  for (auto [first, last] : ranges)
    for (int id = first; id <= last; ++id)
      EXPECT_FALSE(resource_bytes(RT_BITMAP, id).empty()) << "missing bitmap " << id;
  // These ids lie directly beside the ranges above, such as 359 between 358 and 360, or 9990
  // between 9989 and 9991, so a range that runs one too far shows here.
  for (int id : {308, 355, 359, 9986, 9990, 12595})
    EXPECT_TRUE(resource_bytes(RT_BITMAP, id).empty()) << "unexpected bitmap " << id;
}

TEST(Resources, EveryBitmapIsAnEightBitBottomUpDibOfItsCataloguedSize) {
  for (const auto& e : kBitmaps) {
    SCOPED_TRACE(e.id);
    const std::vector<std::uint8_t> bytes = resource_bytes(RT_BITMAP, e.id);
    // The copy below reads a whole header, so shorter data has to end the test first.
    ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ(h.biSize, 40u);  // the DIB itself, with no file header before it
    EXPECT_EQ(h.biWidth, e.width);
    EXPECT_EQ(h.biHeight, e.height);  // positive: bottom-up
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
    // In an 8-bit DIB a colour count of 0 means the full 256 entries.
    EXPECT_EQ(h.biClrUsed ? h.biClrUsed : 256u, DWORD(e.palette));
    // DIB rows are padded to a multiple of four bytes: a width of 230 gives (230 + 3) & ~3 = 232.
    const std::size_t row = (std::size_t(e.width) + 3) & ~std::size_t(3);
    // Header, four bytes for each palette entry, then the padded rows. With 256 colours, 230 by
    // 259 pixels come to 40 + 1024 + 232 * 259 = 61152 bytes.
    EXPECT_EQ(bytes.size(), 40 + 4 * std::size_t(e.palette) + row * e.height);
    // Every pixel names an entry of the palette.
    const Picture p = load_picture(e.id);
    for (std::uint8_t i : p.index) ASSERT_LT(i, e.palette);
  }
}

TEST(Resources, SharedPicturesAreByteIdentical) {
  for (const auto& s : veldan::art::kSharedPictures) {
    const auto a = resource_bytes(RT_BITMAP, s.source), b = resource_bytes(RT_BITMAP, s.copy);
    // Two missing bitmaps would both be empty and so compare equal; this keeps such a pair from
    // passing.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b) << s.source << " and " << s.copy;
  }
}

TEST(Resources, MapDrawingSurfaceIsPureBlack) {
  const Picture p = load_picture(veldan::art::kAllBlackId);
  // Without a fixed pixel count an empty picture would pass, as the loops below would have nothing
  // to test.
  ASSERT_EQ(p.width * p.height, 230 * 259);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) ASSERT_TRUE(p.at(x, y).clear()) << x << "," << y;
}

// ---------------------------------------------------------------- version

// One node of a version block: key, value bytes, children.
struct VersionNode {
  std::wstring key;
  std::vector<std::uint8_t> value;
  // Children are held by value, so a pointer to one is valid only while its parent node lives and
  // its list does not change.
  std::vector<VersionNode> children;
};

// Reads one node and recurses into its children. All offsets count from the node's own start,
// which works because each child begins on a four-byte boundary of its parent. At least six
// readable bytes are required for the three header words; the child loop checks this before it
// recurses.
VersionNode parse_version(const std::uint8_t* p, std::size_t size) {
  auto word = [&](std::size_t at) { return WORD(p[at] | (p[at + 1] << 8)); };
  auto align = [](std::size_t n) { return (n + 3) & ~std::size_t(3); };
  VersionNode node;
  // The stated length is cut to the bytes available, so a child cannot read beyond its parent.
  const std::size_t length = std::min<std::size_t>(word(0), size);
  const std::size_t value_length = word(2), type = word(4);
  std::size_t at = 6;
  while (at + 1 < length && word(at) != 0) node.key.push_back(wchar_t(word(at))), at += 2;
  // Steps over the key's terminator, then pads. For VS_VERSION_INFO, 15 characters end at 6 + 30 =
  // 36, the terminator at 38, and the value starts at 40.
  at = align(at + 2);
  // Text nodes (type 1) give their value length in 16-bit characters, binary nodes in bytes.
  const std::size_t value_bytes = type == 1 ? value_length * 2 : value_length;
  // A value that does not fit is left empty; the offset then lies past the end, so no children are
  // read either.
  if (at + value_bytes <= length) node.value.assign(p + at, p + at + value_bytes);
  at = align(at + value_bytes);
  while (at + 6 <= length) {
    const std::size_t child = word(at);
    // A zero length would never advance the offset and the loop would not end.
    if (child == 0) break;
    node.children.push_back(parse_version(p + at, length - at));
    // A child's length leaves out the padding after it, hence the rounding before the next one.
    at = align(at + child);
  }
  return node;
}

std::vector<std::uint8_t> version_info() {
  const std::string path = module_path();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  std::vector<std::uint8_t> info(size);
  // Any failure gives an empty vector, which callers must test before querying it.
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, info.data())) info.clear();
  return info;
}

TEST(Resources, VersionFixedPartAndTranslation) {
  std::vector<std::uint8_t> info = version_info();
  ASSERT_FALSE(info.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  // The query returns a pointer into info, so info has to stay alive and unchanged while fixed is
  // used.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The high word is the major number and the low word the minor, so this is 1.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 0x10004u);
  EXPECT_EQ(fixed->dwFileType, 1u);
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &len));
  ASSERT_EQ(len, 4u);
  // 0x0409 is 1033, the language of the resources, and 0x04B0 is 1200, the UTF-16 code page;
  // written together they name the string table 040904b0 queried in the next test.
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04B0);
}

TEST(Resources, VersionStringTableHoldsTheSixKeysInOrder) {
  std::vector<std::uint8_t> info = version_info();
  ASSERT_FALSE(info.empty());
  auto text = [&](const char* key) {
    char* value = nullptr;
    UINT len = 0;
    const std::string q = std::string("\\StringFileInfo\\040904b0\\") + key;
    // The marker tells a missing key from one whose value is empty; the loop below checks for
    // both.
    if (!VerQueryValueA(info.data(), q.c_str(), reinterpret_cast<void**>(&value), &len)) return std::string("<none>");
    return std::string(value);
  };
  EXPECT_EQ(text("FileDescription"), "Flight Simulator 98 Gauge");
  EXPECT_EQ(text("FileVersion"), "1.0.0");
  EXPECT_EQ(text("ProductVersion"), "1.0.0");
  for (const char* key : {"CompanyName", "LegalCopyright", "ProductName"}) {
    EXPECT_NE(text(key), "<none>") << key;
    EXPECT_FALSE(text(key).empty()) << key;
  }

  const std::vector<std::uint8_t> raw = resource_bytes(RT_VERSION, 1);
  ASSERT_FALSE(raw.empty());
  const VersionNode root = parse_version(raw.data(), raw.size());
  EXPECT_EQ(root.key, L"VS_VERSION_INFO");
  const VersionNode* strings = nullptr;
  std::vector<std::wstring> top;
  for (const VersionNode& c : root.children) {
    top.push_back(c.key);
    // Points into root.children, which is not modified after parsing.
    if (c.key == L"StringFileInfo") strings = &c;
  }
  EXPECT_EQ(top, (std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}));
  ASSERT_NE(strings, nullptr);
  ASSERT_EQ(strings->children.size(), 1u);
  EXPECT_EQ(strings->children[0].key, L"040904b0");
  std::vector<std::wstring> keys;
  for (const VersionNode& s : strings->children[0].children) keys.push_back(s.key);
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"CompanyName", L"FileDescription", L"FileVersion",
                                             L"LegalCopyright", L"ProductName", L"ProductVersion"}));
}

}  // namespace
