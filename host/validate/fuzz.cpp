#include "validate/fuzz.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "core/limits.h"
#include "core/needle.h"
#include "core/text_buffer.h"
#include "core/wall_clock.h"
#include "input/mouse.h"
#include "probe/child_runner.h"
#include "probe/pe_file.h"
#include "probe/stack_check.h"
#include "support/child_output.h"
#include "validate/checks.h"
#include "validate/child_protocol.h"
#include "validate/fuzz_cases.h"

namespace panel {

const char* finding_kind_words(FindingKind kind) {
  switch (kind) {
    case FindingKind::Crashed: return "crashed";
    case FindingKind::Hung: return "hung";
    case FindingKind::Contract: return "contract violation";
    case FindingKind::NotShowable: return "result not showable";
    case FindingKind::TooLong: return "text too long";
    case FindingKind::HeapDamage: return "heap damage";
    case FindingKind::StackDamage: return "stack damage";
  }
  return "?";
}

const char* finding_kind_key(FindingKind kind) {
  switch (kind) {
    case FindingKind::Crashed: return "crashed";
    case FindingKind::Hung: return "hung";
    case FindingKind::Contract: return "contract";
    case FindingKind::NotShowable: return "not_showable";
    case FindingKind::TooLong: return "too_long";
    case FindingKind::HeapDamage: return "heap_damage";
    case FindingKind::StackDamage: return "stack_damage";
  }
  return "?";
}

uint64_t FuzzTarget::findings() const {
  uint64_t n = 0;
  for (uint64_t k : found) n += k;
  return n;
}

uint64_t FuzzReport::total_findings() const {
  uint64_t n = 0;
  for (const FuzzTarget& t : targets) n += t.findings();
  return n;
}

uint64_t fresh_seed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  CaseRandom r(static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32), 0);
  return r.next() >> 32;  // a seed --seed takes
}

