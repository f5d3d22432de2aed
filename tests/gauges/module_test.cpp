// The module frame through the real DLL: exports, gauge table, standard
// routines, entry points and the host service table.
#include <cstring>

#include "gauge_manifest.h"
#include "probe/pe_image.h"
#include "test_support.h"

namespace {

// The contract's gauge table, restated as an independent check of the
// manifest: index, name, design width, whether the header names a gauge
// callback.
struct ContractGauge {
  const char* name;
  uint32_t design_width;
  bool has_callback;
};
// A row's position is its index, so the order matters: Fuel stands third and is checked against
// entry 2 of both the manifest and the module's table.
constexpr ContractGauge kContractGauges[] = {
    {"Attitude", 100, false}, {"Control_Surfaces", 100, false}, {"Fuel", 100, false},  {"Fuel_Selector", 50, false},
    {"Temperature", 100, false}, {"Whiskey", 100, false},       {"FlightMap", 276, true}, {"Altimetro", 302, false},
    {"VSI", 302, false},      {"turn", 302, false},              {"vor1", 302, false},    {"vor2", 302, false},
    {"Adf", 302, false},      {"RadioAP2", 368, true},
};

TEST_F(ModuleTest, GaugeTableHoldsEachGaugeOfTheManifestAtItsIndexAndEndsWithNull) {
  // Both counts are settled before the loop, which uses one index for this table, the manifest and
  // the linkage entries. With unequal lengths it would read past the end of the shorter one.
  ASSERT_EQ(std::size(kContractGauges), veldan::kGaugeCount);
  ASSERT_EQ(GAUGE_COUNT, veldan::kGaugeCount);
  // The host reads this module's table as any module's, to its null end.
  EXPECT_EQ(host.module().table_length(), GAUGE_COUNT);
  // The host hands out only the head of the record; the cast to the full type reaches the gauge
  // entries.
  const LINKAGE* linkage = reinterpret_cast<const LINKAGE*>(host.module().linkage());
  for (size_t i = 0; i < veldan::kGaugeCount; ++i) {
    const veldan::ManifestGauge& want = veldan::kGaugeManifest[i];
    EXPECT_EQ(want.index, i);
    EXPECT_STREQ(want.name, kContractGauges[i].name) << "index " << i;
    EXPECT_EQ(want.design_width, kContractGauges[i].design_width) << want.name;
    EXPECT_EQ(want.has_callback, kContractGauges[i].has_callback) << want.name;
    const GAUGEHDR* g = linkage->gauges.entry[i];
    // A null entry ends the test here, because the lines below read through the pointer.
    ASSERT_NE(g, nullptr) << "index " << i;
    EXPECT_STREQ(g->name, want.name) << "index " << i;
    EXPECT_EQ(g->design_width, want.design_width) << g->name;
    // Only the presence of a callback is compared, not its address.
    EXPECT_EQ(g->callback != nullptr, want.has_callback) << g->name;
    EXPECT_EQ(g->version, 800u) << g->name;
  }
  EXPECT_EQ(linkage->gauges.entry[GAUGE_COUNT], nullptr);
}

TEST_F(ModuleTest, LinkageFields) {
  const LINKAGE_HEAD* l = host.module().linkage();
  EXPECT_EQ(l->module_id, 0x13u);
  EXPECT_EQ(l->flags, 0u);
  EXPECT_EQ(l->priority, 0u);
  EXPECT_EQ(l->version, 0x900u);
  ASSERT_NE(l->module_init, nullptr);
  ASSERT_NE(l->module_deinit, nullptr);
  // Both routines are called straight through the record, and the empty logs below show that
  // neither reaches for a host service.
  l->module_init();
  l->module_deinit();
  EXPECT_TRUE(host.log().service_calls().empty());
  EXPECT_TRUE(host.log().violations().empty());
}

TEST_F(ModuleTest, ImportTableOnlyWordTwoChangesWhenTheHostLoadsIt) {
  const std::array<uint32_t, 4> in_file = {0xF, 0, 0, 0};
  EXPECT_EQ(host.module().import_table_at_load(), in_file);
  uint32_t now[4];
  // Copying the record into four plain words lets each be compared without regard to its declared
  // fields.
  std::memcpy(now, host.module().import_table(), sizeof now);
  EXPECT_EQ(now[0], 0xFu);
  // The test's name counts words from one, so its word two is now[1]. Storing the address in a
  // uint32_t needs a 32-bit build.
  EXPECT_EQ(now[1], reinterpret_cast<uint32_t>(panel::LoadedModule::service_table()));
  EXPECT_EQ(now[2], 0u);
  EXPECT_EQ(now[3], 0u);
}

TEST_F(ModuleTest, ExportsExactlyTheTwoDataRecords) {
  panel::PeImage image(host.module().handle());
  const panel::ExportDirectory dir = image.exports();
  EXPECT_EQ(dir.dll_name, "VELDAN_GAUGE.dll");
  ASSERT_EQ(dir.entries.size(), 2u);
  for (const panel::ExportEntry& e : dir.entries) {
    EXPECT_FALSE(e.executable) << e.name;
    // Ordinals are tied to names, so the order of the entries does not matter. An unexpected name
    // is compared with 0.
    EXPECT_EQ(e.ordinal, e.name == "ImportTable" ? 1u : e.name == "Linkage" ? 2u : 0u) << e.name;
  }
  for (const std::string& dll : image.imported_dlls()) {
    // This is a list of what is allowed, not of what is required: a listed DLL may be absent. Case
    // is ignored in the comparison.
    EXPECT_TRUE(_stricmp(dll.c_str(), "kernel32.dll") == 0 || _stricmp(dll.c_str(), "user32.dll") == 0 ||
                _stricmp(dll.c_str(), "gdi32.dll") == 0 || _stricmp(dll.c_str(), "msvcrt.dll") == 0)
        << dll;
  }
}

// Every standard routine of every gauge acts on the top element of gauge 0
// and passes v on unchanged, all 32 bits of it.
TEST_F(ModuleTest, StandardRoutinesForwardTheFirstGaugesTopElement) {
  ELEMENT_HEADER* attitude_case = host.module().gauge(0)->element_list[0];
  // The values sit at the edges of the signed and unsigned ranges, plus one mixed pattern. A
  // routine that kept only 16 bits would turn 0xA5C3F00F into 0xF00F and fail.
  const uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xA5C3F00F};
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    GAUGEHDR* g = host.module().gauge(i);
    if (!g) continue;
    SCOPED_TRACE(g->name);
    // The lambdas capture nothing, so they convert to plain function pointers; the gauge and the
    // value must come in as arguments.
    struct Case { void (*call)(GAUGEHDR*, uint32_t); uint32_t slot; bool passes_value; };
    const Case cases[] = {
        {[](GAUGEHDR* h, uint32_t) { h->query(); }, SLOT_ELEMENT_LIST_QUERY, false},
        {[](GAUGEHDR* h, uint32_t v) { h->install(v); }, SLOT_ELEMENT_LIST_INSTALL, true},
        {[](GAUGEHDR* h, uint32_t) { h->initialize(); }, SLOT_ELEMENT_LIST_INITIALIZE, false},
        {[](GAUGEHDR* h, uint32_t) { h->update(); }, SLOT_ELEMENT_LIST_UPDATE, false},
        {[](GAUGEHDR* h, uint32_t v) { h->generate(v); }, SLOT_ELEMENT_LIST_GENERATE, true},
        {[](GAUGEHDR* h, uint32_t) { h->draw(); }, SLOT_ELEMENT_LIST_PLOT, false},
        {[](GAUGEHDR* h, uint32_t) { h->kill(); }, SLOT_ELEMENT_LIST_KILL, false},
    };
    for (const Case& c : cases) {
      for (uint32_t v : values) {
        // Clearing before each call makes the count of one, and entry 0, belong to this call
        // alone.
        host.log().clear();
        c.call(g, v);
        ASSERT_EQ(host.log().service_calls().size(), 1u) << "slot " << c.slot;
        EXPECT_EQ(host.log().service_calls()[0].slot, c.slot);
        EXPECT_EQ(host.log().service_calls()[0].element, attitude_case);
        // For routines that take no value, the logged value is left unchecked.
        if (c.passes_value) {
          EXPECT_EQ(host.log().service_calls()[0].value, v) << "slot " << c.slot;
        }
      }
    }
  }
  EXPECT_TRUE(host.log().violations().empty());
}

