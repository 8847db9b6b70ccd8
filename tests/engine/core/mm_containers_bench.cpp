// The engine's map and string against the standard library's on the work the
// program gives them: text-table look-ups, ordered float keys, built-up texts.
#include "engine/core/mm_map.h"
#include "engine/core/mm_string.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The fixed seed gives the engine's map and the standard one the same keys in the same order. The
// shared 13-character prefix makes a comparison of two different keys read past it before it can
// find a difference.
std::vector<std::string> make_keys(int n)
{
    std::mt19937 random(1);
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back("ui.menu.item_" + std::to_string(random()));
    return keys;
}

// Unsorted keys between -100 and 100, again from a fixed seed, so both float maps are built from
// the same sequence.
std::vector<float> make_float_keys(int n)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<float> depth(-100.0f, 100.0f);
    std::vector<float> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(depth(random));
    return keys;
}

void mm_map_string_insert(benchmark::State& state)
{
    std::vector<std::string> text = make_keys(int(state.range(0)));
    std::vector<mm_string> keys;
    // Keys are converted to mm_string before the timed loop, so that the loop measures insertion
    // and not the building of keys.
    keys.reserve(text.size());
    for (const std::string& t : text)
        keys.emplace_back(t.c_str());
    mm_string value("value");
    for (auto _ : state) {
        // The map is created and destroyed inside the timed loop, so freeing its entries is part
        // of the measured cost, as it is in the standard counterpart.
        mm_map<mm_string, mm_string> map;
        for (const mm_string& key : keys)
            map.insert(key, value);
        // Using the result keeps the compiler from dropping the work as dead code.
        benchmark::DoNotOptimize(map.count());
    }
    // Counting keys rather than loop passes gives a rate per key, so the runs with 64 and 1024
    // keys can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void std_map_string_insert(benchmark::State& state)
{
    std::vector<std::string> keys = make_keys(int(state.range(0)));
    std::string value("value");
    for (auto _ : state) {
        std::map<std::string, std::string> map;
        // For a new key, operator[] first makes an empty value and then assigns to it, which is
        // part of the time measured here.
        for (const std::string& key : keys)
            map[key] = value;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void mm_map_string_find(benchmark::State& state)
{
    std::vector<std::string> keys = make_keys(int(state.range(0)));
    mm_map<mm_string, mm_string> map;
    // Filled once before timing starts; the loop below only reads the map.
    for (const std::string& key : keys)
        map.insert(key.c_str(), "value");
    for (auto _ : state) {
        // Look-ups start from a plain C string, so whatever find does with that argument is timed
        // too. Every key is present, so there are no misses in the figures.
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(map.find(key.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void std_map_string_find(benchmark::State& state)
{
    std::vector<std::string> keys = make_keys(int(state.range(0)));
    std::map<std::string, std::string> map;
    for (const std::string& key : keys)
        map[key] = "value";
    for (auto _ : state) {
        // Here the key is already a std::string and needs no conversion.
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(map.find(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void mm_map_float_insert(benchmark::State& state)
{
    std::vector<float> keys = make_float_keys(int(state.range(0)));
    // All entries point to this one integer. Storing a pointer is cheap, which leaves mostly key
    // comparison, entry allocation and balancing to be measured.
    int target = 0;
    for (auto _ : state) {
        mm_map<float, int*> map;
        for (float key : keys)
            map.insert(key, &target);
        benchmark::DoNotOptimize(map.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void std_map_float_insert(benchmark::State& state)
{
    std::vector<float> keys = make_float_keys(int(state.range(0)));
    int target = 0;
    for (auto _ : state) {
        std::map<float, int*> map;
        for (float key : keys)
            map[key] = &target;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void mm_map_float_find(benchmark::State& state)
{
    // Keys are looked up in the order they were inserted, not in sorted order, so successive
    // searches take unrelated paths through the tree.
    std::vector<float> keys = make_float_keys(int(state.range(0)));
    int target = 0;
    mm_map<float, int*> map;
    for (float key : keys)
        map.insert(key, &target);
    for (auto _ : state) {
        for (float key : keys)
            benchmark::DoNotOptimize(map.find(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void std_map_float_find(benchmark::State& state)
{
    std::vector<float> keys = make_float_keys(int(state.range(0)));
    int target = 0;
    std::map<float, int*> map;
    for (float key : keys)
        map[key] = &target;
    for (auto _ : state) {
        for (float key : keys)
            benchmark::DoNotOptimize(map.find(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A path built from folder and file names, as the file system does.
void mm_string_append(benchmark::State& state)
{
    for (auto _ : state) {
        // Starting from an empty string in each pass keeps the cost of growing the buffer in the
        // figure. With an argument of 16 the path ends at 16 * 7 = 112 characters.
        mm_string path;
        for (int64_t i = 0; i < state.range(0); ++i)
            path.append("folder/");
        benchmark::DoNotOptimize(path.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void std_string_append(benchmark::State& state)
{
    for (auto _ : state) {
        std::string path;
        for (int64_t i = 0; i < state.range(0); ++i)
            path.append("folder/");
        benchmark::DoNotOptimize(path.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One character at a time, as the text reader and the UTF-8 writer do.
void mm_string_push_back(benchmark::State& state)
{
    for (auto _ : state) {
        mm_string text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text.push_back(char('a' + i % 26));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void std_string_push_back(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text.push_back(char('a' + i % 26));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each engine benchmark is registered next to its standard counterpart with the same arguments, so
// the two rows stand together in the report. For the maps the argument is the number of keys.
BENCHMARK(mm_map_string_insert)->Arg(64)->Arg(1024);
BENCHMARK(std_map_string_insert)->Arg(64)->Arg(1024);
BENCHMARK(mm_map_string_find)->Arg(64)->Arg(1024);
BENCHMARK(std_map_string_find)->Arg(64)->Arg(1024);
BENCHMARK(mm_map_float_insert)->Arg(64)->Arg(1024);
BENCHMARK(std_map_float_insert)->Arg(64)->Arg(1024);
BENCHMARK(mm_map_float_find)->Arg(64)->Arg(1024);
BENCHMARK(std_map_float_find)->Arg(64)->Arg(1024);
// For the strings the argument is the number of append or push_back calls in one pass, not the
// final length.
BENCHMARK(mm_string_append)->Arg(16)->Arg(1024);
BENCHMARK(std_string_append)->Arg(16)->Arg(1024);
BENCHMARK(mm_string_push_back)->Arg(16)->Arg(1024);
BENCHMARK(std_string_push_back)->Arg(16)->Arg(1024);