namespace {

// --- The child's side -----------------------------------------------------

// One callback of the run, with what the fuzz hands it.
struct Target {
  enum class Kind { Value, String, Mouse, TooltipNumber, TooltipText, GaugeCallback };
  Kind kind;
  GAUGEHDR* gauge;
  std::string name;
  ELEMENT_HEADER* element = nullptr;
  std::vector<MODULE_VAR*> sources;                       // value and string callbacks
  double(GAUGE_CALL* value)(ELEMENT_HEADER*) = nullptr;  // value callbacks
  std::shared_ptr<TextBuffer> text;                       // string callbacks: the room they write into
  const MOUSERECT* rect = nullptr;                        // mouse functions
  int width = 0, height = 0;
  MOUSE_ARG* arg = nullptr;  // tooltip callbacks
};

// Every callback a gauge's records name, in the order of its records.
void gauge_targets(CheckContext& c, GAUGEHDR* g, std::vector<Target>& out) {
  const PeImage& image = c.image();
  for (ELEMENT_HEADER* h : verify::gauge_elements(image, g)) {
    // A callback is given every source of its element: it may read any of them.
    std::vector<MODULE_VAR*> sources;
    for_each_source(h, [&](MODULE_VAR& v) { sources.push_back(&v); });
    for_each_callback(h, [&](const ElementCallback& cb) {
      if (!cb.function || !image.in_code(cb.function)) return;
      const std::string name = element_name(h) + ": its " + callback_role_name(cb.role);
      if (cb.role == CallbackRole::String) {
        out.push_back({.kind = Target::Kind::String, .gauge = g, .name = name, .element = h, .sources = sources,
                       .text = std::make_shared<TextBuffer>(text_capacity(element_cast<ELEMENT_STRING>(h)))});
      } else {
        out.push_back({.kind = Target::Kind::Value, .gauge = g, .name = name, .element = h, .sources = sources,
                       .value = reinterpret_cast<double(GAUGE_CALL*)(ELEMENT_HEADER*)>(cb.function)});
      }
    });
  }
  // The whole gauge is its top element's bitmap, where that can be read.
  int width = static_cast<int>(g->design_width), height = width;
  gauge_extent(c.host(), g, &width, &height);
  for (const MouseRegion& region : mouse_regions(g, width, height)) {
    const MOUSERECT* r = region.record;
    if (r->type == MOUSE_RECT_CHILD && r->action.function && image.in_code(reinterpret_cast<const void*>(r->action.function))) {
      out.push_back({.kind = Target::Kind::Mouse, .gauge = g,
                     .name = format("the mouse function of %s at (%d, %d, %d x %d)", gauge_name(g).c_str(), region.x,
                                    region.y, region.width, region.height),
                     .rect = r, .width = region.width, .height = region.height});
    }
    // A tooltip the mouse check finds unreadable is not called into.
    if (r->type != MOUSE_RECT_TOOLTIP || r->event_id == 0 || r->event_id > kMaxTooltipArgs ||
        !image.contains(r->api_data, r->event_id * sizeof(MOUSE_ARG))) {
      continue;
    }
    for (uint32_t k = 0; k < r->event_id; ++k) {
      auto* arg = const_cast<MOUSE_ARG*>(&r->api_data[k]);
      const std::string which = format(" of %s, argument %u", gauge_name(g).c_str(), k + 1);
      if (arg->number_callback && image.in_code(reinterpret_cast<const void*>(arg->number_callback))) {
        out.push_back({.kind = Target::Kind::TooltipNumber, .gauge = g, .name = "the tooltip's number callback" + which,
                       .rect = r, .arg = arg});
      }
      if (arg->text_callback && image.in_code(reinterpret_cast<const void*>(arg->text_callback))) {
        out.push_back({.kind = Target::Kind::TooltipText, .gauge = g, .name = "the tooltip's text callback" + which,
                       .rect = r, .arg = arg});
      }
    }
  }
  if (g->callback && image.in_code(reinterpret_cast<const void*>(g->callback))) {
    out.push_back({.kind = Target::Kind::GaugeCallback, .gauge = g, .name = "the gauge callback of " + gauge_name(g)});
  }
}

// What the case under way has handed the module: the tokens it read, in
// the order it read them, and the other arguments, for the report.
struct CaseState {
  bool active = false;
  uint64_t seed = 0, index = 0;
  size_t target = 0;
  const sim::Variables* vars = nullptr;
  std::vector<std::pair<uint32_t, VAR_VALUE>> read;
  bool gave_nan = false, gave_infinity = false;
  bool gave_extreme = false;  // a value that is no ordinary input (ordinary_input)
  std::string arguments;  // a mouse function's flags and point, a gauge callback's service id
};
CaseState g_case;
std::vector<Target>* g_targets = nullptr;
HANDLE g_result = INVALID_HANDLE_VALUE;
FuzzPosition* g_position = nullptr;
HOST_ENTRY g_lookup = nullptr;

void say(const FuzzRecord& record) { say_line(g_result, record.encode()); }


// A variable the module reads in this case takes the case's value of its token.
void hand(MODULE_VAR& var) {
  if (!var.token) return;
  const sim::Storage storage = g_case.vars->storage(var.token);
  var.value = token_value(g_case.seed, g_case.index, var.token, storage);
  var.value_type = static_cast<uint32_t>(storage);
  for (const auto& [token, value] : g_case.read) {
    if (token == var.token) return;
  }
  g_case.read.emplace_back(var.token, var.value);
  if (storage == sim::Storage::Double) {
    g_case.gave_nan = g_case.gave_nan || std::isnan(var.value.d);
    g_case.gave_infinity = g_case.gave_infinity || std::isinf(var.value.d);
    g_case.gave_extreme = g_case.gave_extreme || !ordinary_input(var.value.d);
  }
}

// lookup_var during a case: what the host has, then the case's value.
void HOST_CALL fuzz_lookup(MODULE_VAR* var) {
  reinterpret_cast<LOOKUP_VAR>(g_lookup)(var);
  if (g_case.active && var && readable_memory(var, sizeof(MODULE_VAR))) hand(*var);
}

// What the case gave the callback, in words, for a finding.
std::string input_words() {
  std::string out = g_case.arguments;
  for (const auto& [token, value] : g_case.read) {
    const sim::Token* row = sim::find_token(token);
    out += (out.empty() ? "" : "; ") + format("token %u", token) + (row ? std::string(" ") + row->name : "") + " = " +
           value_words(value, g_case.vars->storage(token));
  }
  return out.empty() ? "no token read" : out;
}

struct Found {
  FindingKind kind;
  std::string detail;
  Fault fault{};
};

// The findings of this child: how many of each kind per callback, the
// first of each said as it comes.
std::map<std::pair<size_t, int>, uint64_t> g_counts;

// Before the child ends: how many of each kind it met.
void tell_counts() {
  for (const auto& [key, n] : g_counts) {
    say({.kind = FuzzRecord::Kind::Count, .target = key.first, .finding = static_cast<FindingKind>(key.second), .count = n});
  }
}

// A finding of the case under way.
void record(const Found& f) {
  uint64_t& n = g_counts[{g_case.target, static_cast<int>(f.kind)}];
  if (n++ == 0) {
    say({.kind = FuzzRecord::Kind::Finding, .case_index = g_case.index, .target = g_case.target, .finding = f.kind,
         .fault = f.fault, .detail = f.detail, .input = input_words()});
  }
}

// Called on the watchdog's thread when a call overran; the process then ends.
void fuzz_timeout(const char* what, double seconds) {
  if (!g_case.active) {
    say({.kind = FuzzRecord::Kind::Load, .status = CheckStatus::Timeout,
         .detail = format("loading the module and installing its gauges: %s did not return within %g s", what, seconds)});
    return;
  }
  record({FindingKind::Hung, format("did not return within %g s", seconds)});
  tell_counts();
  say({.kind = FuzzRecord::Kind::Stop, .case_index = g_case.index});
}

// What the host's checks of any call found, the call named by what: the
// log lines of this call with the call's name taken off the front.
std::string told_of(const ModuleLog& log, const std::string& what) {
  std::string out;
  for (const std::string& line : log.module_faults()) {
    const std::string rest = line.rfind(what + " ", 0) == 0 ? line.substr(what.size() + 1) : line;
    out += (out.empty() ? "" : "; ") + rest;
  }
  for (uint32_t slot : log.violations()) out += (out.empty() ? "" : "; ") + format("called slot %u, which no module may call", slot);
  return out;
}

// One guarded call of a target and what the host's checks of any call
// found; nullopt where they found nothing.
template <typename F>
std::optional<Found> checked_call(PanelHost& host, const Target& t, GuardResult* run, F&& f) {
  host.log().clear();
  const bool heap_was = host.module().heap_damaged();
  *run = guarded(std::forward<F>(f), t.name.c_str(), CallName::Kept);
  const int32_t left = take_stack_error();
  note_stack_error(left);  // for the host's own accounting, after_call takes it again
  host.module().after_call(t.name, *run, false, CallName::Kept);
  if (!run->ok) return Found{FindingKind::Crashed, LoadedModule::describe_fault(*run), fault_at(run->fault_code, run->address)};
  if (left) return Found{FindingKind::StackDamage, describe_stack_error(left) + "; the host put its stack pointer back"};
  const std::string told = told_of(host.log(), t.name);
  if (host.module().heap_damaged() && !heap_was) return Found{FindingKind::HeapDamage, told};
  if (!told.empty()) return Found{FindingKind::Contract, told};
  return std::nullopt;
}

// Whether an element can show a value its callback returned; why not in words.
std::optional<std::string> not_showable(const Target& t, double v) {
  // Ordinary inputs alone: the element shows the result, whatever its kind.
  if (!g_case.gave_extreme) {
    if (const char* why = unshowable(t.element->element_type, v)) {
      return "returned " + double_words(v) + " for ordinary inputs: " + why;
    }
    return std::nullopt;
  }
  // Not a number (or an infinity) handed in and passed through is the host's to hold.
  if (std::isnan(v) && g_case.gave_nan) return std::nullopt;
  if (std::isinf(v) && g_case.gave_infinity) return std::nullopt;
  bool shown = true;
  const char* why = "";
  switch (t.element->element_type) {
    case ELEMENT_TYPE_NEEDLE:
      shown = !std::isnan(v) && (std::isfinite(v) || usable_table(element_cast<ELEMENT_NEEDLE>(t.element)));
      if (!std::isnan(v)) why = ": a needle without a calibration table turns to that angle";
      break;
    case ELEMENT_TYPE_ICON:          // any other number picks an image or, outside them, none
    case ELEMENT_TYPE_MOVING_IMAGE:  // held to its range
      shown = !std::isnan(v);
      break;
    default:  // sliders and sprites stand at that many pixels or radians
      shown = std::isfinite(v);
      break;
  }
  if (shown) return std::nullopt;
  return "returned " + double_words(v) + why;
}

// One case: the callback called with what the case draws, and what went wrong.
std::optional<Found> run_case(PanelHost& host, Target& t, CaseRandom& random) {
  GuardResult run;
  switch (t.kind) {
    case Target::Kind::Value: {
      for (MODULE_VAR* source : t.sources) hand(*source);
      double v = 0.0;
      if (auto f = checked_call(host, t, &run, [&] { v = stdcall_checked(t.value, t.element); })) return f;
      if (auto why = not_showable(t, v)) return Found{FindingKind::NotShowable, *why};
      return std::nullopt;
    }
    case Target::Kind::String: {
      auto* e = element_cast<ELEMENT_STRING>(t.element);
      for (MODULE_VAR* source : t.sources) hand(*source);
      TextBuffer& buffer = *t.text;
      char* const host_text = e->text;
      buffer.clear();
      e->text = buffer.data();
      std::optional<Found> f = checked_call(host, t, &run, [&] { (void)stdcall_checked(e->callback, e); });
      e->text = host_text;
      const TextCall text = check_text_call(buffer, run);
      const bool unended = buffer.data()[buffer.capacity() - 1] != '\0';
      buffer.terminate();
      // Its words go on from the element: "its callback wrote past ...".
      const std::string words = text.words.rfind("its callback ", 0) == 0 ? text.words.substr(13) : text.words;
      if (text.fault == TextCall::Fault::PastEnd) return Found{FindingKind::TooLong, words};
      if (text.fault == TextCall::Fault::BeforeStart) return Found{FindingKind::HeapDamage, words};
      if (f) return f;
      if (unended) {
        return Found{FindingKind::TooLong, format("filled all %u bytes of its text buffer with no end byte: a text "
                                                  "longer than the record's %u characters",
                                                  unsigned(buffer.capacity()), unsigned(buffer.capacity() - 1))};
      }
      return std::nullopt;
    }
    case Target::Kind::Mouse: {
      MOUSE_CLICK click{.x = draw_coordinate(random, t.width), .y = draw_coordinate(random, t.height), .gauge = t.gauge};
      const uint32_t flags = draw_mouse_flags(random);
      g_case.arguments = format("mouse flags 0x%08X at (%d, %d) of its %d x %d", flags, click.x, click.y, t.width, t.height);
      return checked_call(host, t, &run, [&] { (void)stdcall_checked(t.rect->action.function, &click, flags); });
    }
    case Target::Kind::TooltipNumber: {
      double v = 0.0;
      if (auto f = checked_call(host, t, &run, [&] { v = stdcall_checked(t.arg->number_callback, t.arg, t.gauge); })) return f;
      if (std::isnan(v) && !g_case.gave_nan) return Found{FindingKind::NotShowable, "returned " + double_words(v)};
      return std::nullopt;
    }
    case Target::Kind::TooltipText: {
      const char* text = nullptr;
      if (auto f = checked_call(host, t, &run, [&] { text = stdcall_checked(t.arg->text_callback, t.arg, t.gauge); })) return f;
      if (text && !readable_memory(text, 1)) {
        return Found{FindingKind::Contract, format("returned 0x%08X, a text the host cannot read",
                                                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(text)))};
      }
      return std::nullopt;
    }
    case Target::Kind::GaugeCallback: {
      // Mostly the service points a host has, now and then any word.
      const int32_t service = random.below(4) ? static_cast<int32_t>(random.below(16)) : static_cast<int32_t>(draw_word(random));
      const uint32_t extra = draw_word(random);
      g_case.arguments = format("service id %d, extra 0x%08X", service, extra);
      return checked_call(host, t, &run, [&] { stdcall_checked(t.gauge->callback, t.gauge, service, extra); });
    }
  }
  return std::nullopt;
}

}  // namespace

