/*
 * Tests a map kept as an AA tree, a balanced binary tree with a level number in each entry, whose
 * entries live in slots handed out in pages of sixteen. With a value type left out it works as a
 * set. Random runs apply the same operations to a standard container and compare counts, look-ups
 * and the ordered walk through first and next. check_index looks at the tree itself, so a
 * balancing error is caught even while look-ups still succeed. Other tests watch slot_capacity to
 * see when pages are taken and given back.
 */
#include "engine/core/mm_map.h"
#include "engine/core/mm_string.h"
#include "tests/engine/core/mm_tracked_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the AA-tree rules, the parent links and the key order of the whole
// index; returns the number of entries reached.
template <typename K, typename V, typename Less>
uint32_t check_index(const mm_map<K, V>& map, Less less)
{
    using entry = mm_map_entry<K, V>;
    // Missing children and the root's parent point to this shared sentinel instead of being null.
    // Its level of 0 and its links to itself let the checks below read e->right->right without
    // testing for an end first.
    const entry* nil = map.nil();
    EXPECT_EQ(0u, nil->level);
    EXPECT_EQ(nil, nil->left);
    EXPECT_EQ(nil, nil->right);
    EXPECT_EQ(nil, nil->parent);
    if (map.root() != nil) {
        EXPECT_EQ(nil, map.root()->parent);
    }

    uint32_t reached = 0;
    // An explicit stack replaces recursion. The order of visits does not matter, because each
    // entry is checked only against its neighbours.
    std::vector<const entry*> stack;
    if (map.root() != nil)
        stack.push_back(map.root());
    while (!stack.empty()) {
        const entry* e = stack.back();
        stack.pop_back();
        ++reached;
        EXPECT_GE(e->level, 1u);
        // With the sentinel at level 0, an entry without a left child has to be at level 1.
        EXPECT_EQ(e->left->level + 1, e->level) << "a left child sits one level down";
        // A right child may share its parent's level, which stands for a wider node of the
        // balanced tree, or sit one below.
        EXPECT_TRUE(e->right->level == e->level || e->right->level + 1 == e->level);
        EXPECT_LT(e->right->right->level, e->level) << "no two right links on one level";
        // An entry above level 1 without both children would mean that the tree has a path that is
        // too short.
        if (e->level > 1) {
            EXPECT_NE(nil, e->left);
            EXPECT_NE(nil, e->right);
        }
        if (e->left != nil) {
            EXPECT_EQ(e, e->left->parent);
            EXPECT_TRUE(less(e->left->key, e->key));
            stack.push_back(e->left);
        }
        if (e->right != nil) {
            EXPECT_EQ(e, e->right->parent);
            EXPECT_TRUE(less(e->key, e->right->key));
            stack.push_back(e->right);
        }
    }
    // Catches entries that are still counted but were cut off from the tree by a wrong link.
    EXPECT_EQ(map.count(), reached);
    return reached;
}

bool string_less(const mm_string& a, const mm_string& b)
{
    return mm_string_compare(a.data(), b.data()) < 0;
}

bool float_less(float a, float b)
{
    return a < b;
}

// Compares addresses as integers, because the built-in < on pointers to unrelated objects gives no
// dependable order.
bool pointer_less(const void* a, const void* b)
{
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

std::string key_name(int i)
{
    return "key" + std::to_string(i);
}

} // namespace

TEST(mm_map, inserting_an_existing_string_key_replaces_its_value)
{
    mm_map<mm_string, mm_string> map;
    map.insert("menu.start", "Start");
    map.insert("menu.quit", "Quit");
    // Inserting a key that exists hands back its entry with the new value, and the count stays at
    // 2.
    auto* entry = map.insert("menu.start", "Begin");
    EXPECT_STREQ("Begin", entry->value.data());
    EXPECT_EQ(2u, map.count());
    EXPECT_EQ(16u, map.slot_capacity());
    EXPECT_STREQ("Begin", map.find("menu.start")->value.data());
    EXPECT_STREQ("Quit", map.find(mm_string("menu.quit"))->value.data());
    // Keys differ by letter case, and a key that is absent, the empty one included, gives null.
    EXPECT_EQ(nullptr, map.find("menu.Start"));
    EXPECT_EQ(nullptr, map.find(""));
}

