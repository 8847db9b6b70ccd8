// The yardstick for the XML benchmarks: a bare in-place parse of a document,
// with a fresh copy each round as a load makes, reported in bytes per second.
#pragma once

#include "engine/files/mm_xml_archive.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

inline void mm_bench_bare_parse(benchmark::State& state, const std::string& text)
{
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state) {
        memcpy(buffer.data(), text.c_str(), text.size() + 1);
        rapidxml::xml_document<char> document;
        document.parse<rapidxml::parse_default>(buffer.data());
        benchmark::DoNotOptimize(document.first_node());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_bytes"] = double(text.size());
}
