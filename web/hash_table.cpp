/*
 * A chained hash table whose keys are 32-bit integers, texts or byte blocks, and whose values are
 * integers, texts, byte blocks or owned objects of a prototype's exact type. Init fixes the types
 * and the power-of-two bucket count and must come first; until then, or after Release, Set, Remove
 * and lookups fail or find nothing. Nodes with their keys, and text and byte values, live in a
 * private heap the table owns, so Release drops them together after destroying the separately
 * owned object values. Set appends to a chain's tail and doubles the buckets past the load
 * threshold, and the Next* walk keeps a cursor that Remove and Resize keep within the table.
 */
#include "web/hash_table.h"

#include <bit>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "web/fast_text_length.h"

namespace web {

namespace {

// The bucket is the top log2(capacity) bits of the 32-bit product hash * multiplier, so the whole
// hash affects the index.
constexpr std::uint32_t kFibonacciMultiplier = 0x9E3779B9u;
// Capacities are always powers of two between these bounds; Init and Resize clamp or reject
// anything else.
constexpr std::uint32_t kSmallestCapacity = 16;
constexpr std::uint32_t kLargestCapacity = std::uint32_t{1} << 30;

}  // namespace

// Text keys follow the node as zero-terminated bytes; byte-block keys as a 32-bit length and the
// bytes; integer keys are the hash itself.
struct HashTable::Node {
  // For integer keys this is the key itself, read back by KeyEquals and KeyOf.
  std::uint32_t hash;
  Node* next;
  // Which member is live depends on valueType_ alone.
  union {
    std::int32_t integer;
    ValueBlock* block;
    HashObject* object;  // owned by the table
  } value;

  // Key bytes share the node's allocation and start right after it; Set allocates sizeof(Node)
  // plus the key size.
  char* KeyBytes() { return reinterpret_cast<char*>(this + 1); }
  const char* KeyBytes() const { return reinterpret_cast<const char*>(this + 1); }
  std::uint32_t KeyBlockLength() const {
    std::uint32_t length;
    // Read with memcpy, so no alignment is assumed for the bytes after the node.
    std::memcpy(&length, KeyBytes(), sizeof length);
    return length;
  }
  const std::uint8_t* KeyBlockBytes() const {
    return reinterpret_cast<const std::uint8_t*>(KeyBytes() + sizeof(std::uint32_t));
  }
};

// A text or byte-block value: its length, then the bytes (no terminating zero).
struct HashTable::ValueBlock {
  // Always above zero: StoreValue keeps an empty value as a null block instead.
  std::uint32_t length;
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(this + 1); }
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
};

// Borrows the caller's key; its pointer is valid only while that key lives.
struct HashTable::KeyView {
  std::int32_t integer = 0;
  const char* bytes = nullptr;  // text (zero-terminated) or block bytes
  std::size_t length = 0;
};

HashTable::~HashTable() {
  Release();
}

HashTable::HashTable(const HashTable& other) {
  CopyFrom(other);
}

// Copy-and-swap: the old content is freed when `copy` is destroyed at the end of the block.
HashTable& HashTable::operator=(const HashTable& other) {
  if (this != &other) {
    HashTable copy(other);
    Swap(copy);
  }
  return *this;
}

HashTable::HashTable(HashTable&& other) noexcept {
  Swap(other);
}

HashTable& HashTable::operator=(HashTable&& other) noexcept {
  if (this != &other) {
    HashTable taken(std::move(other));
    Swap(taken);
  }
  return *this;
}

// Swapping the heap along with the buckets keeps every node pointer valid, because the nodes live
// in that heap.
void HashTable::Swap(HashTable& other) noexcept {
  std::swap(heap_, other.heap_);
  std::swap(buckets_, other.buckets_);
  std::swap(capacity_, other.capacity_);
  std::swap(loadFactor_, other.loadFactor_);
  std::swap(count_, other.count_);
  std::swap(threshold_, other.threshold_);
  std::swap(shift_, other.shift_);
  std::swap(keyType_, other.keyType_);
  std::swap(valueType_, other.valueType_);
  std::swap(valueTag_, other.valueTag_);
  std::swap(iterationBucket_, other.iterationBucket_);
  std::swap(iterationNode_, other.iterationNode_);
  std::swap(prototype_, other.prototype_);
}

