// The checks of the module as a whole.
#include <algorithm>
#include <cstring>
#include <set>

#include "probe/page_heap.h"
#include "probe/stack_check.h"
#include "validate/checks.h"
#include "gauge_manifest.h"  // MODULE_ID, which this project's design holds to
#include "validate/expectations.h"

namespace panel::verify {

// Judges a gauge module as a whole, first by its file (exports, imports, import record), then by
// its loaded image (linkage record, gauge table, names, manifest), and last by running its code. A
// check typically gathers what it finds in a Problems object, whose verdict makes the Outcome from
// those findings or from the success text handed to it. Demands of this project's own design are
// added where module_design() is true; other modules are held to the general rules. The checks
// that run code share the host's log and the page heap, which still hold traces of earlier checks,
// so they clear them, mark them or count them in.
Outcome exports(CheckContext& c, size_t) {
  Problems p;
  const PeFile& file = c.file();
  // Without a directory the lookups below could only report both names missing as well, so the
  // check ends with this one finding.
  if (!file.has_export_directory) {
    p.add("no export directory");
    return p.verdict("");
  }
  // The count binds this project's design alone. A foreign module with three exports passes here,
  // as long as the two named ones are found below.
  if (file.exports.size() != 2 && c.settings().module_design()) {
    p.add("found " + counted(file.exports.size(), "export", "exports") + ": exactly 2, ImportTable and Linkage" +
          c.settings().design_rule());
  }
  struct Want { const char* name; uint32_t ordinal; };
  for (const Want& want : {Want{"ImportTable", 1}, Want{"Linkage", 2}}) {
    const PeExport* e = file.find_export(want.name);
    if (!e) {
      p.add(format("found no export %s: a module exports ImportTable and Linkage by name", want.name));
      continue;
    }
    // The ordinal is compared for this project's design only, while the name and the data test
    // below hold for every module.
    if (e->ordinal != want.ordinal && c.settings().module_design()) {
      p.add(format("%s: found ordinal %u: ordinal %u", want.name, e->ordinal, want.ordinal) + c.settings().design_rule());
    }
    // The other checks read both exports as records, IMPORT_TABLE and LINKAGE_HEAD, so an export
    // lying in code can't be what the host expects.
    if (e->executable) p.add(format("%s: found it in code: both exports are data records", want.name));
  }
  return p.verdict(c.settings().module_design() ? "ImportTable @1 and Linkage @2, both data, in \"" + file.export_name + "\""
                                           : "ImportTable and Linkage, both data, in \"" + file.export_name + "\"");
}

Outcome imports(CheckContext& c, size_t) {
  Problems p;
  static const char* const system_dlls[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ntdll.dll"};
  std::string names;
  // Filled by both loops below, so that one hint can cover the foreign imports and the missing
  // ones together.
  std::vector<std::string> foreign;  // the imports that are no system library's, and those found nowhere
  for (const std::string& dll : c.file().imports) {
    // Windows ignores case in DLL names, so KERNEL32.dll has to match kernel32.dll in the list.
    // The report keeps the module's own spelling. The lambda takes an unsigned char because
    // tolower is undefined for negative values.
    std::string lower = dll;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    names += (names.empty() ? "" : ", ") + dll;
    if (std::none_of(std::begin(system_dlls), std::end(system_dlls), [&](const char* s) { return lower == s; })) {
      p.add("found an import of " + dll + ": a module imports system libraries only (an aircraft's folder holds the "
            "module alone)");
      foreign.push_back(lower);
    }
  }
  for (const std::string& missing : c.file().missing_imports) {
    p.add("found " + missing + " nowhere (beside the module, the system folders, PATH): every DLL a module imports is "
          "found");
    foreign.push_back(missing);
  }
  // How to do without the cross compiler's runtime libraries, once for them all.
  if (const std::string hint = runtime_library_hint(foreign); !hint.empty()) p.add(hint.substr(2));
  return p.verdict(names.empty() ? std::string("no imports") : "system libraries only: " + names);
}

// From the file: the four words, and a place the host may write into.
Outcome import_table(CheckContext& c, size_t) {
  Problems p;
  const PeFile& file = c.file();
  const PeExport* e = file.find_export("ImportTable");
  uint32_t words[4] = {};
  if (const std::string problem = import_table_problem(file); !problem.empty()) p.add(problem);
  // The words are judged only when the export exists and all 16 bytes could be read. In order they
  // are services_id, the service table pointer, end_id and end_ptr, as the comparison with the
  // loaded record below shows.
  if (e && file.read(e->rva, words, sizeof words) &&
      (words[0] != HOST_SERVICE_TABLE_ID || words[1] != 0 || words[2] != 0 || words[3] != 0)) {
    p.add(format("found 0x%X, 0x%X, 0x%X, 0x%X in the file: 0xF, null, 0, null", words[0], words[1], words[2],
                 words[3]));
  }
  // Only a loaded module has a record in memory to compare. Words 0, 2 and 3 must still equal the
  // file's; word 1 is left out here because the host writes it, and gets its own test against the
  // host's table.
  if (c.loaded()) {
    const IMPORT_TABLE* now = c.module().import_table();
    if (now->services_id != words[0] || now->end_id != words[2] || reinterpret_cast<uintptr_t>(now->end_ptr) != words[3]) {
      p.add("found words other than the service table pointer changed once loaded: the host writes the second word alone");
    }
    if (now->services != LoadedModule::service_table()) {
      p.add("found the second word is not the host's service table once loaded: the module leaves it to the host");
    }
  }
  // This text is built even when problems were found, so a missing export or an address in no
  // section has to give "?" instead of following a null pointer.
  return p.verdict("0xF, null, 0, null in the file, in writable data of section " +
                   (e && file.section_at(e->rva) ? file.section_at(e->rva)->name : std::string("?")));
}

// An entry point as the checks name it: null, or where it lies.
std::string entry_found(const CheckContext& c, MODULE_ENTRY entry) {
  if (!entry) return "null";
  return format("0x%08lX%s", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(entry)),
                c.image().in_code(reinterpret_cast<const void*>(entry)) ? "" : ", outside the module's code");
}

// Reads the linkage record from the loaded image, so the module must be loaded before this runs.
// The version and the placing of the entry points are demanded of every module; the id, the flags,
// the priority and the presence of both routines only of this project's design.
Outcome linkage(CheckContext& c, size_t) {
  Problems p;
  const LINKAGE_HEAD* l = c.module().linkage();
  // The whole record must fit inside the image, not just its first byte. Everything below follows
  // l, hence the early return.
  if (!c.image().contains(l, sizeof(LINKAGE_HEAD))) {
    p.add("found Linkage outside the module: the record lies in the module's data");
    return p.verdict("");
  }
  const bool design = c.settings().module_design();
  if (design && l->module_id != MODULE_ID) p.add(format("found module id 0x%X: 0x13", l->module_id) + c.settings().design_rule());
  if (l->version != LINKAGE_VERSION) p.add(format("found linkage version 0x%X: 0x900", l->version));
  if (design && l->flags != 0) p.add(format("found module flags 0x%X: 0", l->flags) + c.settings().design_rule());
  if (design && l->priority != 0) p.add(format("found module priority %u: 0", l->priority) + c.settings().design_rule());
  struct Entry {
    const char* name;
    MODULE_ENTRY entry;
  };
  for (const Entry& e : {Entry{"module init", l->module_init}, Entry{"module deinit", l->module_deinit}}) {
    // Two separate rules: a pointer that leads outside the module's code is a problem for any
    // module, while a null one is a problem only under this project's design, since elsewhere null
    // means there is no such routine.
    if (e.entry && !c.image().in_code(reinterpret_cast<const void*>(e.entry))) {
      p.add(e.name + (": found " + entry_found(c, e.entry)) + ": null (none) or a function of the module");
    } else if (!e.entry && design) {
      p.add(e.name + std::string(": found null: a routine of the module") + c.settings().design_rule());
    }
  }
  // What the module's entry point left of ImportTable: all but the service
  // table pointer as the file has them.
  const IMPORT_TABLE* now = c.module().import_table();
  const std::array<uint32_t, 4>& file_words = c.module().import_table_at_load();
  if (now && (now->services_id != file_words[0] || now->end_id != file_words[2] ||
              reinterpret_cast<uintptr_t>(now->end_ptr) != file_words[3])) {
    p.add(format("found ImportTable holding 0x%X, the table, 0x%X, 0x%lX once loaded: the file's 0x%X, null, 0x%X, 0x%X "
                 "with the table",
                 now->services_id, now->end_id, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(now->end_ptr)),
                 file_words[0], file_words[2], file_words[3]));
  }
  // The version can stand here as a fixed text because any other value has already been added as a
  // problem above.
  return p.verdict(format("module id 0x%X, version 0x900, flags %u, priority %u, init %s, deinit %s; ImportTable as in "
                          "the file",
                          l->module_id, l->flags, l->priority, entry_found(c, l->module_init).c_str(),
                          entry_found(c, l->module_deinit).c_str()));
}