int run_fuzz_child(const std::string& path, const std::string& task_text, const std::string& result_file,
                   double time_limit) {
  g_result = open_result_file(result_file);
  if (g_result == INVALID_HANDLE_VALUE) return 2;
  end_quietly_on_unheld_faults();
  const std::optional<FuzzTask> task = FuzzTask::decode(task_text);
  auto refuse = [](const std::string& why) {
    say({.kind = FuzzRecord::Kind::Load, .status = CheckStatus::Crashed, .detail = why});
    end_child_process(2);
  };
  if (!task) refuse("no fuzz task \"" + task_text + "\"");
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, task->position.c_str());
  if (mapping) g_position = static_cast<FuzzPosition*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(FuzzPosition)));
  if (!g_position) refuse("cannot open the shared memory \"" + task->position + "\"");
  install_guard();
  set_timeout_handler(fuzz_timeout);
  set_call_time_limit(time_limit);
  sim::World world;
  PanelHost host(world);
  host.module().set_heap_checks(LoadedModule::HeapChecks::EveryCall);
  host.module().set_page_heap(true);
  std::string error;
  if (!host.module().load(path, &error)) {
    say({.kind = FuzzRecord::Kind::Load, .status = CheckStatus::Fail, .detail = path + ": " + error});
    end_child_process(0);
  }
  // Started as a panel starts it: the callbacks may rely on what its init routine set up.
  host.module().start();
  CheckContext context(host);
  std::vector<Target> targets;
  const GuardResult found = guarded([&] {
    context.find_gauges();
    for (size_t i = 0; i < context.table_length(); ++i) {
      GAUGEHDR* g = context.gauge(i);
      if (!g) continue;
      std::vector<Target> of_gauge;
      gauge_targets(context, g, of_gauge);
      // Its callbacks run with the gauge installed, as a panel runs them.
      if (of_gauge.empty() || !host.gauges().install(g, 1.0f)) continue;
      for (Target& t : of_gauge) targets.push_back(std::move(t));
    }
  });
  if (!found.ok) {
    say({.kind = FuzzRecord::Kind::Load, .status = CheckStatus::Crashed,
         .detail = "reading the records and installing the gauges " + found.describe()});
    end_child_process(0);
  }
  // A module that broke a rule before any case (validate names it) leaves nothing to tell a case by.
  if (const std::string told = told_of(host.log(), ""); !told.empty() || host.log().crashes() > 0 || targets.empty()) {
    say({.kind = FuzzRecord::Kind::Load, .status = CheckStatus::Fail,
         .detail = targets.empty() ? "its records name no callback to call"
                                   : "loading the module and installing its gauges: " + told});
    end_child_process(0);
  }
  say({.kind = FuzzRecord::Kind::Load, .status = CheckStatus::Pass, .detail = host.module().file().path});
  for (size_t i = 0; i < targets.size(); ++i) say({.kind = FuzzRecord::Kind::Target, .target = i, .detail = targets[i].name});
  g_targets = &targets;
  g_lookup = LoadedModule::set_service(SLOT_LOOKUP_VAR, reinterpret_cast<HOST_ENTRY>(fuzz_lookup));
  g_case.seed = task->seed;
  g_case.vars = &world.vars();
  const FpuState fpu = read_fpu_state();
  double said_at = now_seconds();
  for (uint64_t k = task->first; k < task->end; ++k) {
    const size_t t = case_target(task->seed, k, targets.size());
    if (std::find(task->skipped.begin(), task->skipped.end(), t) != task->skipped.end()) continue;
    g_position->case_index = k;
    g_position->target = static_cast<uint32_t>(t);
    g_position->running = 1;
    g_case.index = k;
    g_case.target = t;
    g_case.read.clear();
    g_case.arguments.clear();
    g_case.gave_nan = g_case.gave_infinity = g_case.gave_extreme = false;
    g_case.active = true;
    write_fpu_state(fpu);
    CaseRandom random(task->seed, k, 1);
    const std::optional<Found> f = run_case(host, targets[t], random);
    g_case.active = false;
    g_position->running = 0;
    if (f) {
      record(*f);
      // All but a result the element cannot show may leave the process broken: a new child goes on.
      if (f->kind != FindingKind::NotShowable) {
        tell_counts();
        say({.kind = FuzzRecord::Kind::Stop, .case_index = k});
        end_child_process(0);
      }
    }
    if ((k & 63) == 0 && now_seconds() - said_at > 0.25) {
      said_at = now_seconds();
      say({.kind = FuzzRecord::Kind::Done, .case_index = k + 1});
    }
  }
  tell_counts();
  say({.kind = FuzzRecord::Kind::End, .case_index = task->end});
  end_child_process(0);
}