void HashTable::CopyFrom(const HashTable& other) {
  // Copied first because ValueFitsType needs the prototype to accept object values in the Set
  // calls below. A source that was never set up gives a copy that is not set up either.
  prototype_ = other.prototype_;
  if (!other.IsSetUp()) return;
  if (!Init({.keyType = other.keyType_,
             .valueType = other.valueType_,
             .capacity = other.capacity_,
             .loadFactor = other.loadFactor_})) {
    return;
  }
  // Same capacity and the source's bucket order: every chain comes out in the same order.
  for (std::uint32_t bucket = 0; bucket < other.capacity_; ++bucket) {
    for (const Node* node = other.buckets_[bucket]; node != nullptr; node = node->next) {
      // Set clones object values. On a failed entry everything is released, so no half copy
      // remains.
      if (Set(other.KeyOf(*node), other.ValueOf(*node)) == 0) {
        Release();
        return;
      }
    }
  }
}

bool HashTable::Init(const HashTableOptions& options) {
  // Calling Init again discards all current content.
  Release();
  auto heap = std::make_unique<PrivateHeap>();

  // Unknown type codes fall back to integer.
  const int keyType = options.keyType;
  keyType_ = (keyType == kTypeInteger || keyType == kTypeText || keyType == kTypeBytes)
                 ? keyType
                 : kTypeInteger;
  const int valueType = options.valueType;
  valueType_ = (valueType == kTypeInteger || valueType == kTypeText || valueType == kTypeBytes ||
                valueType == kTypeObject)
                   ? valueType
                   : kTypeInteger;

  // For example 100 gives bit_floor 64, 5 is raised to 16, and anything above 2^30 is cut to 2^30.
  std::int64_t capacity =
      options.capacity < kSmallestCapacity ? kSmallestCapacity : options.capacity;
  if (capacity > kLargestCapacity) capacity = kLargestCapacity;
  const auto buckets = std::bit_floor(static_cast<std::uint32_t>(capacity));

  const float loadFactor = options.loadFactor;
  // NaN fails both comparisons, so NaN, 0 and 1.0 all become 0.75.
  loadFactor_ = (!(loadFactor > 1e-7f) || !(loadFactor < 1.0f - 1e-7f)) ? 0.75f : loadFactor;

  // Zeroed so that every chain starts empty. If this fails, the table stays released and the new
  // heap is destroyed.
  auto* heads = static_cast<Node**>(heap->AllocateZeroed(sizeof(Node*) * buckets));
  if (heads == nullptr) return false;

  heap_ = std::move(heap);
  buckets_ = heads;
  capacity_ = buckets;
  // With 16 buckets and 0.75 this is 12, so the 13th entry triggers doubling.
  threshold_ = static_cast<std::uint32_t>(loadFactor_ * static_cast<float>(capacity_));
  // For 16 buckets, 32 - 4 = 28 keeps the top 4 bits of the product.
  shift_ = 32 - Log2(capacity_);
  valueTag_ = valueType_ == kTypeText    ? kTagText
              : valueType_ == kTypeBytes ? kTagBytes
                                         : kTagInteger;
  count_ = 0;
  ResetIteration();
  return true;
}

void HashTable::Release() {
  // Object values are owned through raw pointers outside the heap, so they are destroyed before
  // the heap holding their nodes goes away.
  if (!IsSetUp()) return;
  if (valueType_ == kTypeObject && count_ > 0) ReleaseObjectValues();
  heap_.reset();
  buckets_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  ResetIteration();
}

