// The one element-tree walk: its limits (depth, count, list length, each
// element once), what it tells of where it stopped, what each element
// inherits, and names read only where they can be read; the one reading of
// a failure list and the one list of each kind's callbacks and sources.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/elements.h"
#include "core/limits.h"

namespace {

using panel::WalkStop;

// Static images in stable memory, linked by child lists.
struct Tree {
  std::deque<ELEMENT_STATIC_IMAGE> nodes;
  std::deque<std::vector<ELEMENT_HEADER*>> lists;

  explicit Tree(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      nodes.push_back({});
      nodes.back().header.bitmap_id = static_cast<int32_t>(i);
    }
  }
  ELEMENT_HEADER* at(size_t i) { return &nodes[i].header; }
  // A null-terminated list unless ended is false.
  void link(size_t parent, std::vector<ELEMENT_HEADER*> children, bool ended = true) {
    if (ended) children.push_back(nullptr);
    lists.push_back(std::move(children));
    at(parent)->children = lists.back().data();
  }
};

struct Stop {
  int element;  // bitmap id of the element the walk told of
  WalkStop why;
  size_t entry;
  bool operator==(const Stop&) const = default;
};

struct Walked {
  std::vector<int> visited;    // bitmap ids, in order
  std::vector<int> inherited;  // what each was handed: its depth
  std::vector<Stop> stops;
};

Walked walk(Tree& tree, bool go_on_past_foreign_entries = true) {
  Walked w;
  panel::walk_elements(
      tree.at(0), 0,
      [&](ELEMENT_HEADER* e, int depth) {
        w.visited.push_back(e->bitmap_id);
        w.inherited.push_back(depth);
        return depth + 1;
      },
      [&](const ELEMENT_HEADER* e, WalkStop why, size_t entry) {
        w.stops.push_back({e->bitmap_id, why, entry});
        return go_on_past_foreign_entries;
      });
  return w;
}