TEST(mm_map, the_pool_grows_by_a_page_for_the_seventeenth_key_only)
{
    mm_map<mm_string, mm_string> map;
    for (int i = 0; i < 16; ++i)
        map.insert(key_name(i).c_str(), "v");
    EXPECT_EQ(16u, map.slot_capacity());
    // The page is full at this point, so this shows that replacing a value takes no slot, not even
    // for a moment.
    map.insert(key_name(5).c_str(), "again");
    EXPECT_EQ(16u, map.slot_capacity());
    EXPECT_EQ(16u, map.count());
    EXPECT_STREQ("again", map.find(key_name(5).c_str())->value.data());
    map.insert(key_name(16).c_str(), "v");
    EXPECT_EQ(32u, map.slot_capacity());
    EXPECT_EQ(17u, map.count());
    check_index(map, string_less);
}

TEST(mm_map, slots_are_reused_lowest_first_and_empty_last_pages_given_back)
{
    int objects[40];
    mm_map<int*> set;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(uint32_t(i), set.insert(&objects[i])->slot);
    // 40 entries need three pages of 16, the last one half used.
    EXPECT_EQ(48u, set.slot_capacity());

    // Slots of a set follow insertion; erasing by key may free another
    // entry's slot, so look at which slots end up free.
    for (int i = 32; i < 40; ++i)
        set.erase(set.find(&objects[i]));
    // The eight highest keys are gone, and the 32 entries left fit in two pages, so the third must
    // have been given back.
    EXPECT_EQ(32u, set.slot_capacity());
    set.erase(set.find(&objects[3]));
    std::set<uint32_t> used;
    for (auto* e = set.first(); e; e = set.next(e))
        used.insert(e->slot);
    // Finds the lowest slot number not in use. With 31 entries in 32 slots there is exactly one
    // gap.
    uint32_t free_slot = 0;
    while (used.count(free_slot))
        ++free_slot;
    EXPECT_EQ(free_slot, set.insert(&objects[35])->slot);
    EXPECT_EQ(32u, set.slot_capacity());

    for (int i = 0; i < 40; ++i) {
        auto* e = set.find(&objects[i]);
        // Some of these keys were erased earlier, so find may return null. Entries are looked up
        // afresh each time, because an earlier erase may have moved them to another slot.
        if (e)
            set.erase(e);
    }
    EXPECT_EQ(0u, set.count());
    EXPECT_EQ(0u, set.slot_capacity());
    EXPECT_EQ(nullptr, set.first());
}

TEST(mm_map, string_map_agrees_with_std_map)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        mm_map<mm_string, mm_string> map;
        std::map<std::string, std::string> reference;
        for (int step = 0; step < 3000; ++step) {
            std::string key = key_name(int(random() % 300));
            int action = int(random() % 10);
            // Six in ten steps insert, two look up and two erase. With only 300 names, keys are
            // often replaced, erased and added again.
            if (action < 6) {
                std::string value = "value" + std::to_string(step);
                map.insert(key.c_str(), value.c_str());
                reference[key] = value;
            } else if (action < 8) {
                auto* e = map.find(key.c_str());
                auto it = reference.find(key);
                ASSERT_EQ(it != reference.end(), e != nullptr) << key;
                if (e) {
                    // The left side is a std::string, so this compares the text and not the
                    // addresses.
                    EXPECT_EQ(it->second, e->value.data());
                }
            } else {
                auto* e = map.find(key.c_str());
                if (e)
                    map.erase(e);
                reference.erase(key);
            }
            ASSERT_EQ(reference.size(), map.count());
        }
        check_index(map, string_less);
        auto it = reference.begin();
        // Both containers sort by characters, so key10 comes before key2 in each and the two walks
        // stay in step.
        for (auto* e = map.first(); e; e = map.next(e), ++it) {
            // Stops the test before the iterator is read past its end if the map holds too many
            // entries.
            ASSERT_NE(reference.end(), it);
            EXPECT_EQ(it->first, e->key.data());
            EXPECT_EQ(it->second, e->value.data());
        }
        EXPECT_EQ(reference.end(), it);
        map.clear();
        EXPECT_EQ(0u, map.count());
        EXPECT_EQ(nullptr, map.find(key_name(0).c_str()));
        // A cleared map has to be usable again, with its root and slots back in their starting
        // state.
        map.insert("after", "clear");
        EXPECT_STREQ("clear", map.find("after")->value.data());
    }
}

