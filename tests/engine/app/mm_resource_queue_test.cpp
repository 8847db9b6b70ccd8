/*
 * Drives a resource queue with objects that log their calls, and checks the order in which they
 * are loaded, updated, unloaded and deleted. An object waits in pending_loads, enters the loaded
 * set when a step loads it, and passes through pending_releases before a later step unloads and
 * deletes it. The queue owns what it is given, so a pointer kept by a test is good only until the
 * queue deletes the object. Most tests clear the log after their preparation, which leaves the
 * calls under test.
 */
#include "engine/files/mm_file_system.h"
#include "engine/app/mm_resource.h"
#include "engine/app/mm_resource_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs every call the queue makes, as "<call> <name>".
struct logged_resource : mm_resource {
    logged_resource(const char* name, std::vector<std::string>* log) : name(name), log(log) {}
    // Logged as well, so the tests can tell a plain delete from an unload followed by a delete.
    ~logged_resource() override { log->push_back("delete " + name); }

    mm_string describe() const override { return mm_string(name.c_str()); }
    void load(mm_file_system&) override { log->push_back("load " + name); }
    void unload() override { log->push_back("unload " + name); }
    void update() override { log->push_back("update " + name); }

    std::string name;
    std::vector<std::string>* log;
};

class mm_resource_queue_test : public ::testing::Test {
protected:
    // The caller must pass the new object to a queue, which takes over deleting it.
    logged_resource* make(const char* name) { return new logged_resource(name, &log); }

    // Steps until the queue has nothing left; the number of units done.
    int step_all()
    {
        int units = 0;
        // The step that finds no work returns false and is not counted.
        while (queue.step(file_system))
            ++units;
        return units;
    }

    // Declared before the queue, so it is destroyed after it: the queue's destructor deletes
    // objects that still write to this log.
    std::vector<std::string> log;
    mm_file_system file_system;
    mm_resource_queue<mm_resource> queue;
};

using strings = std::vector<std::string>;

} // namespace

TEST_F(mm_resource_queue_test, steps_work_releases_before_loads_one_unit_at_a_time)
{
    queue.queue_load(make("a"));
    queue.queue_load(make("b"));
    step_all();
    queue.release_all();
    log.clear();
    queue.queue_load(make("c"));
    queue.queue_load(make("d"));
    queue.queue_load(make("e"));

    // The order of a and b depends on their addresses, so the expected names are read from the
    // list. This has to happen before the steps delete the objects.
    strings released;
    for (auto* n = queue.pending_releases.head(); n; n = n->next)
        released.push_back(static_cast<logged_resource*>(n->payload)->name);
    ASSERT_EQ(released.size(), 2u);

    // Two releases and three loads make five units. An unload and its delete are one unit, though
    // they log two lines.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(queue.has_work());
        EXPECT_TRUE(queue.step(file_system)) << "step " << i;
    }
    EXPECT_FALSE(queue.step(file_system));
    EXPECT_FALSE(queue.has_work());
    EXPECT_EQ(log, (strings{"unload " + released[0], "delete " + released[0], "unload " + released[1],
                            "delete " + released[1], "load c", "load d", "load e"}));
    EXPECT_EQ(queue.loaded.count(), 3u);
}

TEST_F(mm_resource_queue_test, release_all_files_loaded_objects_by_descending_address)
{
    mm_resource* objects[5];
    for (mm_resource*& object : objects)
        object = queue.queue_load(make("x"));
    step_all();
    queue.release_all();
    ASSERT_EQ(queue.pending_releases.count(), 5u);
    const mm_resource* previous = nullptr;
    for (auto* n = queue.pending_releases.head(); n; n = n->next) {
        if (previous) {
            // Compared as integers, because the language leaves the order of pointers to unrelated
            // objects unspecified.
            EXPECT_GT(reinterpret_cast<uintptr_t>(previous), reinterpret_cast<uintptr_t>(n->payload));
        }
        previous = n->payload;
    }
}

