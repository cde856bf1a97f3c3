// Arbitrary bytes drive a table through every operation; a std::map of the expected contents, the
// structural invariants and the stamp's promise are checked after each one. Any mismatch aborts, so the fuzzer reports
// wrong results as well as memory errors.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hash_table/hash_table.h"
#include "hash_table/hash_table_check.h"
#include "../stall_timeout.h"

// The table's own asserts are half of what this target checks.
#ifdef NDEBUG
#error "fuzz builds must keep their asserts, but NDEBUG is defined"
#endif

namespace {

using Key = std::pair<std::string, int32_t>;  // ("\x01" + text, part) for strings, ("", key) for ints

struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  // -128..127, so that renumbered ranges cross zero.
  int32_t SignedByte() {
    const int32_t b = Byte();
    return b < 128 ? b : b - 256;
  }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckTable(const HashTable* ht, const std::map<Key, intptr_t>& model) {
  if (const char* broken = HT_CheckInvariants(ht)) {
    std::fprintf(stderr, "hash table invariant broken: %s\n", broken);
    std::abort();
  }
  Check(static_cast<size_t>(ht->entries) == model.size());
  for (const auto& [key, value] : model) {
    const char* str = key.first.empty() ? nullptr : key.first.c_str() + 1;
    Check(HT_Get(ht, str, key.second) == reinterpret_cast<void*>(value));
  }
}

const char* StringPart(const Key& key) { return key.first.empty() ? nullptr : key.first.c_str() + 1; }

// The entry of every key the table holds, with its stamp: while the table shows that stamp, each of
// these keys must still find that very entry (what the interpreter's remembered reads rely on).
struct Found {
  uint64_t stamp;
  std::vector<std::pair<Key, HashEntry*>> entries;
};

Found Remember(const HashTable* ht, const std::map<Key, intptr_t>& model) {
  Found f{HT_Stamp(ht), {}};
  for (const auto& entry : model) {
    const Key& key = entry.first;
    f.entries.emplace_back(key, HT_GetEntry(ht, StringPart(key), key.second));
  }
  return f;
}

void CheckStamp(const HashTable* ht, const Found& before) {
  if (HT_Stamp(ht) != before.stamp) return;
  for (const auto& [key, e] : before.entries) Check(HT_GetEntry(ht, StringPart(key), key.second) == e);
}

// The entries in table order.
std::vector<HashEntry*> Order(const HashTable* ht) {
  std::vector<HashEntry*> order;
  HT_WalkEntries(ht, [&](HashEntry* e) {
    order.push_back(e);
    return true;
  });
  return order;
}

// The watcher of a locked table (HT_NoteChange) must hear of a change before it happens: the
// first call still sees the table as it was before the operation.
const HashTable* sWatched;
std::vector<HashEntry*> sOrderBefore;
bool sHeard;
void Heard(HashTable* ht) {
  Check(ht == sWatched);
  if (sHeard) return;
  sHeard = true;
  Check(Order(ht) == sOrderBefore);
}

// A copy of str that outlives every table, for the borrowing form.
const char* Borrowable(const char* str) {
  static std::set<std::string> names;
  return names.insert(str).first->c_str();
}

}  // namespace

// Every input takes milliseconds; one still running after 20 s is a stall, reported as a finding.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  renv::fuzz::AddDefaultTimeout(argc, argv, "-timeout=20");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  HashTable* ht = HT_Create(in.Byte() % 8);
  std::map<Key, intptr_t> model;
  intptr_t next = 1;
  while (in.size) {
    uint8_t op = in.Byte();
    bool text = op & 0x80;
    int32_t key = in.Byte() % 24 - 4;
    std::string name = "\x01k" + std::to_string(in.Byte() % 16);
    if (op & 0x40) name += '\xe9';  // a high byte, hashed as a negative value
    const char* str = text ? name.c_str() + 1 : nullptr;
    Key k{text ? name : std::string(), text ? key % 2 : key};
    int32_t part = k.second;
    Found before = Remember(ht, model);
    // Some operations run on a locked table, whose watcher must hear of every change first.
    bool locked = (op & 0x10) != 0;
    if (locked) {
      sWatched = ht;
      sOrderBefore = Order(ht);
      sHeard = false;
      ht->lockCount = 1;
      gHT_BeforeLockedChange = Heard;
    }
    switch (op % 9) {
      case 0: {
        int added = HT_Add(ht, str, part, reinterpret_cast<void*>(next));
        Check(added == (model.count(k) ? 0 : 1));
        if (added) model[k] = next;
        break;
      }
      case 1:
        if (!model.count(k)) {
          HT_UnsafeAddPH(ht, HT_Hash(str, part), str, part, reinterpret_cast<void*>(next));
          model[k] = next;
        }
        break;
      case 2:
        Check(HT_Delete(ht, str, part, nullptr) == static_cast<int>(model.erase(k)));
        break;
      case 3: {
        HashEntry* e = str && (op & 0x20) ? HT_GetOrCreateEntryBorrowedPH(ht, HT_Hash(str, part), Borrowable(str), part)
                                          : HT_GetOrCreateEntryPH(ht, HT_Hash(str, part), str, part);
        if (!model.count(k)) {
          Check(e->data == nullptr);
          e->data = reinterpret_cast<void*>(next);
          model[k] = next;
        }
        break;
      }
      case 4:
        HT_Resize(ht, in.Byte() % 40);
        break;
      case 5: {
        int32_t first = in.SignedByte();
        int32_t last = in.SignedByte();
        HT_ReIndex(ht, first, last);
        // Renumber the model the same way: integer keys in range, ascending, from first.
        if (first <= last) {
          std::vector<std::pair<int32_t, intptr_t>> moved;
          for (auto it = model.begin(); it != model.end();) {
            if (it->first.first.empty() && it->first.second >= first && it->first.second <= last) {
              moved.emplace_back(it->first.second, it->second);
              it = model.erase(it);
            } else {
              ++it;
            }
          }
          int32_t target = first;
          for (const auto& [oldKey, value] : moved) model[Key{std::string(), target++}] = value;
        }
        break;
      }
      case 6: {
        HashEntry* e = HT_GetEntry(ht, str, part);
        if (e) {
          Check(HT_RemoveEntry(ht, e) == 1);
          HT_AddEntry(ht, e);
        }
        break;
      }
      case 7: {
        // The array, a walk in place and the rest of a walk from each of its entries agree.
        HashEntry** list = HT_GetEntriesArray(ht);
        size_t n = 0;
        while (list[n]) ++n;
        Check(n == model.size());
        HT_Walk walk = HT_WalkStart(ht);
        for (size_t i = 0; i < n; ++i, HT_WalkNext(ht, &walk)) {
          Check(walk.entry == list[i]);
          if (i % 5 == in.Byte() % 5) {
            HashEntry** rest = HT_WalkRest(ht, &walk);
            for (size_t j = 0; j <= n - i - 1; ++j) Check(rest[j] == list[i + 1 + j]);
            std::free(rest);
          }
        }
        Check(walk.entry == nullptr);
        std::free(list);
        int32_t largest = 0;
        Check(HT_CollisionCount(ht, &largest) >= largest);
        break;
      }
      default:
        if (in.Byte() == 0) {
          HT_Clear(ht, nullptr);
          model.clear();
        }
        break;
    }
    if (locked) {
      ht->lockCount = 0;
      gHT_BeforeLockedChange = nullptr;
      if (Order(ht) != sOrderBefore) Check(sHeard);
    }
    ++next;
    CheckTable(ht, model);
    CheckStamp(ht, before);
  }
  HT_Free(ht, nullptr);
  return 0;
}