// --- The parent's side ------------------------------------------------------

std::pair<uint64_t, uint64_t> shard_cases(uint64_t cases, Shard shard) { return shard.share(cases, kFuzzBlock); }

std::vector<std::pair<uint64_t, uint64_t>> fuzz_blocks(uint64_t first, uint64_t end) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  for (uint64_t b = first; b < end; b = (b / kFuzzBlock + 1) * kFuzzBlock) {
    out.push_back({b, std::min(end, (b / kFuzzBlock + 1) * kFuzzBlock)});
  }
  return out;
}

namespace {

class FuzzRun {
 public:
  // The cases [first, end) of the run.
  FuzzRun(const std::string& path, const FuzzOptions& options, FuzzReport& report,
          void (*progress)(uint64_t, uint64_t), uint64_t first, uint64_t end)
      : path_(path), options_(options), report_(report), progress_(progress),
        pool_(options.parallel), first_(first), end_(end) {}

  // The blocks, a child each at first, as many at once as the options say.
  void run() {
    const uint64_t first = first_, end = end_;
    for (const auto& [from, to] : fuzz_blocks(first, end)) blocks_.push_back({from, to});
    total_ = end - first;
    const size_t at_once = options_.parallel ? options_.parallel : 8;
    while (next_block_ < blocks_.size() && children_.size() < at_once) start(next_block_++, {});
    while (pool_.next([&](size_t id, const ChildOutcome& o) { ended(id, o); },
                      [&](size_t id, std::string_view lines) { heard(id, lines); })) {
    }
    std::sort(report_.findings.begin(), report_.findings.end(), [](const FuzzFinding& a, const FuzzFinding& b) {
      return std::tie(a.case_index, a.target, a.kind) < std::tie(b.case_index, b.target, b.kind);
    });
  }