TEST(ElementWalk, VisitsInTreeOrderHandingDownWhatEachParentReturns) {
  Tree t(5);
  t.link(0, {t.at(1), t.at(3)});
  t.link(1, {t.at(2)});
  t.link(3, {t.at(4)});
  const Walked w = walk(t);
  EXPECT_EQ(w.visited, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(w.inherited, (std::vector<int>{0, 1, 2, 1, 2}));
  EXPECT_TRUE(w.stops.empty());
}

TEST(ElementWalk, EachElementOnceAndNoDeeperThanAnyGauge) {
  // An element that lists itself and one named by two lists.
  Tree loop(3);
  loop.link(0, {loop.at(0), loop.at(1), loop.at(2)});
  loop.link(1, {loop.at(2)});
  Walked w = walk(loop);
  EXPECT_EQ(w.visited, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(w.stops, (std::vector<Stop>{{0, WalkStop::Again, 0}, {2, WalkStop::Again, 0}}));

  // A chain longer than the deepest tree: depths 0 to kMaxElementDepth.
  const size_t deep = panel::kMaxElementDepth + 5;
  Tree chain(deep);
  for (size_t i = 0; i + 1 < deep; ++i) chain.link(i, {chain.at(i + 1)});
  w = walk(chain);
  EXPECT_EQ(w.visited.size(), panel::kMaxElementDepth + 1u);
  EXPECT_EQ(w.stops, (std::vector<Stop>{{panel::kMaxElementDepth + 1, WalkStop::TooDeep, 0}}));
}

TEST(ElementWalk, NoMoreElementsThanAnyGauge) {
  // 1 + 5 + 5 * 60 elements, more than kMaxElements.
  Tree t(306);
  std::vector<ELEMENT_HEADER*> middle;
  for (size_t m = 0; m < 5; ++m) {
    middle.push_back(t.at(1 + m));
    std::vector<ELEMENT_HEADER*> leaves;
    for (size_t k = 0; k < 60; ++k) leaves.push_back(t.at(6 + m * 60 + k));
    t.link(1 + m, leaves);
  }
  t.link(0, middle);
  const Walked w = walk(t);
  EXPECT_EQ(w.visited.size(), panel::kMaxElements);
  EXPECT_EQ(w.stops.size(), 306 - panel::kMaxElements);
  for (const Stop& s : w.stops) EXPECT_EQ(s.why, WalkStop::TooMany);
}

TEST(ElementWalk, ChildListsThatDoNotEndOrHoldNoElement) {
  ELEMENT_STATIC_IMAGE junk{};  // memory that holds no element record
  junk.header.element_type = 99;
  ELEMENT_HEADER* foreign = &junk.header;

  Tree t(3);
  t.link(0, {t.at(1), foreign, t.at(2)});
  Walked w = walk(t, true);
  EXPECT_EQ(w.visited, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(w.stops, (std::vector<Stop>{{0, WalkStop::NotAnElement, 1}}));
  w = walk(t, false);
  EXPECT_EQ(w.visited, (std::vector<int>{0, 1}));

  // kMaxChildren entries and no end; a list the host cannot read at all.
  Tree wide(panel::kMaxChildren + 2);
  std::vector<ELEMENT_HEADER*> all;
  for (size_t k = 1; k <= panel::kMaxChildren; ++k) all.push_back(wide.at(k));
  wide.link(0, all, false);
  wide.at(1)->children = reinterpret_cast<ELEMENT_HEADER**>(16);
  w = walk(wide);
  EXPECT_EQ(w.visited.size(), panel::kMaxChildren + 1);
  EXPECT_EQ(w.stops, (std::vector<Stop>{{1, WalkStop::UnendedList, 0}, {0, WalkStop::UnendedList, panel::kMaxChildren}}));

  // A top that is no element is not walked.
  bool visited = false;
  panel::for_each_element(foreign, [&](ELEMENT_HEADER*) { visited = true; });
  EXPECT_FALSE(visited);
}

TEST(ElementWalk, NamesReadOnlyWhereTheyCanBeRead) {
  ELEMENT_STATIC_IMAGE image{.header = {.bitmap_id = 7, .position_x = 1, .position_y = 2}};
  EXPECT_EQ(panel::element_name(&image.header), "\"?\" static image 7 at (1, 2)");
  image.header.gauge = reinterpret_cast<GAUGEHDR*>(16);
  EXPECT_EQ(panel::element_gauge(&image.header), nullptr);
  EXPECT_EQ(panel::element_name(&image.header), "\"?\" static image 7 at (1, 2)");
  GAUGEHDR gauge{.name = "Attitude"};
  image.header.gauge = &gauge;
  EXPECT_EQ(panel::element_name(&image.header), "\"Attitude\" static image 7 at (1, 2)");
  gauge.name = reinterpret_cast<const char*>(16);
  EXPECT_EQ(panel::gauge_name(&gauge), "\"?\"");
  EXPECT_EQ(panel::gauge_name(nullptr), "\"?\"");
}

// The failure list ends on the all-zero record only: a record with its
// reserved word set is read (and the list goes on past it); a list without
// its end is cut at the bound, however long the memory behind it.
TEST(FailureWalk, EndsOnTheAllZeroRecordAndNoLaterThanTheBound) {
  struct Case {
    std::vector<FAILURE_RECORD> list;
    std::vector<uint32_t> keys;  // read, in order
    bool ended;
  };
  std::vector<FAILURE_RECORD> unended(panel::kMaxFailures + 8, FAILURE_RECORD{.key = 5, .action = FAILURE_ACTION_ZERO});
  const Case cases[] = {
      {{{.key = 1, .action = FAILURE_ACTION_FREEZE}, {}}, {1}, true},
      {{{.key = 0, .action = 0, .reserved = 9}, {.key = 2, .action = FAILURE_ACTION_ZERO}, {}}, {0, 2}, true},
      {{{.key = 3, .action = 0}, {}, {.key = 4}}, {3}, true},
      {unended, std::vector<uint32_t>(panel::kMaxFailures, 5), false},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> keys;
    std::vector<size_t> indexes;
    const bool ended = panel::walk_failures(c.list.data(), [&](const FAILURE_RECORD& f, size_t k) {
      keys.push_back(f.key);
      indexes.push_back(k);
    });
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(ended, c.ended);
    for (size_t k = 0; k < indexes.size(); ++k) EXPECT_EQ(indexes[k], k);
  }
  EXPECT_TRUE(panel::walk_failures(nullptr, [](const FAILURE_RECORD&, size_t) { ADD_FAILURE(); }));
}

// Each kind's callback fields and sources, in record order; a string's
// callback reads its three sources.
TEST(ElementCallbacks, EachKindListsItsCallbacksAndSources) {
  auto roles = [](ELEMENT_HEADER* e) {
    std::vector<std::string> out;
    panel::for_each_callback(e, [&](const panel::ElementCallback& c) {
      out.push_back(std::string(panel::callback_role_name(c.role)) + (c.function ? "+" : "-"));
    });
    return out;
  };
  auto sources = [](ELEMENT_HEADER* e) {
    std::vector<const MODULE_VAR*> out;
    panel::for_each_source(e, [&](MODULE_VAR& v) { out.push_back(&v); });
    return out;
  };
  // Each record in room for any kind, as a module's data holds records the
  // walk reads by their headers.
  union Record {
    ELEMENT_HEADER header;
    ELEMENT_STATIC_IMAGE image;
    ELEMENT_NEEDLE needle;
    ELEMENT_STRING text;
    ELEMENT_SLIDER slider;
    ELEMENT_ICON icon;
    ELEMENT_MOVING_IMAGE moving;
    ELEMENT_SPRITE sprite;
  };
  Record sprite{.sprite = {.header = {.element_type = ELEMENT_TYPE_SPRITE}}};
  sprite.sprite.y_callback = reinterpret_cast<decltype(sprite.sprite.y_callback)>(uintptr_t{0x1000});  // named, never called
  EXPECT_EQ(roles(&sprite.header), (std::vector<std::string>{"x callback-", "y callback+", "rotation callback-"}));
  EXPECT_EQ(sources(&sprite.header), (std::vector<const MODULE_VAR*>{&sprite.sprite.x_source, &sprite.sprite.y_source,
                                                                     &sprite.sprite.rotation_source}));
  Record text{.text = {.header = {.element_type = ELEMENT_TYPE_STRING}}};
  EXPECT_EQ(roles(&text.header), (std::vector<std::string>{"string callback-"}));
  EXPECT_EQ(sources(&text.header),
            (std::vector<const MODULE_VAR*>{&text.text.sources[0], &text.text.sources[1], &text.text.sources[2]}));
  Record needle{.needle = {.header = {.element_type = ELEMENT_TYPE_NEEDLE}}};
  EXPECT_EQ(roles(&needle.header), (std::vector<std::string>{"value callback-"}));
  EXPECT_EQ(sources(&needle.header), (std::vector<const MODULE_VAR*>{&needle.needle.source}));
  Record slider{.slider = {.header = {.element_type = ELEMENT_TYPE_SLIDER}}};
  EXPECT_EQ(roles(&slider.header), (std::vector<std::string>{"x callback-", "y callback-"}));
  Record image{.image = {.header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE}}};
  EXPECT_TRUE(roles(&image.header).empty());
  EXPECT_TRUE(sources(&image.header).empty());
}

}  // namespace