Outcome entry_points(CheckContext& c, size_t) {
  const LINKAGE_HEAD* l = c.module().linkage();
  // Both pointers are tested before either is called, so a bad deinit keeps init from running too.
  // The finding itself belongs to the linkage check, which is why this one reports Skipped and not
  // a failure.
  for (MODULE_ENTRY e : {l->module_init, l->module_deinit}) {
    if (e && !c.image().in_code(reinterpret_cast<const void*>(e))) {
      return {CheckStatus::Skipped, "module init or deinit lies outside the module's code (see linkage)"};
    }
  }
  // Init runs before deinit, as in a host session, and a null routine is left out. Passing means
  // only that the calls came back; what the routines did is not looked at.
  if (l->module_init) c.module().call("module init", [&] { stdcall_checked(l->module_init); });
  if (l->module_deinit) c.module().call("module deinit", [&] { stdcall_checked(l->module_deinit); });
  if (!l->module_init && !l->module_deinit) return {CheckStatus::Pass, "no init or deinit routine (both null)"};
  return {CheckStatus::Pass, std::string(l->module_init ? "module init returns" : "no init routine (null)") + "; " +
                                 (l->module_deinit ? "module deinit returns" : "no deinit routine (null)")};
}

Outcome gauge_table(CheckContext& c, size_t) {
  Problems p;
  const LoadedModule& module = c.module();
  unsigned present = 0;
  for (size_t i = 0; i < module.table_length(); ++i) {
    // The raw entry and the context's view of it are compared. Null in both is an allowed gap and
    // is not counted; a raw pointer for which the context gives no gauge is a problem. With gauges
    // at 0 and 2 and null at 1, present ends at 2.
    if (!module.gauge(i)) continue;
    if (!c.gauge(i)) {
      p.add(format("entry %u: found 0x%08lX: a pointer to a gauge header in the module's data, or null", unsigned(i),
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module.gauge(i)))));
      continue;
    }
    ++present;
  }
  // The table must end in a null entry within kMaxGauges gauges. When the bound was reached, the
  // entry just past the last allowed gauge is read and shown; when the table ran off the image,
  // only its index is given, because that entry lies outside the module.
  if (module.table_end() == LoadedModule::TableEnd::Bound) {
    p.add(format("entry %u: found 0x%08lX: null, the end of the table, within %u gauges (the host reads no further)",
                 unsigned(kMaxGauges), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module.table()[kMaxGauges])),
                 unsigned(kMaxGauges)));
  } else if (module.table_end() == LoadedModule::TableEnd::Image) {
    p.add(format("entry %u lies past the module's image: null, the end of the table, within the module",
                 unsigned(module.table_length())));
  }
  if (present == 0) p.add("found no gauge in the table: at least one, or a panel can show nothing of this module");
  return p.verdict(format("%u gauges, the table ended by a null entry", present));
}

