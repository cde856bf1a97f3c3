// The interpreter's table traffic -- field reads by precomputed hash, field creation, object churn,
// array fills -- on HashTable, each next to the same work on std::unordered_map as the peer.
// The peer hashes its string keys at every lookup; renv's PH operations take the load-time hash,
// which is the point of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "hash_table/hash_table.h"

namespace {

struct Names {
  std::vector<std::string> text;
  std::vector<uint32_t> hash;
  explicit Names(int n) {
    for (int i = 0; i < n; ++i) {
      text.push_back("field" + std::to_string(i));
      hash.push_back(HT_StringHash(text.back().c_str()));
    }
  }
};

int sDummy;

void BM_HT_GetPH_Field(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Names names(n);
  HashTable* ht = HT_Create(1);
  for (int i = 0; i < n; ++i) HT_AddPH(ht, names.hash[i], names.text[i].c_str(), 0, &sDummy);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HT_GetPH(ht, names.hash[i], names.text[i].c_str(), 0));
    if (++i == n) i = 0;
  }
  HT_Free(ht, nullptr);
}
BENCHMARK(BM_HT_GetPH_Field)->Arg(8)->Arg(1024);

void BM_Peer_Find_Field(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Names names(n);
  std::unordered_map<std::string, void*> map;
  for (int i = 0; i < n; ++i) map.emplace(names.text[i], &sDummy);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(names.text[i]));
    if (++i == n) i = 0;
  }
}
BENCHMARK(BM_Peer_Find_Field)->Arg(8)->Arg(1024);

void BM_HT_GetOrCreateEntryPH_Existing(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Names names(n);
  HashTable* ht = HT_Create(1);
  for (int i = 0; i < n; ++i) HT_AddPH(ht, names.hash[i], names.text[i].c_str(), 0, &sDummy);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HT_GetOrCreateEntryPH(ht, names.hash[i], names.text[i].c_str(), 0));
    if (++i == n) i = 0;
  }
  HT_Free(ht, nullptr);
}
BENCHMARK(BM_HT_GetOrCreateEntryPH_Existing)->Arg(8)->Arg(1024);

void BM_Peer_TryEmplace_Existing(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Names names(n);
  std::unordered_map<std::string, void*> map;
  for (int i = 0; i < n; ++i) map.emplace(names.text[i], &sDummy);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.try_emplace(names.text[i], nullptr));
    if (++i == n) i = 0;
  }
}
BENCHMARK(BM_Peer_TryEmplace_Existing)->Arg(8)->Arg(1024);

void BM_HT_GetIntKey(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  HashTable* ht = HT_Create(1);
  for (int i = 0; i < n; ++i) HT_Add(ht, nullptr, i, &sDummy);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HT_Get(ht, nullptr, i));
    if (++i == n) i = 0;
  }
  HT_Free(ht, nullptr);
}
BENCHMARK(BM_HT_GetIntKey)->Arg(1024);

void BM_Peer_FindIntKey(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::unordered_map<int32_t, void*> map;
  for (int i = 0; i < n; ++i) map.emplace(i, &sDummy);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(i));
    if (++i == n) i = 0;
  }
}
BENCHMARK(BM_Peer_FindIntKey)->Arg(1024);

// An object's life: a table created with one bucket, eight fields created by name, freed.
void BM_HT_ObjectChurn(benchmark::State& state) {
  Names names(8);
  for (auto _ : state) {
    HashTable* ht = HT_Create(1);
    for (int i = 0; i < 8; ++i) HT_GetOrCreateEntryPH(ht, names.hash[i], names.text[i].c_str(), 0)->data = &sDummy;
    benchmark::DoNotOptimize(ht);
    HT_Free(ht, nullptr);
  }
}
BENCHMARK(BM_HT_ObjectChurn);

void BM_Peer_ObjectChurn(benchmark::State& state) {
  Names names(8);
  for (auto _ : state) {
    std::unordered_map<std::string, void*> map;
    for (int i = 0; i < 8; ++i) map[names.text[i]] = &sDummy;
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_Peer_ObjectChurn);

// An array's life: n integer keys appended, then freed.
void BM_HT_ArrayFill(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HashTable* ht = HT_Create(1);
    for (int i = 0; i < n; ++i) HT_Add(ht, nullptr, i, &sDummy);
    benchmark::DoNotOptimize(ht);
    HT_Free(ht, nullptr);
  }
}
BENCHMARK(BM_HT_ArrayFill)->Arg(1000)->Arg(1 << 20);

void BM_Peer_ArrayFill(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unordered_map<int32_t, void*> map;
    for (int i = 0; i < n; ++i) map.emplace(i, &sDummy);
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_Peer_ArrayFill)->Arg(1000)->Arg(1 << 20);

// One growth step alone: a table of n buckets filled with integer keys up to the load that
// doubles it, rehashed into 2n buckets (the halving back, a different path, is not timed).
void BM_HT_Double(benchmark::State& state) {
  uint32_t n = static_cast<uint32_t>(state.range(0));
  HashTable* ht = HT_Create(n);
  for (uint32_t i = 0; 5 * (i + 1) < 3 * n; ++i) HT_Add(ht, nullptr, static_cast<int32_t>(i), &sDummy);
  for (auto _ : state) {
    HT_Resize(ht, 2 * n);
    benchmark::DoNotOptimize(ht->buckets);
    state.PauseTiming();
    HT_Resize(ht, n);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * ht->entries);
  HT_Free(ht, nullptr);
}
BENCHMARK(BM_HT_Double)->Arg(1 << 10)->Arg(1 << 20);

// An iterator's snapshot of an array-like table: every entry in table order.
void BM_HT_EntriesArray(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  HashTable* ht = HT_Create(1);
  for (int i = 0; i < n; ++i) HT_Add(ht, nullptr, i, &sDummy);
  for (auto _ : state) {
    HashEntry** list = HT_GetEntriesArray(ht);
    benchmark::DoNotOptimize(list[n - 1]);
    std::free(list);
  }
  state.SetItemsProcessed(state.iterations() * n);
  HT_Free(ht, nullptr);
}
BENCHMARK(BM_HT_EntriesArray)->Arg(1000)->Arg(1 << 20);

// Field insert/delete churn on a live table: the delete opcodes and the table commands.
void BM_HT_AddDeleteChurn(benchmark::State& state) {
  Names names(64);
  HashTable* ht = HT_Create(1);
  for (int i = 0; i < 32; ++i) HT_AddPH(ht, names.hash[i], names.text[i].c_str(), 0, &sDummy);
  int i = 32;
  for (auto _ : state) {
    HT_AddPH(ht, names.hash[i], names.text[i].c_str(), 0, &sDummy);
    HT_Delete(ht, names.text[(i + 32) & 63].c_str(), 0, nullptr);
    i = (i + 1) & 63;
  }
  HT_Free(ht, nullptr);
}
BENCHMARK(BM_HT_AddDeleteChurn);

void BM_Peer_AddDeleteChurn(benchmark::State& state) {
  Names names(64);
  std::unordered_map<std::string, void*> map;
  for (int i = 0; i < 32; ++i) map.emplace(names.text[i], &sDummy);
  int i = 32;
  for (auto _ : state) {
    map.emplace(names.text[i], &sDummy);
    map.erase(names.text[(i + 32) & 63]);
    i = (i + 1) & 63;
  }
}
BENCHMARK(BM_Peer_AddDeleteChurn);

}  // namespace