 private:
  struct Block {
    uint64_t first, end;
  };
  struct Child {
    size_t block;
    uint64_t first;
    std::vector<size_t> skipped;
    HANDLE mapping = nullptr;
    FuzzPosition* position = nullptr;
    uint64_t done = 0;  // cases done, as it said
  };

  // A child for a block, from its start or from where the last one stopped.
  void start(size_t block, std::vector<size_t> skipped, uint64_t first = UINT64_MAX) {
    static std::atomic<unsigned> counter{0};
    Child child{.block = block, .first = first == UINT64_MAX ? blocks_[block].first : first, .skipped = std::move(skipped)};
    const std::string name = format("panelhost-fuzz-%lu-%u", static_cast<unsigned long>(GetCurrentProcessId()), counter++);
    child.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FuzzPosition), name.c_str());
    if (child.mapping) {
      child.position = static_cast<FuzzPosition*>(MapViewOfFile(child.mapping, FILE_MAP_WRITE, 0, 0, sizeof(FuzzPosition)));
    }
    if (!child.position) {
      fail(format("cannot make shared memory for a child (system error %lu)", static_cast<unsigned long>(GetLastError())));
      return;
    }
    child.position->running = 0;
    child.position->case_index = UINT64_MAX;
    const FuzzTask task{.seed = options_.seed, .first = child.first, .end = blocks_[block].end, .skipped = child.skipped,
                        .position = name};
    const double limit = options_.time_limit > 0 ? options_.time_limit + 10 : 1e6;
    const size_t id = pool_.add({{"validate", path_, "--fuzz-child", task.encode(), "--result", "{result}", "--timeout",
                                  format("%g", options_.time_limit), "--expect", "none"},
                                 limit});
    children_[id] = std::move(child);
  }

  // Nothing more can be fuzzed: no block starts after this.
  void fail(const std::string& why) {
    if (report_.error.empty()) report_.error = why;
    next_block_ = blocks_.size();
  }

  // A running child's new lines: the cases it has done, for the progress.
  void heard(size_t id, std::string_view lines) {
    Child& child = children_[id];
    for (const FuzzRecord& r : decode_fuzz_records(lines)) {
      if (r.kind == FuzzRecord::Kind::Done) {
        done_ += r.case_index - std::max(child.first, child.done);
        child.done = r.case_index;
      }
    }
    if (progress_) progress_(done_, total_);
  }

  // A child has ended: what it found is taken in, and the block goes on in a new one where it is not done.
  void ended(size_t id, const ChildOutcome& o) {
    Child child = std::move(children_[id]);
    children_.erase(id);
    const std::vector<FuzzRecord> records = decode_fuzz_records(o.result);
    std::vector<std::string> names;
    std::optional<FuzzRecord> stop, end;
    std::map<std::pair<size_t, int>, uint64_t> counted;
    std::vector<FuzzFinding> found;
    bool loaded = false;
    for (const FuzzRecord& r : records) {
      switch (r.kind) {
        case FuzzRecord::Kind::Load:
          if (r.status != CheckStatus::Pass) fail(r.detail);
          loaded = r.status == CheckStatus::Pass;
          break;
        case FuzzRecord::Kind::Target: names.push_back(r.detail); break;
        case FuzzRecord::Kind::Finding:
          found.push_back({r.case_index, r.target, r.finding, r.detail, r.input, r.fault});
          break;
        case FuzzRecord::Kind::Count: counted[{r.target, static_cast<int>(r.finding)}] = r.count; break;
        case FuzzRecord::Kind::Done: break;
        case FuzzRecord::Kind::Stop: stop = r; break;
        case FuzzRecord::Kind::End: end = r; break;
      }
    }
    const bool running = child.position->running;
    const uint64_t at = child.position->case_index;  // UINT64_MAX before its first case
    const size_t at_target = child.position->target;
    UnmapViewOfFile(child.position);
    CloseHandle(child.mapping);
    if (!loaded || (!stop && !end && at == UINT64_MAX)) {
      if (report_.error.empty()) {
        const std::string said = support::last_words(o.output);
        fail(o.error.empty() ? format("the child process ended with exit code 0x%X before it ran a case", o.exit_code) +
                                   (said.empty() ? "" : " (it printed: " + said + ")")
                             : o.error);
      }
      finish_child();
      return;
    }
    if (!take_targets(names)) return finish_child();
    // Where it stopped: its last case, and the case to go on from.
    uint64_t last = blocks_[child.block].end, resume = last;
    if (stop) {
      last = stop->case_index + 1, resume = last;
    } else if (!end) {
      // It died without a word: in a case (the case is the finding), or between two.
      last = at + 1;
      resume = last;
      const FindingKind kind = o.end == ChildOutcome::End::TimedOut ? FindingKind::Hung : FindingKind::Crashed;
      const std::string said = support::last_words(o.output);
      FuzzFinding f{.case_index = at, .target = at_target, .kind = kind,
                    .detail = (kind == FindingKind::Hung ? std::string("did not return and its process was ended")
                                                         : format("its process ended with exit code 0x%X", o.exit_code)) +
                              (running ? "" : " after the case") + (said.empty() ? "" : " (it printed: " + said + ")"),
                    .input = "not told: the process ended first"};
      const bool told = std::any_of(found.begin(), found.end(), [&](const FuzzFinding& x) {
        return x.case_index == at && x.target == at_target;
      });
      if (!told) found.push_back(f);
      stop = FuzzRecord{.kind = FuzzRecord::Kind::Stop, .case_index = at};
    }
    tally(child, last);
    for (const FuzzFinding& f : found) {
      const auto c = counted.find({f.target, static_cast<int>(f.kind)});
      add_finding(f, c == counted.end() ? 1 : c->second);
    }
    if (resume < blocks_[child.block].end && report_.error.empty()) {
      std::vector<size_t> skipped = child.skipped;
      // The callback whose finding ended the child is left out for the rest of the block.
      for (const FuzzFinding& f : found) {
        if (f.case_index == stop->case_index && std::find(skipped.begin(), skipped.end(), f.target) == skipped.end()) {
          skipped.push_back(f.target);
        }
      }
      start(child.block, std::move(skipped), resume);
      return;
    }
    finish_child();
  }

  // A child's list of callbacks: the first is the run's, each after it must agree.
  bool take_targets(const std::vector<std::string>& names) {
    if (report_.targets.empty()) {
      for (const std::string& n : names) report_.targets.push_back({.name = n});
      return true;
    }
    bool same = names.size() == report_.targets.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = names[i] == report_.targets[i].name;
    if (!same) fail("the module named other callbacks in another process: its records change as it runs");
    return same;
  }

  // The cases a child ran, [its first, last), counted per callback.
  void tally(const Child& child, uint64_t last) {
    const size_t n = report_.targets.size();
    if (n == 0) return;
    for (uint64_t k = child.first; k < last; ++k) {
      FuzzTarget& t = report_.targets[case_target(options_.seed, k, n)];
      const size_t index = static_cast<size_t>(&t - report_.targets.data());
      if (std::find(child.skipped.begin(), child.skipped.end(), index) != child.skipped.end()) {
        ++t.skipped;
      } else {
        ++t.cases;
      }
    }
    const uint64_t from = std::max(child.first, child.done);
    if (last > from) done_ += last - from;
    if (progress_) progress_(done_, total_);
  }

  // A finding counted, and kept where it is the first of its kind for its callback.
  void add_finding(const FuzzFinding& f, uint64_t count) {
    if (f.target >= report_.targets.size()) return;
    report_.targets[f.target].found[static_cast<size_t>(f.kind)] += count;
    for (FuzzFinding& kept : report_.findings) {
      if (kept.target == f.target && kept.kind == f.kind) {
        if (f.case_index < kept.case_index) kept = f;
        return;
      }
    }
    report_.findings.push_back(f);
  }

  // A child is done with: the next block starts in its place.
  void finish_child() {
    if (next_block_ < blocks_.size()) start(next_block_++, {});
  }

  const std::string& path_;
  const FuzzOptions& options_;
  FuzzReport& report_;
  void (*progress_)(uint64_t, uint64_t);
  ChildPool pool_;
  std::vector<Block> blocks_;
  size_t next_block_ = 0;
  std::map<size_t, Child> children_;
  uint64_t done_ = 0, total_ = 0;
  uint64_t first_, end_;
};