Outcome gauge_names(CheckContext& c, size_t) {
  Problems p;
  std::set<std::string> seen;
  for (size_t i = 0; i < c.table_length(); ++i) {
    const GAUGEHDR* g = c.gauge(i);
    if (!g) continue;
    // The string test has to come first: the set and the messages below read the name up to its
    // end byte. When it fails, the branches sort out why, from null to outside the module, which
    // leaves a name with no end byte within the limit.
    if (!c.image().holds_string(g->name, kMaxGaugeName)) {
      if (!g->name) {
        p.add(format("entry %u: found no name (null): a gauge's name is the text a panel asks for it by", unsigned(i)));
      } else if (!c.image().contains(g->name)) {
        p.add(format("entry %u: found its name outside the module: a text in the module's data", unsigned(i)));
      } else {
        p.add(format("entry %u: found its name running on without its end byte: a name of at most %u characters",
                     unsigned(i), unsigned(kMaxGaugeName)));
      }
      continue;
    }
    // insert reports false when the name is already there. The comparison is exact, so names
    // differing only in case count as different, and a name used by three gauges is reported
    // twice.
    if (!seen.insert(g->name).second) {
      p.add(format("found the name \"%s\" twice: each gauge has a name of its own, by which a panel asks for it", g->name));
    }
  }
  return p.verdict("each gauge has a name of its own");
}