TEST_F(mm_resource_queue_test, release_all_deletes_waiting_loads_unloaded_and_drops_updates)
{
    logged_resource* loaded = make("loaded");
    queue.queue_load(loaded);
    step_all();
    queue.queue_load(make("waiting"));
    queue.queue_update(loaded);
    log.clear();

    // The waiting object was never loaded, so it is deleted at once without an unload. The loaded
    // one only moves to the release list, and its update request is dropped.
    queue.release_all();
    EXPECT_EQ(log, strings{"delete waiting"});
    EXPECT_EQ(queue.pending_loads.count(), 0u);
    EXPECT_EQ(queue.pending_updates.count(), 0u);
    EXPECT_EQ(queue.loaded.count(), 0u);
    ASSERT_EQ(queue.pending_releases.count(), 1u);
    EXPECT_EQ(queue.pending_releases.head()->payload, loaded);

    queue.flush_updates();
    EXPECT_EQ(step_all(), 1);
    EXPECT_EQ(log, (strings{"delete waiting", "unload loaded", "delete loaded"}));
}

TEST_F(mm_resource_queue_test, each_update_request_reuploads_once)
{
    logged_resource* a = make("a");
    logged_resource* b = make("b");
    queue.queue_load(a);
    queue.queue_load(b);
    step_all();
    log.clear();

    queue.queue_update(a);
    queue.queue_update(b);
    // Requests are not merged: a is asked for twice and updated twice, in the order of asking.
    queue.queue_update(a);
    queue.flush_updates();
    EXPECT_EQ(log, (strings{"update a", "update b", "update a"}));
    EXPECT_EQ(queue.pending_updates.count(), 0u);

    log.clear();
    queue.queue_update(a);
    // Forgets the request without running it, so the flush that follows has nothing to do.
    queue.clear_updates();
    queue.flush_updates();
    EXPECT_TRUE(log.empty());
}

TEST_F(mm_resource_queue_test, remove_releases_loaded_and_deletes_waiting_objects)
{
    logged_resource* loaded = make("loaded");
    queue.queue_load(loaded);
    step_all();
    logged_resource* waiting = make("waiting");
    queue.queue_load(waiting);
    queue.queue_update(loaded);
    // Queued twice so that remove has to drop both requests; one left behind would point at a
    // deleted object.
    queue.queue_update(loaded);
    log.clear();

    queue.remove(waiting);
    EXPECT_EQ(log, strings{"delete waiting"});
    EXPECT_EQ(queue.pending_loads.count(), 0u);

    queue.queue_load(make("next"));
    queue.remove(loaded);
    EXPECT_EQ(queue.pending_updates.count(), 0u);
    EXPECT_EQ(queue.loaded.count(), 0u);
    // The release runs in the next step, ahead of the waiting load.
    EXPECT_EQ(step_all(), 2);
    EXPECT_EQ(log, (strings{"delete waiting", "unload loaded", "delete loaded", "load next"}));
}

TEST_F(mm_resource_queue_test, destruction_deletes_everything_without_unload)
{
    {
        mm_resource_queue<mm_resource> local;
        local.queue_load(make("loaded"));
        local.step(file_system);
        local.queue_load(make("releasing"));
        local.step(file_system);
        local.queue_load(make("waiting"));
        local.queue_update(local.loaded.first()->key);
        // Whichever object comes first in the loaded set is released, so the names need not match
        // the states. One object is now loaded, one is releasing and one is waiting.
        local.remove(local.loaded.first()->key);
        log.clear();
    }
    ASSERT_EQ(log.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // of each line.
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("delete ", 0), 0u) << line;
}

TEST_F(mm_resource_queue_test, destroy_all_can_unload_what_holds_gl_objects_first)
{
    queue.queue_load(make("loaded"));
    step_all();
    queue.queue_load(make("waiting"));
    log.clear();

    // With true, a loaded object is unloaded before its delete. The waiting one was never loaded
    // and is just deleted.
    queue.destroy_all(true);
    EXPECT_EQ(log, (strings{"unload loaded", "delete loaded", "delete waiting"}));
    EXPECT_FALSE(queue.has_work());
    EXPECT_EQ(queue.loaded.count(), 0u);
}
