// The contract header and its C++ conveniences compiled as C++11 (strict,
// every warning an error): a gauge declared without designated initializers.
#include "gauge_abi.h"
#include "gauge_abi_cpp.h"

namespace {

double GAUGE_CALL needle_value(ELEMENT_NEEDLE* needle) { return needle->source.value.d; }
void GAUGE_CALL routine() {}
void GAUGE_CALL routine_value(uint32_t) {}

}  // namespace

// Declared ahead of its definition because the needle's header stores the gauge's address while
// the gauge reaches the needle through top_element.
extern GAUGEHDR cpp11_gauge;

// Values are positional, so they must follow the member order of the header, source and needle
// structs; the table is null with a count of 0.
static ELEMENT_NEEDLE needle = {
    {ELEMENT_TYPE_NEEDLE, 2, 50, 50, nullptr, 0, 4, 4, &cpp11_gauge, nullptr, nullptr, nullptr, IMAGE_KEYED, 0, 0},
    {74, nullptr, 0, 0, {0.0}, {0.0}},
    nullptr, 0, 0, needle_value, 0.0, 0.0};

static ELEMENT_HEADER* const top_element[] = {element_header(&needle)};

// No length accompanies this list in the gauge record, so the MOUSE_RECT_END entry must stay last.
static const MOUSERECT mouse_list[] = {
    {MOUSE_RECT_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, {nullptr}, nullptr},
    {MOUSE_RECT_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, 0, 0, {nullptr}, nullptr},
    {MOUSE_RECT_END, 0, 0, 0, 0, 0, 0, 0, 0, {nullptr}, nullptr},
};

GAUGEHDR cpp11_gauge = {GAUGE_HEADER_VERSION, "Cpp11Gauge", top_element, routine, routine_value, routine,
                        routine, routine_value, routine, routine, 0, 100, 0, 0.0f, 0.0f, {0, 0, 0, 0, 0},
                        mouse_list, nullptr, 0, 0, 0};

IMPORT_TABLE cpp11_imports = {HOST_SERVICE_TABLE_ID, nullptr, 0, nullptr};

// A namespace-scope const has internal linkage in C++; this prior extern declaration gives the
// definition external linkage.
extern const GaugeLinkage<1> cpp11_linkage;
const GaugeLinkage<1> cpp11_linkage = {1, nullptr, nullptr, 0, 0, LINKAGE_VERSION, {&cpp11_gauge, nullptr}};

static_assert(sizeof(cpp11_linkage) == sizeof(LINKAGE_HEAD) + 2 * sizeof(GAUGEHDR*), "one gauge and the end");

// The import table starts with null pointers, so it must be filled in before this call.
void cpp11_lookup(MODULE_VAR* variable) { host_service<LOOKUP_VAR>(cpp11_imports, SLOT_LOOKUP_VAR)(variable); }