// Where the process that ran case k in the run started: the start of its
// block, or of its shard's share where that starts within the block (a
// child that stopped after a finding hands on to the next, which the replay
// does again).
uint64_t process_start(const FuzzOptions& options, uint64_t k) {
  const uint64_t block = k / kFuzzBlock * kFuzzBlock;
  const auto [shard_first, shard_end] = shard_cases(options.cases, options.shard);
  return k >= shard_first && k < shard_end ? std::max(block, shard_first) : block;
}

}  // namespace

FuzzReport fuzz_module(const std::string& path, const FuzzOptions& options, void (*progress)(uint64_t, uint64_t)) {
  FuzzReport report{.seed = options.seed, .cases = options.cases, .only_case = options.only_case,
                    .shard = options.shard, .time_limit = options.time_limit};
  const double started = now_seconds();
  const PeFile file = read_pe_file(path);
  if (file.kind == PeProblem::Unreadable) {
    report.unreadable = true;
    report.error = path + ": " + file.problem;
    return report;
  }
  if (!options.only_case) {
    const auto [first, end] = shard_cases(options.cases, options.shard);
    FuzzRun(path, options, report, progress, first, end).run();
    report.seconds = now_seconds() - started;
    return report;
  }
  const uint64_t k = *options.only_case;
  FuzzRun(path, options, report, progress, k, k + 1).run();
  if (report.clean()) {
    // Alone it finds nothing: what the run found may follow from what the
    // module kept from the cases before it in its process. Those are run
    // again as the run ran them, and the findings of this case kept.
    const uint64_t from = process_start(options, k);
    report.replayed_from = from;
    if (from < k) {
      FuzzReport again{.seed = report.seed, .cases = report.cases, .only_case = k, .replayed_from = from,
                       .shard = report.shard, .time_limit = report.time_limit};
      FuzzRun(path, options, again, progress, from, k + 1).run();
      std::erase_if(again.findings, [&](const FuzzFinding& f) { return f.case_index != k; });
      for (FuzzTarget& t : again.targets) t.found = {};
      for (const FuzzFinding& f : again.findings) {
        if (f.target < again.targets.size()) again.targets[f.target].found[static_cast<size_t>(f.kind)] = 1;
      }
      report = std::move(again);
    }
  }
  report.seconds = now_seconds() - started;
  return report;
}

}  // namespace panel