// Compares the module with the manifest in both directions: each expected gauge is looked up in
// the table, then each gauge in the table is looked up in the manifest. Without a manifest there
// is nothing to compare and the check is skipped.
Outcome manifest(CheckContext& c, size_t) {
  const Expectations* want = c.settings().expected;
  if (!want) {
    return {CheckStatus::Skipped,
            "no manifest applied (validate MODULE --expect FILE, or --expect VELDAN_GAUGE for this project's module)"};
  }
  Problems p;
  const PeFile& file = c.file();
  // An empty export name in the manifest means the name is not compared.
  if (!want->export_name.empty() && file.export_name != want->export_name) {
    p.add("export directory names \"" + file.export_name + "\", expected \"" + want->export_name + "\"");
  }
  unsigned present = 0;
  for (const ExpectedGauge& g : want->gauges) {
    const GAUGEHDR* h = c.gauge(g.index);
    if (!h) continue;  // a MISSING row of its own
    ++present;
    // The name is tested as a readable string before it is compared, so a broken name counts as a
    // mismatch.
    if (!c.image().holds_string(h->name, kMaxGaugeName) || g.name != h->name) {
      p.add(format("entry %u is %s, expected \"%s\"", g.index, gauge_name(h).c_str(), g.name.c_str()));
    }
    // A width of 0 in the manifest means no width is demanded.
    if (g.design_width && h->design_width != g.design_width) {
      p.add(format("entry %u has design width %u, expected %u", g.index, h->design_width, g.design_width));
    }
    // Only the presence of a callback is compared, not where it points.
    if (g.has_callback != (h->callback != nullptr)) {
      p.add(format("entry %u %s", g.index, g.has_callback ? "has no gauge callback, expected one" : "has a gauge callback, expected none"));
    }
  }
  for (size_t i = 0; i < c.table_length(); ++i) {
    if (c.gauge(i) && !want->at(i)) p.add(format("entry %u, %s, is not expected", unsigned(i), gauge_name(c.gauge(i)).c_str()));
  }
  // Missing gauges do not fail this check, so the text gives both numbers: with five expected and
  // three in the table it says 3 of its 5.
  return p.verdict(format("as %s expects: export directory name \"%s\", %u of its %u gauges present with their names, "
                          "widths and callbacks", want->source.c_str(), file.export_name.c_str(), present,
                          unsigned(want->gauges.size())));
}

