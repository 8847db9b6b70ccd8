/*
 * Tests a doubly linked list whose nodes hold either pointers or values, its owning variant, and a
 * scoped pointer. Each list is read from both ends, so a broken next or prev link shows up even
 * when the other direction is intact. Ownership is followed through the counters of live
 * mm_tracked objects, which the tests reset before creating any. The main distinction is between
 * dropping a node and also deleting what its payload points to.
 */
#include "engine/core/mm_list.h"
#include "engine/core/mm_scoped_ptr.h"
#include "engine/core/mm_string.h"
#include "tests/engine/core/mm_tracked_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename T>
std::vector<T> forward(const mm_list<T>& list)
{
    std::vector<T> order;
    for (const mm_list_node<T>* n = list.head(); n; n = n->next)
        order.push_back(n->payload);
    return order;
}

// Follows the prev links from the tail but puts each payload in front, so the result is in
// head-to-tail order and can be compared with the same expected list as forward.
template <typename T>
std::vector<T> backward(const mm_list<T>& list)
{
    std::vector<T> order;
    for (const mm_list_node<T>* n = list.tail(); n; n = n->prev)
        order.insert(order.begin(), n->payload);
    return order;
}

} // namespace

TEST(mm_list, add_appends_at_the_tail)
{
    mm_list<int*> list;
    int a = 0, b = 0, c = 0;
    // add returns the payload it stored, which lets a caller create an object and keep its pointer
    // in one expression.
    EXPECT_EQ(&a, list.add(&a));
    list.add(&b);
    list.add(&c);
    EXPECT_EQ(3u, list.count());
    std::vector<int*> expected = {&a, &b, &c};
    EXPECT_EQ(expected, forward(list));
    EXPECT_EQ(expected, backward(list));
}

TEST(mm_list, add_head_inserts_before_the_head_in_empty_and_filled_lists)
{
    mm_list<int*> list;
    int a = 0, b = 0, c = 0;
    // The first add_head meets an empty list, so it has to set the tail as well; otherwise the add
    // that follows would have nothing to link to.
    list.add_head(&b);
    list.add(&c);
    EXPECT_EQ(&a, list.add_head(&a));
    EXPECT_EQ(3u, list.count());
    std::vector<int*> expected = {&a, &b, &c};
    EXPECT_EQ(expected, forward(list));
    EXPECT_EQ(expected, backward(list));
}

// Each case removes one node of a three-node list: head, middle, tail.
TEST(mm_list, delete_at_unlinks_deletes_and_returns_the_next_node)
{
    for (int removed = 0; removed < 3; ++removed) {
        SCOPED_TRACE(removed);
        mm_tracked::alive = 0;
        mm_list<mm_tracked*> list;
        mm_tracked* objects[3];
        for (int i = 0; i < 3; ++i)
            objects[i] = list.add(new mm_tracked_derived(i));
        mm_list_node<mm_tracked*>* n = list.head();
        // Steps from the head to the node under test: no step for the head, two for the tail.
        for (int i = 0; i < removed; ++i)
            n = n->next;
        mm_list_node<mm_tracked*>* next = list.delete_at(n);
        // Removing the tail leaves no next node, so null is expected there; in the other two cases
        // it is the object that followed.
        EXPECT_EQ(removed < 2 ? objects[removed + 1] : nullptr, next ? next->payload : nullptr);
        EXPECT_EQ(2, mm_tracked::alive);
        EXPECT_EQ(2u, list.count());
        std::vector<mm_tracked*> expected;
        for (int i = 0; i < 3; ++i) {
            if (i != removed)
                expected.push_back(objects[i]);
        }
        EXPECT_EQ(expected, forward(list));
        EXPECT_EQ(expected, backward(list));
        // Two objects are still alive here; delete_all has to delete them and also reset both ends
        // and the count.
        list.delete_all();
        EXPECT_EQ(nullptr, list.head());
        EXPECT_EQ(nullptr, list.tail());
        EXPECT_EQ(0u, list.count());
        EXPECT_EQ(0, mm_tracked::alive);
    }
}