TEST(mm_map, float_map_walks_keys_in_ascending_order)
{
    std::mt19937 random(7);
    int targets[8];
    mm_map<float, int*> map;
    std::map<float, int*> reference;
    for (int i = 0; i < 500; ++i) {
        // Gives multiples of 0.25 from -50 to 49.75, which floats hold exactly. 500 draws from 400
        // values make repeated keys certain.
        float key = float(int(random() % 400) - 200) * 0.25f;
        int* value = &targets[random() % 8];
        map.insert(key, value);
        reference[key] = value;
    }
    // -0.0f and 0.0f compare equal, so they must share one entry: either an existing zero gets a
    // new value, or one entry is added in both maps.
    map.insert(-0.0f, &targets[0]);
    reference[0.0f] = &targets[0];
    check_index(map, float_less);
    ASSERT_EQ(reference.size(), map.count());
    auto it = reference.begin();
    for (auto* e = map.first(); e; e = map.next(e), ++it) {
        EXPECT_EQ(it->first, e->key);
        EXPECT_EQ(it->second, e->value);
    }
    EXPECT_EQ(reference.end(), it);
    EXPECT_EQ(nullptr, map.find(1000.0f));
}

TEST(mm_map, pointer_set_erase_keeps_the_tree_balanced)
{
    for (uint32_t seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<int> objects(256);
        mm_map<int*> set;
        std::set<int*> reference;
        for (int step = 0; step < 2000; ++step) {
            int* key = &objects[random() % objects.size()];
            // Inserting in two steps out of three keeps the set well filled while erases hit
            // entries all over the tree.
            if (random() % 3) {
                set.insert(key);
                reference.insert(key);
            } else {
                auto* e = set.find(key);
                ASSERT_EQ(reference.count(key) != 0, e != nullptr);
                if (e)
                    set.erase(e);
                reference.erase(key);
            }
            ASSERT_EQ(reference.size(), set.count());
            // The full check visits every entry, so it runs on each fiftieth step and once more
            // after the loop.
            if (step % 50 == 0) {
                ASSERT_EQ(set.count(), check_index(set, pointer_less));
            }
            // Rounding the capacity by steps of 16 must give it back unchanged, so it is a whole
            // number of pages after each step.
            ASSERT_EQ(set.slot_capacity(), mm_capacity_for(set.slot_capacity(), 16));
        }
        check_index(set, pointer_less);
        auto it = reference.begin();
        for (auto* e = set.first(); e; e = set.next(e), ++it)
            EXPECT_EQ(*it, e->key);
        // Emptying in key order walks the rebalancing through every shape.
        while (auto* e = set.first()) {
            set.erase(e);
            check_index(set, pointer_less);
        }
        EXPECT_EQ(0u, set.slot_capacity());
    }
}

TEST(mm_map, delete_all_deletes_every_object_of_a_pointer_set)
{
    mm_tracked::alive = 0;
    mm_tracked_derived::alive_derived = 0;
    mm_map<mm_tracked*> set;
    // 20 objects take two pages, so delete_all has to go past a page boundary. They are deleted
    // through the base pointer, and the derived counter shows that the full destructor ran.
    for (int i = 0; i < 20; ++i)
        set.insert(new mm_tracked_derived(i));
    EXPECT_EQ(20, mm_tracked::alive);
    set.delete_all();
    EXPECT_EQ(0, mm_tracked::alive);
    EXPECT_EQ(0, mm_tracked_derived::alive_derived);
    EXPECT_EQ(0u, set.count());
    EXPECT_EQ(0u, set.slot_capacity());
    EXPECT_EQ(nullptr, set.first());
}
