// Runs a random sequence of table operations and checks each answer against std::unordered_map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "web/hash_table.h"

namespace {

using web::ByteBlock;
using web::HashKey;
using web::HashTable;

// byte() gives 0 past the end, so an operation cut short still runs. bytes() may return fewer than
// count.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string bytes(std::size_t count) {
    std::string out;
    while (count-- > 0 && !done()) out += static_cast<char>(byte());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Mirrors the table in a std::unordered_map keyed by each key's identity string.
struct Model {
  int keyType = HashTable::kTypeText;
  std::unordered_map<std::string, std::int32_t> entries;

  // The key as the table sees it, and its identity in the model.
  HashKey MakeKey(const std::string& raw, std::string& identity) const {
    if (keyType == HashTable::kTypeText) {
      // The model counts a text key only up to its first NUL, while the table gets the raw string.
      // "a\0b" and "a" must therefore be the same entry.
      identity = raw.substr(0, raw.find('\0'));
      return raw;
    }
    if (keyType == HashTable::kTypeBytes) {
      identity = raw;
      return ByteBlock(raw.begin(), raw.end());
    }
    std::int32_t integer = 0;
    // Up to four raw bytes go into a zeroed integer, so an empty raw key is 0, and shorter keys
    // equal their zero-padded forms. The identity is the integer's four bytes in memory order.
    std::memcpy(&integer, raw.data(), raw.size() < 4 ? raw.size() : 4);
    identity.assign(reinterpret_cast<const char*>(&integer), 4);
    return integer;
  }
  // Turns a key handed back by the table into the same identity MakeKey gives.
  std::string IdentityOf(const HashKey& key) const {
    if (const auto* text = std::get_if<std::string>(&key)) return *text;
    if (const auto* block = std::get_if<ByteBlock>(&key))
      return std::string(block->begin(), block->end());
    const std::int32_t integer = std::get<std::int32_t>(key);
    return std::string(reinterpret_cast<const char*>(&integer), 4);
  }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckSameContent(const HashTable& table, const Model& model) {
  Check(table.Count() == model.entries.size());
  std::vector<HashKey> keys;
  table.Keys(keys);
  std::vector<web::HashValue> values;
  table.Values(values);
  Check(keys.size() == model.entries.size() && values.size() == keys.size());
  std::unordered_map<std::string, std::int32_t> seen;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Pairing keys[i] with values[i] relies on Keys and Values listing entries in the same order.
    // A duplicate key would be dropped by emplace, leaving seen smaller than the model and failing
    // the check below.
    seen.emplace(model.IdentityOf(keys[i]), std::get<std::int32_t>(values[i]));
  }
  Check(seen == model.entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  static constexpr int kKeyTypes[] = {HashTable::kTypeText, HashTable::kTypeBytes,
                                      HashTable::kTypeInteger};
  Model model;
  // Header bytes: the key type, a capacity from 0 to 1020 in steps of 4, and a load factor from
  // 0.1 to 0.9.
  model.keyType = kKeyTypes[in.byte() % 3];
  const std::int64_t capacity = in.byte() * 4;
  const float loadFactor = 0.1f + static_cast<float>(in.byte() % 9) * 0.1f;
  HashTable table;
  Check(table.Init({.keyType = model.keyType, .capacity = capacity, .loadFactor = loadFactor}));

  while (!in.done()) {
    // Ten operations: 0 and 1 both set, so sets come twice as often, and 9 is the reset case.
    const std::uint8_t op = in.byte() % 10;
    // The raw key is 0 to 11 bytes long.
    const std::string raw = in.bytes(in.byte() % 12);
    std::string identity;
    const HashKey key = model.MakeKey(raw, identity);
    switch (op) {
      case 0:
      case 1: {
        const std::int32_t value = in.byte();
        const bool existed = model.entries.count(identity) != 0;
        // Set must return 1 for a new key and 2 for a replaced one.
        Check(table.Set(key, value) == (existed ? 2 : 1));
        model.entries[identity] = value;
        break;
      }
      case 2: {
        bool found = false;
        const auto value = std::get<std::int32_t>(table.Get(key, found));
        const auto it = model.entries.find(identity);
        Check(found == (it != model.entries.end()));
        // A missing key must read as 0.
        Check(value == (found ? it->second : 0));
        break;
      }
      case 3:
        Check(table.Remove(key) == (model.entries.erase(identity) == 1));
        break;
      case 4:
        Check(table.Contains(key) == (model.entries.count(identity) == 1));
        break;
      case 5:
        CheckSameContent(table, model);
        break;
      case 6: {
        const HashTable copy(table);
        CheckSameContent(copy, model);
        break;
      }
      case 7:
        // The bucket count is 16 shifted by 0 to 7, so 16 to 2048.
        table.Resize(std::uint32_t{16} << (in.byte() % 8));
        Check(table.Count() == model.entries.size());
        break;
      case 8: {
        std::size_t visited = 0;
        HashKey next;
        table.ResetIteration();
        while (table.NextKey(next)) {
          Check(model.entries.count(model.IdentityOf(next)) == 1);
          ++visited;
        }
        Check(visited == model.entries.size());
        break;
      }
      default:
        // One time in eight, the table is released. A Set must then return 0 until Init runs
        // again, this time with no load factor given.
        if (in.byte() % 8 == 0) {
          table.Release();
          Check(table.Set(key, 1) == 0);
          model.entries.clear();
          Check(table.Init({.keyType = model.keyType, .capacity = capacity}));
        }
        break;
    }
    // The count must match the model after every operation, not only in the full checks.
    Check(table.Count() == model.entries.size());
  }
  CheckSameContent(table, model);
  return 0;
}