TEST(mm_list, remove_at_unlinks_without_deleting)
{
    mm_tracked::alive = 0;
    // This object lives on the stack, so the list must not delete it. The counter staying at 1
    // shows that only the node went away.
    mm_tracked kept(7);
    mm_list<mm_tracked*> list;
    list.add(&kept);
    EXPECT_EQ(nullptr, list.remove_at(list.head()));
    EXPECT_EQ(0u, list.count());
    EXPECT_EQ(nullptr, list.head());
    EXPECT_EQ(nullptr, list.tail());
    EXPECT_EQ(1, mm_tracked::alive);
}

TEST(mm_list, only_the_owning_list_deletes_on_destruction)
{
    mm_tracked::alive = 0;
    mm_tracked kept(1);
    {
        mm_list<mm_tracked*> borrowed;
        borrowed.add(&kept);
    }
    EXPECT_EQ(1, mm_tracked::alive);
    {
        // Takes the object type, whereas mm_list above takes the pointer type.
        mm_owning_list<mm_tracked> owned;
        owned.add(new mm_tracked_derived(2));
        // A null payload is allowed in an owning list and must not disturb its destructor.
        owned.add(nullptr);
        owned.add(new mm_tracked(3));
        // kept and the two new objects; the null entry adds nothing.
        EXPECT_EQ(3, mm_tracked::alive);
    }
    EXPECT_EQ(1, mm_tracked::alive);
    EXPECT_EQ(0, mm_tracked_derived::alive_derived);
}

// Lines of a text widget are strings held in the nodes themselves; every way
// of dropping a node must free the string (leak check).
TEST(mm_list, string_payloads_are_copied_in_and_freed_with_their_node)
{
    mm_list<mm_string> lines;
    {
        mm_string line("first line of text, long enough for sixty-four bytes");
        lines.add(line);
        // Changing the original after add must not reach the node, which shows that the text was
        // copied and not shared.
        line.assign("changed");
    }
    lines.add(mm_string("second"));
    lines.add(mm_string("third"));
    EXPECT_STREQ("first line of text, long enough for sixty-four bytes", lines.head()->payload.data());
    mm_list_node<mm_string>* next = lines.delete_at(lines.head());
    EXPECT_STREQ("second", next->payload.data());
    // For a payload held by value, removing the node destroys the string too. The one line left
    // over is freed by the list's destructor.
    lines.remove_at(lines.tail());
    EXPECT_EQ(1u, lines.count());
}

TEST(mm_scoped_ptr, deletes_its_object_through_the_virtual_destructor)
{
    mm_tracked::alive = 0;
    mm_tracked_derived::alive_derived = 0;
    {
        mm_scoped_ptr<mm_tracked> held(new mm_tracked_derived(4));
        EXPECT_EQ(4, held->value);
        EXPECT_EQ(4, (*held).value);
        // reset deletes the derived object it held before, which leaves just the new base object
        // alive.
        held.reset(new mm_tracked(5));
        EXPECT_EQ(0, mm_tracked_derived::alive_derived);
        EXPECT_EQ(1, mm_tracked::alive);
        mm_tracked* same = held.get();
        // Resetting to the pointer already held must do nothing. Deleting it first would leave the
        // holder with a dangling pointer, and the reads below would touch freed memory.
        held.reset(same);
        EXPECT_EQ(1, mm_tracked::alive);
        EXPECT_EQ(5, held->value);
    }
    EXPECT_EQ(0, mm_tracked::alive);
    mm_scoped_ptr<mm_tracked> empty;
    EXPECT_EQ(nullptr, empty.get());

    // A released object outlives its former holder.
    mm_tracked* kept;
    {
        mm_scoped_ptr<mm_tracked> held(new mm_tracked(6));
        // release gives up ownership and empties the holder, so the end of the scope deletes
        // nothing and the caller has to.
        kept = held.release();
        EXPECT_EQ(nullptr, held.get());
    }
    EXPECT_EQ(1, mm_tracked::alive);
    delete kept;
    EXPECT_EQ(0, mm_tracked::alive);
}
