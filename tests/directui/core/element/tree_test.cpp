/*
 * Tests the sibling lists that an element tree keeps: host.first_root and last_root for top-level
 * elements, and first_child and last_child under each element, all linked through next_sibling and
 * previous_sibling. Order names each element by its place in a vector and walks the list both
 * ways, so a broken back-link shows up in the returned string. The tests cover creation order,
 * SetZOrder positions, SetParent moves and its refusal to make cycles, and Unlink from the head,
 * middle and tail. They also check a repeated unlink and stale links left on an element outside
 * the list.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_host.h"

namespace directui {
namespace {

using element_testing::ProbeElement;
using element_testing::Screen;
using element_testing::TestHost;

// The list from its head, checked against the links backwards from its tail.
std::string Order(Element* head, Element* tail, const std::vector<ProbeElement*>& named) {
  // Index 0 is named 'a', 1 'b' and 2 'c'; any element not in the vector prints as '?'.
  auto name = [&](Element* e) {
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (named[i] == e) return std::string(1, static_cast<char>('a' + i));
    }
    return std::string("?");
  };
  std::string forward;
  for (Element* e = head; e != nullptr; e = e->next_sibling) forward += name(e);
  std::string backward;
  for (Element* e = tail; e != nullptr; e = e->previous_sibling) backward = name(e) + backward;
  // When both walks agree the result is the plain order, such as "abc"; otherwise both strings
  // appear, so a failure shows which direction is broken.
  return forward == backward ? forward : forward + " / backwards " + backward;
}

class TreeTest : public ::testing::Test {
 protected:
  Screen screen;
  // Declared after screen because its initialiser takes the screen.
  TestHost host{screen, 100, 80};
  ProbeElement a, b, c;
  std::vector<ProbeElement*> named{&a, &b, &c};

  void CreateRoots() {
    // Each Create appends to the end of the root list, so after this the roots read "abc".
    for (ProbeElement* e : named) e->Create(host.window, MakeRectF(1, 1, 5, 5));
  }
  std::string Roots() { return Order(host.first_root, host.last_root, named); }
};

TEST_F(TreeTest, RootsArePaintedInCreationOrder) {
  CreateRoots();
  EXPECT_EQ(Roots(), "abc");
}

TEST_F(TreeTest, SetZOrderMovesToTheBottomForTwoAndToTheTopOtherwise) {
  struct Case {
    int which;
    int position;
    const char* expected;
  };
  // Position 2 moves the element to the head of the list; 0 and 1 both move it to the tail. For
  // example, moving b to 2 gives "bac", moving a to 1 gives "bca", moving b to 0 gives "acb", and
  // moving c, already last, to 1 leaves "abc".
  const Case cases[] = {
      {2, 2, "cab"}, {0, 2, "abc"}, {1, 2, "bac"}, {0, 1, "bca"}, {1, 0, "acb"}, {2, 1, "abc"},
  };
  for (const Case& c : cases) {
    // A fresh host per case gives each case its own root list; the cases share only the screen.
    TestHost fresh(screen, 20, 20);
    ProbeElement x, y, z;
    std::vector<ProbeElement*> list{&x, &y, &z};
    for (ProbeElement* e : list) e->Create(fresh.window, MakeRectF(1, 1, 5, 5));
    list[static_cast<std::size_t>(c.which)]->SetZOrder(c.position);
    EXPECT_EQ(Order(fresh.first_root, fresh.last_root, list), c.expected)
        << c.which << " to " << c.position;
  }
}

TEST_F(TreeTest, SetZOrderToTheBottomOfALoneElementKeepsItFirstAndLast) {
  a.Create(host.window, MakeRectF(1, 1, 5, 5));
  // With a single element, moving it to the head leaves it both first and last with null links;
  // the same holds under a parent's child list.
  a.SetZOrder(2);
  EXPECT_EQ(host.first_root, &a);
  EXPECT_EQ(host.last_root, &a);
  EXPECT_EQ(a.previous_sibling, nullptr);
  EXPECT_EQ(a.next_sibling, nullptr);

  b.Create(&a, MakeRectF(1, 1, 2, 2));
  b.SetZOrder(2);
  EXPECT_EQ(a.first_child, &b);
  EXPECT_EQ(a.last_child, &b);
  EXPECT_EQ(b.next_sibling, nullptr);
}

TEST_F(TreeTest, SetZOrderInvalidatesOnlyWhenAskedTo) {
  CreateRoots();
  host.Pump();
  host.invalidated.clear();
  // Passing false moves the element without invalidating; the default call below causes exactly
  // one invalidation once messages are pumped.
  a.SetZOrder(1, false);
  host.Pump();
  EXPECT_TRUE(host.invalidated.empty());
  a.SetZOrder(2);
  host.Pump();
  EXPECT_EQ(host.invalidated.size(), 1u);
}

TEST_F(TreeTest, SetParentMovesTheElementToTheEndOfTheNewList) {
  CreateRoots();
  // SetParent appends to the end of the new parent's children, and passing nullptr puts the
  // element back at the end of the root list, as "ab" shows.
  b.SetParent(&a);
  EXPECT_EQ(Roots(), "ac");
  EXPECT_EQ(Order(a.first_child, a.last_child, named), "b");
  EXPECT_EQ(b.GetParent(), &a);
  c.SetParent(&a);
  EXPECT_EQ(Roots(), "a");
  EXPECT_EQ(Order(a.first_child, a.last_child, named), "bc");
  b.SetParent(nullptr);
  EXPECT_EQ(Roots(), "ab");
  EXPECT_EQ(Order(a.first_child, a.last_child, named), "c");
  EXPECT_EQ(b.GetParent(), nullptr);
}

TEST_F(TreeTest, SetParentRefusesToHangAnElementBelowItself) {
  CreateRoots();
  b.SetParent(&a);
  c.SetParent(&b);
  // c is a's grandchild, so hanging a under c would make a cycle, as would making a its own
  // parent; both calls leave the tree as it was.
  a.SetParent(&c);
  a.SetParent(&a);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(Roots(), "a");
  EXPECT_EQ(Order(b.first_child, b.last_child, named), "c");
}

TEST_F(TreeTest, UnlinkTakesTheElementOutOfAnyPlaceInItsList) {
  struct Case {
    int which;
    const char* expected;
  };
  // The cases remove the head, the middle and the tail of three roots.
  for (const Case& c : {Case{0, "bc"}, Case{1, "ac"}, Case{2, "ab"}}) {
    TestHost fresh(screen, 20, 20);
    ProbeElement x, y, z;
    std::vector<ProbeElement*> list{&x, &y, &z};
    for (ProbeElement* e : list) e->Create(fresh.window, MakeRectF(1, 1, 5, 5));
    ProbeElement* gone = list[static_cast<std::size_t>(c.which)];
    gone->Unlink();
    EXPECT_EQ(Order(fresh.first_root, fresh.last_root, list), c.expected);
    EXPECT_EQ(gone->previous_sibling, nullptr);
    EXPECT_EQ(gone->next_sibling, nullptr);
    // Unlinking again finds it nowhere and leaves the list alone.
    gone->Unlink();
    EXPECT_EQ(Order(fresh.first_root, fresh.last_root, list), c.expected);
  }
}

TEST_F(TreeTest, AnUnlinkedRootWithStaleLinksLeavesTheRootListAlone) {
  CreateRoots();
  b.Unlink();
  // Links that name list members, though b is no longer in the list.
  b.previous_sibling = &a;
  b.next_sibling = &c;
  // The second Unlink clears b's stale links, while a and c keep pointing at each other.
  b.Unlink();
  EXPECT_EQ(Roots(), "ac");
  EXPECT_EQ(b.previous_sibling, nullptr);
  EXPECT_EQ(b.next_sibling, nullptr);
}

}  // namespace
}  // namespace directui