void HashTable::Resize(std::uint32_t newCapacity) {
  // Bad sizes are ignored without change; count_ never changes here.
  if (!IsSetUp() || newCapacity == capacity_ || !std::has_single_bit(newCapacity) ||
      newCapacity < kSmallestCapacity || newCapacity > kLargestCapacity) {
    return;
  }
  // On allocation failure the table keeps its old array and stays usable.
  auto* heads = static_cast<Node**>(heap_->AllocateZeroed(sizeof(Node*) * newCapacity));
  if (heads == nullptr) return;
  const int newShift = 32 - Log2(newCapacity);
  // Each new chain is filled in old bucket order, keeping the nodes' relative order.
  std::vector<Node*> tails(newCapacity, nullptr);
  for (std::uint32_t bucket = 0; bucket < capacity_; ++bucket) {
    Node* node = buckets_[bucket];
    while (node != nullptr) {
      Node* next = node->next;
      node->next = nullptr;
      // The stored hash gives the new index without rehashing the key.
      const std::uint32_t index = (node->hash * kFibonacciMultiplier) >> newShift;
      (tails[index] != nullptr ? tails[index]->next : heads[index]) = node;
      tails[index] = node;
      node = next;
    }
  }
  // Keep the iteration cursor inside the new array; entries may repeat or be skipped after a
  // resize, but the cursor never points at freed memory.
  if (iterationNode_ != nullptr) {
    iterationBucket_ = ((iterationNode_->hash * kFibonacciMultiplier) >> newShift) + 1;
  } else {
    // With no pending node the position scales: bucket 5 of 16 becomes 10 of 32.
    iterationBucket_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(iterationBucket_) *
                                                  newCapacity / capacity_);
  }
  // The old array is freed only after every node has been relinked.
  heap_->Free(buckets_, sizeof(Node*) * capacity_);
  buckets_ = heads;
  capacity_ = newCapacity;
  shift_ = newShift;
  // Doubling from 16 to 32 raises the threshold from 12 to 24.
  threshold_ = static_cast<std::uint32_t>(loadFactor_ * static_cast<float>(capacity_));
}

// For example "ab" gives 97 * 31 + 98 = 3105; null gives 0, and the sum wraps modulo 2^32.
std::uint32_t HashTable::HashText(const char* text) {
  std::uint32_t hash = 0;
  if (text == nullptr) return hash;
  for (const char* at = text; *at != '\0'; ++at) {
    hash = hash * 31u + static_cast<unsigned char>(*at);
  }
  return hash;
}

std::uint32_t HashTable::HashBytes(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 0;
  for (const std::uint8_t byte : bytes) {
    // Bytes are sign-extended, so 0x80 adds 0xFFFFFF80. This differs from HashText for such bytes,
    // but each table hashes keys one way only.
    hash = hash * 31u + static_cast<std::uint32_t>(static_cast<std::int8_t>(byte));
  }
  return hash;
}