// Each gauge's seven routines called as the host calls them. Every module:
// each returns, calls no slot but its own, and passes on the value it is
// given unchanged. This project's design besides: each makes exactly one call,
// with the first gauge's top element, whichever gauge's header names it.
Outcome standard_routines(CheckContext& c, size_t) {
  const bool design = c.settings().module_design();
  if (!c.first_gauge()) return {CheckStatus::Skipped, "the gauge table holds no gauge header"};
  Problems p;
  PanelHost& host = c.host();
  const GAUGEHDR* first = c.gauge(0);
  // This project's design is measured against the top element of gauge 0, so that gauge must
  // exist. For a foreign module any gauge will do: one with entry 0 null and a gauge at entry 2
  // goes on.
  if (design && !first) return {CheckStatus::Missing, "gauge 0 is not in the table yet"};
  // The list's first entry is read only if that memory is readable; otherwise e stays null. It is
  // used for the design test alone.
  ELEMENT_HEADER* e = first && readable_memory(first->element_list, sizeof(void*)) ? first->element_list[0] : nullptr;
  // Handed to install and generate and then looked for in the log. The whole word is compared, so
  // a single changed bit is noticed.
  const uint32_t v = 0xA5C3F00Fu;
  struct Routine {
    const char* name;
    uint32_t slot;
    bool takes_value;
  };
  // The names here also select the call further down by strcmp. A name changed in one place only
  // would leave its routine uncalled, so both must be edited together.
  static const Routine routines[] = {
      {"query", SLOT_ELEMENT_LIST_QUERY, false},           {"install", SLOT_ELEMENT_LIST_INSTALL, true},
      {"initialize", SLOT_ELEMENT_LIST_INITIALIZE, false}, {"update", SLOT_ELEMENT_LIST_UPDATE, false},
      {"generate", SLOT_ELEMENT_LIST_GENERATE, true},      {"draw", SLOT_ELEMENT_LIST_PLOT, false},
      {"kill", SLOT_ELEMENT_LIST_KILL, false}};
  for (size_t i = 0; i < c.table_length(); ++i) {
    const GAUGEHDR* g = c.gauge(i);
    if (!g) continue;
    for (const Routine& r : routines) {
      // Emptied before each routine, so that the calls found afterwards belong to this routine of
      // this gauge alone.
      host.log().clear_service_calls();
      const std::string what = format("the %s routine of %s", r.name, gauge_name(g).c_str());
      host.module().call(what, [&] {
        if (std::strcmp(r.name, "query") == 0) stdcall_checked(g->query);
        if (std::strcmp(r.name, "install") == 0) stdcall_checked(g->install, v);
        if (std::strcmp(r.name, "initialize") == 0) stdcall_checked(g->initialize);
        if (std::strcmp(r.name, "update") == 0) stdcall_checked(g->update);
        if (std::strcmp(r.name, "generate") == 0) stdcall_checked(g->generate, v);
        if (std::strcmp(r.name, "draw") == 0) stdcall_checked(g->draw);
        if (std::strcmp(r.name, "kill") == 0) stdcall_checked(g->kill);
      });
      const auto& calls = host.log().service_calls();
      std::string found = calls.empty() ? "no call" : "";
      bool wrong = false;
      for (size_t k = 0; k < calls.size(); ++k) {
        found += (k ? ", " : "") + format("slot %u", calls[k].slot);
        // An empty log is not wrong in itself, and neither is a repeated call to the right slot.
        // An update routine calling its own slot twice therefore passes for a foreign module but
        // fails the design test below, which wants exactly one call.
        if (calls[k].slot != r.slot || (r.takes_value && calls[k].value != v)) wrong = true;
        // The value is shown only when the slot was right; with a wrong slot, the slot number
        // already tells the problem.
        if (calls[k].slot == r.slot && r.takes_value && calls[k].value != v) found += format(" with value 0x%X", calls[k].value);
      }
      const std::string at = format("\"%s\" %s", g->name, r.name);
      if (wrong) {
        p.add(at + ": found " + found +
              format(": a %s routine calls slot %u alone (or nothing)%s", r.name, r.slot,
                     r.takes_value ? format(", passing on the value 0x%X it was given", v).c_str() : ""));
      } else if (design && (calls.size() != 1 || calls[0].element != e)) {
        // Slots and values are known to be right here. With a single call only the element can
        // differ; otherwise the text lists what was seen, such as "no call" or the same slot
        // twice.
        p.add(at + ": found " + (calls.size() == 1 ? std::string("another element") : found) +
              format(": exactly one call to slot %u with the first gauge's top element", r.slot) + c.settings().design_rule());
      }
    }
  }
  // Leaves none of the last routine's calls behind for the checks that follow.
  host.log().clear_service_calls();
  return p.verdict(design ? "each forwards to its slot with the first gauge's top element, values unchanged"
                          : "each returns, calling its own slot alone, values unchanged");
}