TEST_F(ModuleTest, EntryPointReturnsTrueForEveryReason) {
  using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
  auto entry = reinterpret_cast<Entry>(panel::PeImage(host.module().handle()).entry_point());
  ASSERT_NE(entry, nullptr);
  for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
    // The result must be exactly 1, so another nonzero value would fail too.
    EXPECT_EQ(entry(reinterpret_cast<HINSTANCE>(host.module().handle()), reason, nullptr), 1) << "reason " << reason;
  }
}

// A slot outside the module's contract is recorded with its number, and the
// call returns normally whatever arguments came with it.
TEST_F(ModuleTest, ForbiddenSlotIsRecordedNotFatal) {
  // The table is taken from the module's own import record, the pointer the host filled in at
  // load.
  PANEL_SERVICES* table = host.module().import_table()->services;
  using AnyArgs = void(HOST_CALL*)(int, int, int);
  reinterpret_cast<AnyArgs>(table->slot[30])(1, 2, 3);
  reinterpret_cast<HOST_ENTRY>(table->slot[0])();
  // Violations are kept in call order, so 30 comes before 0.
  EXPECT_EQ(host.log().violations(), (std::vector<uint32_t>{30, 0}));
}

// Installing every gauge and running frames calls no slot outside the contract.
TEST_F(ModuleTest, RunningEveryGaugeStaysWithinTheServiceContract) {
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    if (host.module().gauge(i)) {
      ASSERT_TRUE(host.gauges().install(host.module().gauge(i)));
    }
  }
  for (int f = 0; f < 3; ++f) host.clock().tick();
  while (!host.gauges().installed().empty()) host.gauges().remove(host.gauges().installed().back());
  // The check comes after the removals, so services called while gauges are taken down count as
  // well as those called during install and the three frames.
  EXPECT_TRUE(host.log().violations().empty());
}

}  // namespace