// Null counts as the empty text. Bytes compare unsigned, and the result's sign orders the texts
// the way strcmp does.
int HashTable::CompareText(const char* left, const char* right) {
  const auto* a = reinterpret_cast<const unsigned char*>(left != nullptr ? left : "");
  const auto* b = reinterpret_cast<const unsigned char*>(right != nullptr ? right : "");
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

std::size_t HashTable::TextLength(const char* text) {
  return FastTextLength(text);
}

bool HashTable::BytesEqual(std::span<const std::uint8_t> left,
                           std::span<const std::uint8_t> right) {
  // The empty test avoids calling memcmp with data pointers that may be null.
  return left.size() == right.size() &&
         (left.empty() || std::memcmp(left.data(), right.data(), left.size()) == 0);
}

// Returns 0 for anything that is not a power of two; the table only passes powers of two.
int HashTable::Log2(std::uint32_t powerOfTwo) {
  if (!std::has_single_bit(powerOfTwo)) return 0;
  return std::countr_zero(powerOfTwo);
}

void HashTable::ReleaseObjectValues() {
  if (!IsSetUp() || valueType_ != kTypeObject) return;
  for (std::uint32_t bucket = 0; bucket < capacity_; ++bucket) {
    for (Node* node = buckets_[bucket]; node != nullptr; node = node->next) ReleaseValue(*node);
  }
}

// The key's variant must match the table's key type, otherwise the operation fails. A text key's
// length stops at its first zero byte.
bool HashTable::ViewKey(const HashKey& key, KeyView& view) const {
  switch (keyType_) {
    case kTypeText:
      if (const auto* text = std::get_if<std::string>(&key)) {
        view.bytes = text->c_str();
        view.length = TextLength(text->c_str());
        return true;
      }
      return false;
    case kTypeBytes:
      if (const auto* block = std::get_if<ByteBlock>(&key)) {
        // Lengths are stored in 32 bits, so larger blocks are refused.
        if (block->size() > UINT32_MAX) return false;
        view.bytes = reinterpret_cast<const char*>(block->data());
        view.length = block->size();
        return true;
      }
      return false;
    default:
      if (const auto* integer = std::get_if<std::int32_t>(&key)) {
        view.integer = *integer;
        return true;
      }
      return false;
  }
}

// An object value is accepted only when it is non-empty, a prototype is set, and its dynamic type
// equals the prototype's.
bool HashTable::ValueFitsType(const HashValue& value) const {
  switch (valueType_) {
    case kTypeText:
      return std::holds_alternative<std::string>(value);
    case kTypeBytes: {
      const auto* block = std::get_if<ByteBlock>(&value);
      return block != nullptr && block->size() <= UINT32_MAX;
    }
    case kTypeObject: {
      const auto* object = std::get_if<ObjectValue>(&value);
      if (object == nullptr || object->empty() || prototype_.empty()) return false;
      const HashObject& given = *object->get();
      const HashObject& prototype = *prototype_.get();
      return typeid(given) == typeid(prototype);
    }
    default:
      return std::holds_alternative<std::int32_t>(value);
  }
}

std::uint32_t HashTable::BucketOf(std::uint32_t hash) const {
  return (hash * kFibonacciMultiplier) >> shift_;
}

bool HashTable::KeyEquals(const Node& node, const KeyView& key) const {
  switch (keyType_) {
    case kTypeText:
      return CompareText(node.KeyBytes(), key.bytes) == 0;
    case kTypeBytes:
      return BytesEqual({node.KeyBlockBytes(), node.KeyBlockLength()},
                        {reinterpret_cast<const std::uint8_t*>(key.bytes), key.length});
    default:
      return static_cast<std::int32_t>(node.hash) == key.integer;
  }
}

HashTable::Node* HashTable::Find(const KeyView& key, std::uint32_t hash) const {
  for (Node* node = buckets_[BucketOf(hash)]; node != nullptr; node = node->next) {
    // Comparing the stored hash first skips the full key comparison for most other nodes in the
    // chain.
    if (node->hash == hash && KeyEquals(*node, key)) return node;
  }
  return nullptr;
}

// Must give the same size Set allocated for the node: text keys take their length plus the
// terminating zero.
std::size_t HashTable::NodeBytes(const Node& node) const {
  switch (keyType_) {
    case kTypeText:
      return sizeof(Node) + TextLength(node.KeyBytes()) + 1;
    case kTypeBytes:
      return sizeof(Node) + sizeof(std::uint32_t) + node.KeyBlockLength();
    default:
      return sizeof(Node);
  }
}

HashKey HashTable::KeyOf(const Node& node) const {
  switch (keyType_) {
    case kTypeText:
      return std::string(node.KeyBytes());
    case kTypeBytes:
      return ByteBlock(node.KeyBlockBytes(), node.KeyBlockBytes() + node.KeyBlockLength());
    default:
      return static_cast<std::int32_t>(node.hash);
  }
}

HashValue HashTable::ValueOf(const Node& node) const {
  switch (valueType_) {
    case kTypeText: {
      const ValueBlock* block = node.value.block;
      // An empty text was stored as a null block.
      if (block == nullptr) return std::string();
      return std::string(reinterpret_cast<const char*>(block->Bytes()), block->length);
    }
    case kTypeBytes: {
      const ValueBlock* block = node.value.block;
      if (block == nullptr) return ByteBlock();
      return ByteBlock(block->Bytes(), block->Bytes() + block->length);
    }
    case kTypeObject:
      return node.value.object != nullptr ? ObjectValue(*node.value.object) : ObjectValue();
    default:
      return node.value.integer;
  }
}

void HashTable::ReleaseValue(Node& node) {
  switch (valueType_) {
    case kTypeText:
    case kTypeBytes:
      if (node.value.block != nullptr) {
        heap_->Free(node.value.block, sizeof(ValueBlock) + node.value.block->length);
      }
      // Nulling the field makes a second release harmless.
      node.value.block = nullptr;
      break;
    case kTypeObject:
      // Adopted back by an owner only to be destroyed.
      std::unique_ptr<HashObject>(node.value.object).reset();
      node.value.object = nullptr;
      break;
    default:
      node.value.integer = 0;
      break;
  }
}

// The new value is built before the old one is released, so on failure the node keeps its old
// value. Text is stored only up to its first zero byte.
bool HashTable::StoreValue(Node& node, const HashValue& value) {
  const char* bytes = nullptr;
  std::size_t length = 0;
  switch (valueType_) {
    case kTypeText: {
      const std::string& text = std::get<std::string>(value);
      bytes = text.c_str();
      length = TextLength(text.c_str());
      break;
    }
    case kTypeBytes: {
      const ByteBlock& block = std::get<ByteBlock>(value);
      bytes = reinterpret_cast<const char*>(block.data());
      length = block.size();
      break;
    }
    case kTypeObject: {
      std::unique_ptr<HashObject> copy = std::get<ObjectValue>(value).get()->Clone();
      if (!copy) return false;
      ReleaseValue(node);
      node.value.object = copy.release();
      return true;
    }
    default:
      node.value.integer = std::get<std::int32_t>(value);
      return true;
  }
  ValueBlock* block = nullptr;
  // An empty value is stored as a null block, without any allocation.
  if (length > 0) {
    block = static_cast<ValueBlock*>(heap_->Allocate(sizeof(ValueBlock) + length));
    if (block == nullptr) return false;
    block->length = static_cast<std::uint32_t>(length);
    std::memcpy(block->Bytes(), bytes, length);
  }
  ReleaseValue(node);
  node.value.block = block;
  return true;
}

// Returns 0 on failure, 1 for a new key and 2 when an existing key's value was replaced;
// DedupeItems relies on 2.
int HashTable::Set(const HashKey& key, const HashValue& value) {
  KeyView view;
  if (!IsSetUp() || !ViewKey(key, view) || !ValueFitsType(value)) return 0;
  const std::uint32_t hash = HashOf(view);
  if (Node* existing = Find(view, hash)) return StoreValue(*existing, value) ? 2 : 0;

  // For example the key "ab" takes 3 bytes after the node, a 5-byte block takes 9, and an integer
  // takes none.
  const std::size_t keyBytes = keyType_ == kTypeText    ? view.length + 1
                               : keyType_ == kTypeBytes ? sizeof(std::uint32_t) + view.length
                                                        : 0;
  // Zeroed so next is null and the value empty, which the release inside StoreValue needs.
  auto* node = static_cast<Node*>(heap_->AllocateZeroed(sizeof(Node) + keyBytes));
  if (node == nullptr) return 0;
  node->hash = hash;
  if (keyType_ == kTypeText) {
    std::memcpy(node->KeyBytes(), view.bytes, view.length + 1);
  } else if (keyType_ == kTypeBytes) {
    const auto length = static_cast<std::uint32_t>(view.length);
    std::memcpy(node->KeyBytes(), &length, sizeof length);
    if (length > 0) std::memcpy(node->KeyBytes() + sizeof length, view.bytes, length);
  }
  // A value that cannot be stored frees the new node, leaving the table unchanged.
  if (!StoreValue(*node, value)) {
    heap_->Free(node, sizeof(Node) + keyBytes);
    return 0;
  }
  // Appending at the tail keeps each chain in insertion order.
  Node** link = &buckets_[BucketOf(hash)];
  while (*link != nullptr) link = &(*link)->next;
  *link = node;
  ++count_;
  // The capacity test keeps doubling within 2^30. A resize that fails leaves longer chains, and
  // later inserts try again.
  if (count_ > threshold_ && capacity_ < kLargestCapacity) Resize(capacity_ * 2);
  return 1;
}

// A missing key sets `found` false and gives the zero value of the value type.
HashValue HashTable::Get(const HashKey& key, bool& found) const {
  const Node* node = Lookup(key);
  found = node != nullptr;
  if (node != nullptr) return ValueOf(*node);
  switch (valueType_) {
    case kTypeText:
      return std::string();
    case kTypeBytes:
      return ByteBlock();
    case kTypeObject:
      return ObjectValue();
    default:
      return std::int32_t{0};
  }
}

HashValue HashTable::Get(const HashKey& key) const {
  bool found = false;
  return Get(key, found);
}

bool HashTable::GetObject(const HashKey& key, ObjectValue& object) const {
  // Only object tables answer; a missing key or another value type gives false.
  const Node* node = valueType_ == kTypeObject ? Lookup(key) : nullptr;
  if (node == nullptr) return false;
  object = node->value.object != nullptr ? ObjectValue(*node->value.object) : ObjectValue();
  return true;
}

bool HashTable::Contains(const HashKey& key) const {
  return Lookup(key) != nullptr;
}

bool HashTable::Remove(const HashKey& key) {
  KeyView view;
  if (!IsSetUp() || !ViewKey(key, view)) return false;
  const std::uint32_t hash = HashOf(view);
  // Walking link pointers unlinks a chain head and an inner node the same way.
  for (Node** link = &buckets_[BucketOf(hash)]; *link != nullptr; link = &(*link)->next) {
    Node* node = *link;
    if (node->hash != hash || !KeyEquals(*node, view)) continue;
    *link = node->next;
    // A cursor pointing at the removed node moves to its successor.
    if (iterationNode_ == node) iterationNode_ = node->next;
    ReleaseValue(*node);
    // NodeBytes still reads the key: releasing the value does not touch it.
    heap_->Free(node, NodeBytes(*node));
    --count_;
    return true;
  }
  return false;
}

// Keys, Values and the Next* walk all follow the same bucket and chain order.
void HashTable::Keys(std::vector<HashKey>& keys) const {
  keys.clear();
  keys.reserve(count_);
  for (std::uint32_t bucket = 0; bucket < capacity_; ++bucket) {
    for (const Node* node = buckets_[bucket]; node != nullptr; node = node->next) {
      keys.push_back(KeyOf(*node));
    }
  }
}

void HashTable::Values(std::vector<HashValue>& values) const {
  values.clear();
  values.reserve(count_);
  for (std::uint32_t bucket = 0; bucket < capacity_; ++bucket) {
    for (const Node* node = buckets_[bucket]; node != nullptr; node = node->next) {
      values.push_back(ValueOf(*node));
    }
  }
}

void HashTable::ResetIteration() {
  iterationBucket_ = 0;
  iterationNode_ = nullptr;
}

HashTable::Node* HashTable::NextNode() {
  // iterationNode_ is the next node to return, and null means the next bucket is due. At the end
  // this returns null until ResetIteration.
  Node* node = iterationNode_;
  while (node == nullptr) {
    if (iterationBucket_ >= capacity_) return nullptr;
    node = buckets_[iterationBucket_++];
  }
  iterationNode_ = node->next;
  return node;
}

bool HashTable::NextEntry(HashKey& key, HashValue& value) {
  const Node* node = NextNode();
  if (node == nullptr) return false;
  key = KeyOf(*node);
  value = ValueOf(*node);
  return true;
}

bool HashTable::NextKey(HashKey& key) {
  const Node* node = NextNode();
  if (node == nullptr) return false;
  key = KeyOf(*node);
  return true;
}

bool HashTable::NextValue(HashValue& value) {
  const Node* node = NextNode();
  if (node == nullptr) return false;
  value = ValueOf(*node);
  return true;
}

void HashTable::SetObjectPrototype(const ObjectValue& prototype) {
  // An empty prototype is ignored, so the previous one stays.
  if (!prototype.empty()) prototype_ = prototype;
}

std::uint32_t HashTable::HashOf(const KeyView& key) const {
  switch (keyType_) {
    case kTypeText:
      return HashText(key.bytes);
    case kTypeBytes:
      return HashBytes({reinterpret_cast<const std::uint8_t*>(key.bytes), key.length});
    default:
      return static_cast<std::uint32_t>(key.integer);
  }
}

HashTable::Node* HashTable::Lookup(const HashKey& key) const {
  KeyView view;
  if (!IsSetUp() || !ViewKey(key, view)) return nullptr;
  return Find(view, HashOf(view));
}

}  // namespace web