// Called by the checks that see what running the module does: every gauge
// installed, run two frames and removed, one after another.
namespace {
void run_every_gauge(CheckContext& c) {
  PanelHost& host = c.host();
  for (size_t i = 0; i < c.table_length(); ++i) {
    GAUGEHDR* g = c.gauge(i);
    // A gauge that can't be installed is passed over without a report here, and is not removed
    // either, since it was not put in.
    if (!g || !host.gauges().install(g, 1.0f)) continue;
    host.clock().tick();
    host.clock().tick();
    // Removed before the next one goes in, so this loop has at most one of its gauges installed at
    // a time.
    host.gauges().remove(g);
  }
}
}  // namespace

// Every gauge installed, run two frames and removed, on top of whatever the
// checks before did in this process.
Outcome service_slots(CheckContext& c, size_t) {
  Problems p;
  PanelHost& host = c.host();
  run_every_gauge(c);
  std::set<std::string> told;
  // Starts at the first violation and not at those of this run, so slots called while loading or
  // in earlier checks count too. The list of calls may be shorter than that of slots or hold empty
  // texts, so its index is tested before use.
  for (size_t k = 0; k < host.log().violations().size(); ++k) {
    const std::string where = k < host.log().violation_calls().size() && !host.log().violation_calls()[k].empty()
                                  ? " (in " + host.log().violation_calls()[k] + ")"
                                  : "";
    const std::string line = format("the module called slot %u", host.log().violations()[k]) + where;
    // The line includes the call it happened in: a slot misused every frame of one call is told
    // once, while the same slot in another call gets a line of its own.
    if (told.insert(line).second) p.add(line);
  }
  return p.verdict("the module called only the slots it may call, loading, installing and running every gauge");
}

// The init routine, every gauge run and the shutdown routine, and then the
// blocks of the page heap given since and still held.
Outcome heap_blocks(CheckContext& c, size_t) {
  PanelHost& host = c.host();
  // With no heap function routed to the page heap, no block would be counted, and a pass would say
  // nothing about the module.
  if (host.module().heap_routes() == 0) {
    return {CheckStatus::Skipped,
            "the module imports no heap function (it keeps no heap, or its C runtime is linked in): no page heap "
            "for it; the heaps are walked after each call instead"};
  }
  const LINKAGE_HEAD* l = host.module().linkage();
  // Taken before init, so that blocks from loading and earlier checks stay out of the result. If
  // the count stands at 120 here and at 150 after shutdown, 30 blocks were given.
  const uint64_t mark = page_heap::blocks_given();
  // Init, the gauges and shutdown must run in this order, as the question is what shutdown leaves
  // behind. A routine that doesn't lie in the module's code is left out and the rest still runs.
  if (c.image().in_code(reinterpret_cast<const void*>(l->module_init))) {
    host.module().call("the module's init routine", [&] { stdcall_checked(l->module_init); });
  }
  run_every_gauge(c);
  if (c.image().in_code(reinterpret_cast<const void*>(l->module_deinit))) {
    host.module().call("the module's shutdown routine", [&] { stdcall_checked(l->module_deinit); });
  }
  // Asked only after the shutdown routine, its last chance to free. Blocks given before the mark
  // are not this run's concern.
  const std::vector<std::string> held = page_heap::held_blocks(mark);
  const uint64_t given = page_heap::blocks_given() - mark;
  if (held.empty()) {
    return {CheckStatus::Pass, counted(given, "block", "blocks") + " given by the page heap from init to shutdown, " +
                                   (given == 1 ? "it freed" : "every one freed")};
  }
  std::string detail = counted(held.size(), "block", "blocks") + " never freed by the shutdown routine's end: ";
  // At most four blocks are described, to keep the line short: with seven held, four are listed,
  // followed by "and 3 more".
  for (size_t k = 0; k < held.size() && k < 4; ++k) detail += (k ? "; " : "") + held[k];
  if (held.size() > 4) detail += format("; and %u more", static_cast<unsigned>(held.size() - 4));
  return {CheckStatus::Fail, detail};
}

}  // namespace panel::verify
